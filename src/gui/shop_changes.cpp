// The main window and the shop's files changed outside it: the offer to
// import a shop that holds other lists or texts, and the question before a
// save replaces a file changed since the program last wrote or read it.
#include "main_form.h"

#include "platform/platform.h"
#include "shop/data_folder.h"
#include "shop/shop_file_check.h"

namespace korvana {

void Tmain_form::offer_shop_import() {
    if (data_dir.empty() || !is_shop_data_folder(data_dir))
        return;
    if (compare_shop_with_working_copies(data_dir, program_dir).empty())
        return;
    if (ui.confirm(this, std::string(other_shop_content_question)))
        button_options_readinClick();
}

bool Tmain_form::may_overwrite(const std::string& path) {
    const std::optional<std::string> question =
        outside_change_question(data_dir, program_dir, path);
    return !question || ui.confirm(this, *question);
}

} // namespace korvana

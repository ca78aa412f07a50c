// The Start tab: its button opens the shop's start page in the browser.
#include "main_form.h"

#include "platform/platform.h"
#include "shop/data_folder.h"
#include "store/codec.h"
#include "store/files.h"

#include <QPushButton>

namespace korvana {

void Tmain_form::connect_start_tab() {
    connect_click(button_start_shop, &Tmain_form::button_start_shopClick);
}

// The shop as its visitors see it, after a save for instance; the page is the
// one the saves write next to, so what opens is what was published.
void Tmain_form::button_start_shopClick() {
    if (data_dir.empty()) {
        ui.warning(this, std::string(no_data_folder_warning));
        return;
    }
    const std::string page = shop_start_page(data_dir);
    if (!file_exists(page)) {
        ui.warning(this, std::string(no_start_page_warning) + "\r" + path_to_utf8(page));
        return;
    }
    ui.open_document(page);
}

} // namespace korvana

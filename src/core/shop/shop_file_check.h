#pragma once
// The shop's files that the saves write, set against the working copies and
// against what the program last wrote or read there (store/shop_file_states):
// a shop that holds other lists or texts is offered for the import, and a
// save asks before it replaces a file changed outside the program.
//
// A program folder without remembered states asks about nothing it need not:
// a file whose state is unknown and that holds what its working copy holds
// (the same bytes, or the same records or text when read back as the import
// reads it) is remembered as read when the shop is compared.

#include "shop/script_files.h"
#include "shop/text_pages.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

// The question that offers the import of a shop that holds other content.
inline constexpr std::string_view other_shop_content_question =
    "Der gewählte Shop enthält andere Kategorien, Produkte oder Texte als die Verwaltung. Sollen "
    "sie jetzt eingelesen werden?";

struct written_shop_file {
    std::string path;
    std::string name; // below the shop root, "/"-separated: "data/products.js"
    friend bool operator==(const written_shop_file&, const written_shop_file&) = default;
};

// Where a save of the text or the list writes its shop file.
std::string shop_file_path(shop_text text, const std::string& data_dir);
std::string shop_file_path(const array_script& script, const std::string& data_dir);

// The nine files: welcome.js, the six pages (in the order of the text table),
// categories.js and products.js.
std::vector<written_shop_file> shop_files_of(const std::string& data_dir,
                                             const std::string& program_dir);

// Whether the file holds what its working copy holds; a missing shop file
// does (there is nothing to take over), a missing working copy counts as
// empty, a shop file that cannot be read back does not.
bool holds_working_copy(const written_shop_file& file, const std::string& program_dir);

// The files that changed since the program last wrote or read them (or were
// never known to it) and hold something else than the working copies; the
// matching ones of unknown state are remembered as read (a failure to store
// that is ignored).
std::vector<written_shop_file> compare_shop_with_working_copies(const std::string& data_dir,
                                                                const std::string& program_dir);

// The shop file as it is now counts as read by the program (its list or text
// was taken over); a failure to store that is ignored.
void remember_as_read(const std::string& program_dir, const std::string& path);

// The question before a save replaces `path`, when the file changed since the
// program last wrote or read it: "Die Datei data/products.js wurde außerhalb
// der Verwaltung geändert. Trotzdem überschreiben?"; nothing otherwise.
std::optional<std::string> outside_change_question(const std::string& data_dir,
                                                   const std::string& program_dir,
                                                   const std::string& path);

} // namespace korvana

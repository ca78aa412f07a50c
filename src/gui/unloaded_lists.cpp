// The state of the record lists at start-up, and the main window's questions
// about a list it did not load.
#include "unloaded_lists.h"

#include "catalogue/list_lines.h"
#include "catalogue/records.h"
#include "main_form.h"
#include "platform/platform.h"
#include "shop/script_files.h"
#include "shop/shop_file_check.h"
#include "shop/shop_records.h"
#include "shop/text_pages.h"
#include "widgets/list_box_view.h"

#include <optional>

namespace korvana {
namespace {

// Keeps track of how the categories and products were loaded at start-up and asks the user before
// a save could lose what wasn't. load_list records each list as loaded, cut at a NUL or
// unreadable; offer_shop_lists then offers the shop's own list in place of an unreadable one.
// Later may_save_list and may_save_cut read the same state and ask before a save. The helpers
// above them choose words, records and file names by content, and build the messages.
struct list_words {
    const array_script& script;
    const char* list;  // "Produktliste"
    const char* one;   // "1 Produkt"
    const char* many;  // "12 Produkten", after "mit"
    const char* every; // "keine Produkte mehr"
};

// Everything but categories gets the product words, so only the two lists may be passed, not a
// text.
list_words words_of(content list) {
    if (list == content::categories)
        return {category_script, "Kategorienliste", "Kategorie", "Kategorien", "Kategorien"};
    return {product_script, "Produktliste", "Produkt", "Produkten", "Produkte"};
}

// Both members are references into the form, so assigning to records changes the window's own
// list.
struct record_list {
    line_list& records;
    list_box_view& box;
};

record_list list_of(Tmain_form& form, content list) {
    if (list == content::categories)
        return {form.category_lines, *form.listbox_categories};
    return {form.product_lines, *form.listbox_products};
}

list_lines list_lines_of(content list, const line_list& records) {
    return list == content::categories ? category_list_lines(records) : product_list_lines(records);
}

// A text's content value is also its position in text_page_table, so it serves as the index; the
// two lists are handled before that.
std::string_view working_copy_of(content c) {
    if (c == content::categories || c == content::products)
        return words_of(c).script.working_copy;
    return text_page_table[static_cast<std::size_t>(c)].working_copy;
}

} // namespace

// State and place are set together, since may_save_cut reads cut_of as soon as the state is cut.
void unloaded_lists::set_cut(content c, nul_cut cut) {
    set(c, list_state::cut);
    cuts_[static_cast<std::size_t>(c)] = cut;
}

namespace {

std::string lines_after(nul_cut cut) {
    return cut.following == 1 ? "die Zeile danach"
                              : "die " + std::to_string(cut.following) + " Zeilen danach";
}

} // namespace

std::string nul_cut_message(std::string_view working_copy, nul_cut cut) {
    return "Die Datei " + std::string(working_copy) + " enthält in Zeile " +
           std::to_string(cut.line) +
           " ein Nullzeichen. Geladen wurde nur, was davor steht: der Rest von Zeile " +
           std::to_string(cut.line) + " und " + lines_after(cut) + " wurden nicht geladen.";
}

std::string nul_cut_save_question(content c, nul_cut cut) {
    return "Die Datei " + std::string(working_copy_of(c)) +
           " wurde beim Start nur bis zum Nullzeichen in Zeile " + std::to_string(cut.line) +
           " geladen. Wenn Sie jetzt speichern, fallen der Rest von Zeile " +
           std::to_string(cut.line) + " und " + lines_after(cut) +
           " weg, im Shop wie in der Arbeitskopie. Trotzdem speichern?";
}

// A count of 1 gives "mit 1 Produkt", 12 gives "mit 12 Produkten".
std::string shop_list_offer(content list, int count) {
    const list_words w = words_of(list);
    return "Die Datei " + std::string(w.script.working_copy) +
           " konnte nicht gelesen werden. Im Shop steht aber eine " + w.list + " mit " +
           std::to_string(count) + " " + (count == 1 ? w.one : w.many) + " (" +
           std::string(w.script.script_file) + "). Soll sie übernommen werden?";
}

std::string unloaded_save_question(content list) {
    const list_words w = words_of(list);
    return std::string("Die ") + w.list +
           " wurde beim Start nicht geladen. Wenn Sie jetzt speichern, enthält der Shop keine " +
           w.every + " mehr. Trotzdem speichern?";
}

namespace {

std::string working_copy_path(const std::string& program_dir, content list) {
    return program_dir + std::string(words_of(list).script.working_copy);
}

} // namespace

// The longest working copy is read while the window is built; the first load
// of the products takes what was read.
void Tmain_form::start_reading_products() {
    products_ahead = load_record_lines_ahead(working_copy_path(program_dir, content::products));
}

// A failed load leaves the list unreadable.
line_list Tmain_form::load_list(content list) {
    // Set before reading, so that an exception on the way leaves this state behind.
    unloaded.set(list, list_state::unreadable);
    record_file file;
    if (list == content::products && products_ahead.valid())
        file = products_ahead.get();
    else
        file.records = load_record_lines(working_copy_path(program_dir, list), &file.cut);
    // The order matters: set_cut below replaces loaded with cut, and the other way round the cut
    // would be forgotten.
    unloaded.set(list, list_state::loaded);
    if (file.cut) {
        unloaded.set_cut(list, *file.cut);
        ui.error_box(this, nul_cut_message(words_of(list).script.working_copy, *file.cut));
    }
    // A member of a local variable isn't moved by itself on return; without std::move the whole
    // list would be copied.
    return std::move(file.records);
}

void Tmain_form::offer_shop_lists() {
    for (const content list : {content::categories, content::products})
        if (unloaded.state(list) == list_state::unreadable)
            offer_shop_list(list);
}

// Taken over, the list is marked unsaved; the working copy is written by the
// next save, not before.
void Tmain_form::offer_shop_list(content list) {
    // If no list can be had from the shop, nothing is asked. In that case, and after a no, the
    // list stays unreadable.
    std::optional<line_list> shop = read_shop_records(data_dir, words_of(list).script);
    if (!shop || !ui.confirm(this, shop_list_offer(list, shop->count())))
        return;
    remember_as_read(program_dir, shop_file_path(words_of(list).script, data_dir));
    const record_list target = list_of(*this, list);
    // The records first: the box's reset counts the faults of both lists.
    list_lines lines = list_lines_of(list, *shop);
    // The box's lines were made from *shop just above, because this move empties it.
    target.records = std::move(*shop);
    target.box.set_entries(std::move(lines));
    unloaded.set(list, list_state::loaded);
    unsaved.mark(list);
    history_of(list).reset(false);
}

bool Tmain_form::may_save_cut(content c) {
    // Only a cut content brings up the question; a no makes the save stop. save_text uses this for
    // the texts, may_save_list for the lists.
    return unloaded.state(c) != list_state::cut ||
           ui.confirm(this, nul_cut_save_question(c, unloaded.cut_of(c)));
}

bool Tmain_form::may_save_list(content list) {
    if (unloaded.state(list) == list_state::cut)
        return may_save_cut(list);
    // No question if the list was loaded, or if it holds records again, say one product entered
    // since the start. What remains is an unloaded list that is still empty, where saving would
    // leave the shop without entries.
    if (!unloaded.unloaded(list) || list_of(*this, list).records.count() > 0)
        return true;
    return ui.confirm(this, unloaded_save_question(list));
}

} // namespace korvana

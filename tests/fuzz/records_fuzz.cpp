// Line lists and catalogue records: the split of file bytes into lines, the
// two record splits and the list lines built from them. Each split joined
// again splits the same, and a list line's key is the number it was built
// from.

#include "fuzz_support.h"

#include "catalogue/records.h"
#include "store/line_list.h"

using namespace korvana;
using korvana::test::expect;

namespace {

void check_lines(std::string_view bytes) {
    const auto lines = split_lines(bytes);
    // The length 3 puts the NUL into the set of characters searched for; without it the set would
    // end before the NUL.
    for (const auto& line : lines)
        expect(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
               "a line holds no break and no NUL");
    // Lines are compared, not bytes, because input with mixed line breaks need not be joined with
    // the same breaks.
    expect(split_lines(join_lines(lines)) == lines, "joined lines split the same");
    // This split may leave NUL inside a line, so it is held to the round trip only and not to the
    // check above.
    const auto with_nul = split_line_breaks(bytes);
    expect(split_line_breaks(join_lines(with_nul)) == with_nul,
           "joined lines with NUL split the same");
}

void check_records(std::string_view line) {
    const auto product = split_product_record(line);
    expect(split_product_record(join_product_record(product)) == product,
           "a product record joined splits the same");
    // Without a | find gives npos and substr returns the whole line, so the number has to be the
    // whole line then.
    expect(product.number == line.substr(0, line.find('|')),
           "a product line's number is the text before its first |");
    const auto category = split_category_record(line);
    expect(split_category_record(join_category_record(category)) == category,
           "a category record joined splits the same");
    // "a|b|c" has to give the number "a|b" and the name "c"; a line without | is all name, with an
    // empty number.
    const bool has_bar = line.find('|') != std::string_view::npos;
    expect(category.name.find('|') == std::string::npos &&
               (has_bar ? category.number + "|" + category.name == line
                        : category.number.empty() && category.name == line),
           "a category line is split at its last |");
}

void check_list_lines(std::string_view number, std::string_view name) {
    // The key is checked only for a number that is not empty and holds no space; other input is
    // passed over.
    if (number.empty() || number.find(' ') != std::string_view::npos)
        return;
    expect(category_key_of(startup_list_line(number, name)) == number,
           "a start-up list line's key is its number");
    expect(category_key_of(dialog_list_line(number, name)) == number,
           "a dialog list line's key is its number");
    // The second line begins with x, so for the number "x" alone the check accepts whatever index
    // comes back.
    const std::vector<std::string> list{startup_list_line(number, name), "x y"};
    expect(find_category_line(number, list) == 0 || number == "x",
           "the category is found by its number");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_lines(bytes);
    // The record checks get lines already split, so they never see a line break or a NUL.
    for (const auto& line : split_lines(bytes)) {
        check_records(line);
        const auto record = split_category_record(line);
        check_list_lines(record.number, record.name);
    }
    return 0;
}

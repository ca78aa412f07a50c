// The body of a text page, as the import cuts it out of an HTML file: a
// refused page keeps its lines, a body is a run of the page's lines without
// empty ends, and a page written from a body gives that body again.

#include "fuzz_support.h"

#include "shop/text_pages.h"
#include "store/error.h"
#include "store/line_list.h"

#include <algorithm>

using namespace korvana;
using korvana::test::expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const line_list loaded(
        split_lines(std::string_view(reinterpret_cast<const char*>(data), size)));
    line_list body = loaded;
    try {
        extract_page_body(body, "agb.html");
    } catch (const error&) {
        expect(body == loaded, "a refused page keeps its lines");
        return 0;
    }
    const auto& all = loaded.lines();
    const auto& cut = body.lines();
    expect(cut.empty() || std::search(all.begin(), all.end(), cut.begin(), cut.end()) != all.end(),
           "the body is a run of the page's lines");
    expect(cut.empty() || (!cut.front().empty() && !cut.back().empty()),
           "the body has no empty lines at its ends");

    for (const auto& page : text_page_table) {
        if (page.text == shop_text::welcome)
            continue;
        // As the file is read back: its spacer lines end as empty lines.
        const std::vector<std::string> memo(cut.begin(), cut.end());
        line_list written(split_lines(join_lines(text_page_lines(page, memo))));
        extract_page_body(written, std::string(page.shop_file));
        expect(written == body, "a page written from a body gives that body again");
    }
    return 0;
}

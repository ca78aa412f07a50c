// The script files read back by the import and the start-up: welcome.js and
// the two array scripts. Whatever reads back is written again and must read
// back the same; a refused file keeps its lines.

#include "fuzz_support.h"

#include "shop/script_files.h"
#include "store/error.h"
#include "store/line_list.h"

using namespace korvana;
using korvana::test::expect;

namespace {

void check_welcome(const line_list& loaded) {
    line_list lines = loaded;
    try {
        read_welcome_script(lines, "welcome.js");
    } catch (const error&) {
        expect(lines == loaded, "a refused welcome.js keeps its lines");
        return;
    }
    expect(lines.count() == 1, "welcome.js reads back as one line");
    line_list again = welcome_script_lines(lines.get(0));
    read_welcome_script(again, "welcome.js");
    expect(again == lines, "the welcome text written again reads back the same");
}

void check_array(const line_list& loaded, const array_script& script) {
    line_list lines = loaded;
    try {
        read_array_script(lines, script.header, std::string(script.script_file));
    } catch (const error&) {
        expect(lines == loaded, "a refused array script keeps its lines");
        return;
    }
    line_list again = array_script_lines(script.header, lines);
    read_array_script(again, script.header, std::string(script.script_file));
    expect(again == lines, "the records written again read back the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const line_list loaded(split_lines(bytes));
    check_welcome(loaded);
    check_array(loaded, category_script);
    check_array(loaded, product_script);
    expect(unescape_script_text(escape_script_text(bytes)) == bytes, "unescaping undoes escaping");
    return 0;
}

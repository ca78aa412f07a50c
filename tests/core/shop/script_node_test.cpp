// The written script files evaluated by a real JavaScript engine, their bytes
// read as Latin-1 as a browser does for the shop's iso-8859-1 pages.

#include "shop/script_files.h"
#include "shop_file_fixtures.h"
#include "store/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#ifdef _WIN32
#include "store/codec.h"
#define pclose _pclose
#endif

namespace korvana::test {
namespace {

// The command's output; on Windows through the wide call, so that the paths
// of a folder with any letters reach node.
FILE* open_command(const std::string& command) {
#ifdef _WIN32
    const std::u16string wide = utf8_to_utf16(command);
    return _wpopen(std::wstring(wide.begin(), wide.end()).c_str(), L"r");
#else
    return popen(command.c_str(), "r");
#endif
}

using test::every_line_byte;
using test::put_file;
using test::temp_folder;

#ifdef _WIN32
constexpr char path_separator = ';';
const std::string node_name = "node.exe";
#else
constexpr char path_separator = ':';
const std::string node_name = "node";
#endif

std::string find_node() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, path_separator))
        if (!folder.empty() && file_exists(with_final_separator(folder) + node_name))
            return with_final_separator(folder) + node_name;
    return {};
}

// Prints the variable's kind, then each string (the array's items, or the
// string itself) as the hex of its Latin-1 bytes, one a line.
constexpr std::string_view runner = R"(
const fs = require('fs'), vm = require('vm');
const context = {};
vm.createContext(context);
vm.runInContext(fs.readFileSync(process.argv[2], 'latin1'), context);
const value = context[process.argv[3]];
const items = Array.isArray(value) ? value : [value];
console.log(Array.isArray(value) ? 'array' : typeof value);
for (const item of items) {
    if (typeof item !== 'string' || /[^\x00-\xff]/.test(item)) throw new Error('not Latin-1 text');
    console.log(Buffer.from(item, 'latin1').toString('hex'));
}
)";

std::string from_hex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

struct evaluated {
    int status = -1;
    std::string kind;
    std::vector<std::string> items;
};

evaluated run_node(const std::string& node, const temp_folder& temp, const std::string& script,
                   const std::string& variable) {
    const std::string runner_path = temp.path() + "runner.js";
    put_file(runner_path, runner);
    std::string command = "\"" + node + "\" \"" + runner_path + "\" \"" + script + "\" " + variable;
#ifdef _WIN32
    // Node fails on the error handle a test under Wine passes on (EBADF), so
    // it gets the null device. _popen runs cmd /c, which drops the first and
    // the last quote of a command holding more than two: one more pair keeps
    // the others.
    command = "\"" + command + " 2>nul\"";
#endif
    evaluated result;
    FILE* out = open_command(command);
    if (!out)
        return result;
    std::string text;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, out))
        text.append(buffer, n);
    result.status = pclose(out);
    std::istringstream lines(text);
    std::getline(lines, result.kind);
    for (std::string line; std::getline(lines, line);)
        result.items.push_back(from_hex(line));
    return result;
}

const std::vector<std::string> hard_texts{
    "",
    "Peter's Laden",
    "C:\\temp\\new",
    "ends in \\",
    "'",
    "\\'",
    "</script><b>\"Gr\xFC\xDF"
    "e\"</b> | 4,90 \x80 \xFF",
    every_line_byte(),
};

class script_in_node : public ::testing::Test {
protected:
    void SetUp() override {
        node_ = find_node();
        if (node_.empty())
            GTEST_SKIP() << "node is not on PATH; the JavaScript check is skipped";
    }
    std::string node_;
    temp_folder temp_;
};

TEST_F(script_in_node, welcome_text_is_the_written_text) {
    for (const auto& text : hard_texts) {
        welcome_script_lines(text).save_lines(temp_.path() + "welcome.js");
        const auto result = run_node(node_, temp_, temp_.path() + "welcome.js", "welcome");
        ASSERT_EQ(result.status, 0) << "node failed on " << text;
        EXPECT_EQ(result.kind, "string");
        EXPECT_EQ(result.items, std::vector<std::string>{text});
    }
}

TEST_F(script_in_node, arrays_hold_the_written_records) {
    const std::vector<std::vector<std::string>> lists{{}, {"1|Kerzen"}, hard_texts};
    for (const auto& records : lists) {
        for (const auto& script : {category_script, product_script}) {
            array_script_lines(script.header, line_list(records))
                .save_lines(temp_.path() + std::string(script.script_file));
            const std::string variable(script.header.substr(0, script.header.find('=')));
            const auto result =
                run_node(node_, temp_, temp_.path() + std::string(script.script_file), variable);
            ASSERT_EQ(result.status, 0) << script.script_file;
            EXPECT_EQ(result.kind, "array");
            EXPECT_EQ(result.items, records);
        }
    }
}

} // namespace
} // namespace korvana::test

/*
 * Checks how a line_list turns a file's bytes into lines and back, and what edits, copies and
 * reloads do to it. The load and save tables compare each direction with bytes or lines written
 * out by hand, so a mistake shared by loading and saving cannot cancel out. The loaded_list cases
 * then work on lists whose lines still view the loaded bytes. The last cases hold splitting in
 * parts against split_lines, and the cut reported by of_bytes against find_nul_cut, which has a
 * table of its own.
 */
#include "message_helpers.h"
#include "store/error.h"
#include "store/line_list.h"

#include "file_helpers.h"
#include "line_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korvana::test {
namespace {

using lines = std::vector<std::string>;
using namespace std::string_literals;

struct load_case {
    const char* what;
    // A text with a NUL needs the s suffix: built from a plain literal, the string would end at
    // the first NUL and the case would test less than it shows.
    std::string bytes;
    lines expected;
};

// Only CR followed by LF counts as one break. In "a\n\rb" the LF ends "a" and the CR ends an empty
// line, which gives "a", "", "b". A break ends a line rather than starting one, so "a\r\n" is one
// line and an empty file has none. A NUL ends the reading: the text before it is kept as a line
// unless it is empty.
TEST(line_list_file, loads_every_kind_of_break_byte_for_byte) {
    const load_case cases[] = {
        {"CR LF", "a\r\nb", {"a", "b"}},
        {"lone CR", "a\rb", {"a", "b"}},
        {"lone LF", "a\nb", {"a", "b"}},
        {"LF CR ends two lines", "a\n\rb", {"a", "", "b"}},
        {"final break adds no line", "a\r\n", {"a"}},
        {"two final breaks", "a\r\n\r\n", {"a", ""}},
        {"spacer CR line as saved", "\r\r\n", {"", ""}},
        {"empty file", "", {}},
        {"only a break", "\r\n", {""}},
        {"NUL ends the content", "a\0b\r\nc"s, {"a"}},
        {"NUL after a break", "a\r\n\0b\r\n"s, {"a"}},
        {"NUL first", "\0a\r\n"s, {}},
        {"lone CRs", "\r\r\ra", {"", "", "", "a"}},
        {"8-bit bytes unchanged",
         "\xE4\xF6\xFC\xDF|\x80\xFF\r\n\x81",
         {"\xE4\xF6\xFC\xDF|\x80\xFF", "\x81"}},
        {"blanks and tabs kept", " \t \r\n", {" \t "}},
    };
    test::temp_folder dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("list.dat");
        test::write_bytes(path, c.bytes);
        // A new list for each case, so no lines are left over from the one before; the file is
        // simply overwritten.
        line_list list;
        list.load_lines(path);
        EXPECT_EQ(lines_of(list), c.expected) << c.what;
    }
}

// Each line gets its own CR LF, the last one too, and the text itself is not altered or escaped. A
// line holding a CR therefore puts that CR before the break: "\r" becomes "\r\r\n".
TEST(line_list_file, saves_every_line_with_cr_lf) {
    const struct {
        const char* what;
        lines input;
        std::string bytes;
    } cases[] = {
        {"two lines", {"a", "b"}, "a\r\nb\r\n"},
        {"empty list is a 0-byte file", {}, ""},
        {"spacer CR line", {"\r"}, "\r\r\n"},
        {"empty lines", {"", ""}, "\r\n\r\n"},
        {"8-bit and separators unchanged", {"1|T\xE4sch'\\<b>"}, "1|T\xE4sch'\\<b>\r\n"},
    };
    test::temp_folder dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("list.dat");
        line_list(c.input).save_lines(path);
        EXPECT_EQ(test::read_bytes(path), c.bytes) << c.what;
    }
}

TEST(line_list_file, save_then_load_gives_the_same_lines) {
    test::temp_folder dir;
    const lines input = {"12|Schuhe", "", "   ", "\xC4\xD6\xDC", "last"};
    line_list(input).save_lines(dir.file("a.dat"));
    line_list back;
    back.load_lines(dir.file("a.dat"));
    EXPECT_EQ(lines_of(back), input);
}

// The one shape here that does not survive a round trip: "\r" is saved as "\r\r\n", which loads as
// a lone CR and a CR LF, each ending an empty line.
TEST(line_list_file, spacer_line_comes_back_as_two_empty_lines) {
    test::temp_folder dir;
    line_list({"\r"}).save_lines(dir.file("a.dat"));
    line_list back;
    back.load_lines(dir.file("a.dat"));
    EXPECT_EQ(lines_of(back), (lines{"", ""}));
}

TEST(line_list_file, loading_again_replaces_the_whole_content) {
    test::temp_folder dir;
    test::write_bytes(dir.file("a.dat"), "x\r\ny\r\n");
    // No break at the end: the unfinished last line must still count as a line.
    test::write_bytes(dir.file("b.dat"), "z");
    line_list list({"old"});
    list.load_lines(dir.file("a.dat"));
    list.load_lines(dir.file("b.dat"));
    EXPECT_EQ(lines_of(list), (lines{"z"}));
}

TEST(line_list_file, failed_load_keeps_the_list_and_names_the_path) {
    test::temp_folder dir;
    line_list list({"keep", "me"});
    // A file that is missing, a folder in place of a file, and a path ending in a separator: all
    // three must give the same kind of error.
    for (const std::string& path : {dir.file("missing.dat"), dir.path(), dir.file("sub/")}) {
        try {
            list.load_lines(path);
            // ADD_FAILURE lets the loop go on to the other paths, where FAIL would leave the test.
            ADD_FAILURE() << path;
        } catch (const error& e) {
            EXPECT_EQ(e.kind(), error_kind::file_open);
            EXPECT_EQ(first_line(e.what()), "Cannot open file " + path);
        }
        // Holds only if the load leaves the old lines alone until the file has been opened.
        EXPECT_EQ(lines_of(list), (lines{"keep", "me"}));
    }
}

TEST(line_list_file, failed_save_names_the_path) {
    test::temp_folder dir;
    const std::string path = dir.file("missing/list.dat");
    try {
        line_list({"a"}).save_lines(path);
        FAIL();
    } catch (const error& e) {
        EXPECT_EQ(e.kind(), error_kind::file_create);
        EXPECT_EQ(first_line(e.what()), "Cannot create file " + path);
    }
}

TEST(line_list_file, loads_a_ten_megabyte_line) {
    test::temp_folder dir;
    const std::string line(10'000'000, '\xE4');
    test::write_bytes(dir.file("big.dat"), line + "\r\nnext");
    line_list list;
    list.load_lines(dir.file("big.dat"));
    // ASSERT, since get(0) and get(1) would throw on a shorter list.
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.get(0), line);
    EXPECT_EQ(list.get(1), "next");
}

TEST(line_list, index_errors_name_the_index) {
    line_list list({"a", "b"});
    // Runs the action and gives the first line of its error's text, or "no error" if nothing was
    // thrown. Both returns must have the same type for the lambda's result to be deduced, hence
    // the explicit std::string.
    const auto message_of = [](const auto& action) {
        try {
            action();
        } catch (const error& e) {
            EXPECT_EQ(e.kind(), error_kind::index);
            return first_line(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message_of([&] { list.get(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(message_of([&] { list.get(2); }), "List index out of bounds (2)");
    // An index equal to the count is already out of range: put replaces a line and does not append
    // one.
    EXPECT_EQ(message_of([&] { list.put(2, "x"); }), "List index out of bounds (2)");
    EXPECT_EQ(message_of([&] { list.erase(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(message_of([&] { list.erase(2); }), "List index out of bounds (2)");
    EXPECT_EQ(message_of([] { line_list().get(0); }), "List index out of bounds (0)");
    EXPECT_EQ(lines_of(list), (lines{"a", "b"}));
}

TEST(line_list, add_put_and_erase_keep_the_order) {
    line_list list;
    EXPECT_EQ(list.add("a"), 0);
    EXPECT_EQ(list.add("b"), 1);
    EXPECT_EQ(list.add("a"), 2); // duplicates are fine
    list.put(1, "B");
    list.erase(0);
    EXPECT_EQ(lines_of(list), (lines{"B", "a"}));
    EXPECT_EQ(list.get(1), "a");
    EXPECT_EQ(list.count(), 2);
}

// A loaded list views its file's bytes; these cases change lines around
// views taken before, copies and reloads, so that a view left pointing at
// freed bytes shows (under the sanitizers) or reads wrong.
class loaded_list : public ::testing::Test {
protected:
    test::temp_folder dir;
    // Must stay below dir: members are initialised in the order of their declaration, and this one
    // calls dir.
    std::string path = dir.file("list.dat");

    // Each call overwrites the same file, and the list is returned by value, so the bytes its
    // lines view have to outlive both this function and the file's old content.
    line_list load(const std::string& bytes) {
        test::write_bytes(path, bytes);
        line_list list;
        list.load_lines(path);
        return list;
    }
};

TEST_F(loaded_list, views_of_other_lines_outlive_every_change) {
    line_list list = load("a\r\nb\r\nc\r\n");
    list.put(1, std::string(list.get(1)) + "2"); // from its own old text
    // One view into the loaded bytes and one into text the list got through put; both must stay
    // readable through the changes below.
    const std::string_view file_line = list.get(0);
    const std::string_view own_line = list.get(1);
    for (int i = 0; i < 100; ++i) // moves the views of the lines in memory
        list.insert(0, "neu " + std::to_string(i));
    // After the 100 inserts "a" stands at 100, "b2" at 101 and "c" at 102; this moves them to 99,
    // 100 and 101. The swap touches only the first two lines.
    list.erase(0);
    list.swap_lines(0, 1);
    list.put(101, "c2");
    EXPECT_EQ(file_line, "a");
    EXPECT_EQ(own_line, "b2");
    EXPECT_EQ(list.get(99), "a");
    EXPECT_EQ(list.get(100), "b2");
    EXPECT_EQ(list.get(101), "c2");
}

TEST_F(loaded_list, a_copy_keeps_its_lines_when_the_original_changes_or_goes) {
    // Held by pointer so that reset() can destroy the original before the copy is read.
    auto original = std::make_unique<line_list>(load("1|A\r\n2|B\r\n3|C\r\n"));
    // Changed before copying, so the copy takes over both a replaced line and lines still viewing
    // the file.
    original->put(0, "1|Neu");
    const line_list copy = *original;
    original->put(0, "1|Anders");
    original->put(1, "2|Anders");
    original->erase(2);
    original->load_lines(path); // frees nothing the copy still views
    original.reset();
    EXPECT_EQ(lines_of(copy), (lines{"1|Neu", "2|B", "3|C"}));

    line_list changed = copy;
    changed.put(0, "x");
    changed.erase(1);
    EXPECT_EQ(lines_of(copy), (lines{"1|Neu", "2|B", "3|C"}));
    EXPECT_EQ(lines_of(changed), (lines{"x", "3|C"}));
}

TEST_F(loaded_list, assignment_and_clear_leave_no_view_of_the_old_content) {
    line_list list = load("alt\r\n");
    list.put(0, "eigen");
    line_list other = load("neu\r\nzwei\r\n");
    other.add("drei");
    list = other;
    other.clear();
    other = std::move(list);
    // Assigns to a list that has just been moved from; it must take the new content like any
    // other.
    list = other;
    EXPECT_EQ(lines_of(list), (lines{"neu", "zwei", "drei"}));
    EXPECT_EQ(list, other);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.add("wieder"), 0);
}

TEST_F(loaded_list, edited_lines_save_byte_for_byte) {
    // Loads as "a", "b", "", "c", "d". The edits then lead to "A", "b", "", "c", "d", "e", and
    // dropping "A" leaves the five lines saved below.
    line_list list = load("a\nb\r\n\r\nc\rd\0ignored"s);
    list.erase_if([](std::string_view line) { return line.empty(); });
    list.put(0, "A");
    list.insert(2, "");
    list.add("e");
    list.erase_if([](std::string_view line) { return line == "A"; });
    // Overwrites the very file the list was loaded from, while some of its lines were never
    // replaced.
    list.save_lines(path);
    EXPECT_EQ(test::read_bytes(path), "b\r\n\r\nc\r\nd\r\ne\r\n");
    EXPECT_THROW(list.insert(6, "x"), error);
    EXPECT_THROW(list.swap_lines(0, 5), error);
    EXPECT_EQ(list.count(), 5);
}

TEST(find_nul_cut, names_the_line_of_the_first_nul_and_the_lines_after_it) {
    using namespace std::string_literals;
    EXPECT_FALSE(find_nul_cut("a\r\nb\r\n"));
    struct case_t {
        std::string bytes;
        std::size_t line, following;
    };
    const case_t cases[] = {
        {"\0"s, 1, 0},
        {"a\r\nb\0c\r\nd\r\ne"s, 2, 2},
        {"a\r\n\0\r\nb\r\0"s, 2, 2}, // the NUL at a line's start, a lone CR
        {"a\nb\rc\0"s, 3, 0},
    };
    for (const case_t& c : cases) {
        const std::optional<nul_cut> cut = find_nul_cut(c.bytes);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->line, c.line);
        EXPECT_EQ(cut->following, c.following);
    }
}

// Copies by length, not up to a NUL, and adds no terminator; the size beside the buffer is the
// only mark of its end.
file_bytes bytes_of(const std::string& text) {
    file_bytes bytes{std::make_unique<char[]>(text.size()), text.size()};
    std::copy(text.begin(), text.end(), bytes.data.get());
    return bytes;
}

// Parts of at least 4 KiB: every break byte, lines of every length, a NUL
// anywhere, the parts' borders on every byte around a break.
TEST(line_list_file, splits_in_parts_as_in_one_piece) {
    std::string mixed;
    // A fixed seed gives the same text on every run; the unsigned arithmetic below wraps by
    // definition.
    unsigned seed = 7;
    const char* const breaks[] = {"\r\n", "\n", "\r", "\r\n\r\n", "\n\r"};
    while (mixed.size() < 20'000) {
        seed = seed * 1103515245u + 12345u;
        // Between 0 and 299 copies of one letter, so breaks can also follow each other directly.
        mixed.append((seed >> 8) % 300, static_cast<char>('a' + seed % 26));
        mixed += breaks[(seed >> 20) % 5];
    }
    std::vector<std::pair<std::string, std::string>> cases; // what, bytes
    for (std::size_t size = 16'000; size < 16'048; ++size)
        cases.emplace_back("the first " + std::to_string(size) + " bytes", mixed.substr(0, size));
    cases.emplace_back("lone CRs only", std::string(20'000, '\r'));
    cases.emplace_back("one long line", std::string(20'000, 'x'));
    // Near the front, in the middle, right after a line feed and on the last byte. The NUL
    // replaces a byte, so the length stays the same.
    for (const std::size_t at :
         {std::size_t{1000}, mixed.size() / 2, mixed.find('\n', 18'000) + 1, mixed.size() - 1}) {
        std::string with = mixed;
        with[at] = '\0';
        cases.emplace_back("a NUL at " + std::to_string(at), with);
    }
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const std::vector<std::string> expected = split_lines(bytes);
        bool nul = false;
        const std::vector<std::string_view> split = split_views_in_parts(bytes, 4096, nul);
        // With both ends given, std::equal also fails if one side has more lines.
        EXPECT_TRUE(std::equal(split.begin(), split.end(), expected.begin(), expected.end()));
        EXPECT_EQ(nul, bytes.find('\0') != std::string::npos);
    }
}

TEST(line_list_file, of_bytes_tells_where_a_nul_cut_the_lines) {
    const std::string cut = "a\r\nb\0c\r\nd\r\ne"s;
    // Both texts give the lines "a" and "b", so only the reported cut tells them apart.
    for (const std::string& bytes : {cut, "a\r\nb\r\n"s}) {
        std::optional<nul_cut> found;
        const line_list list = line_list::of_bytes(bytes_of(bytes), &found);
        EXPECT_EQ(list, line_list::of_bytes(bytes));
        EXPECT_EQ(list.count(), 2);
        const std::optional<nul_cut> expected = find_nul_cut(bytes);
        ASSERT_EQ(found.has_value(), expected.has_value());
        if (found) {
            EXPECT_EQ(found->line, expected->line);
            EXPECT_EQ(found->following, expected->following);
        }
    }
}

} // namespace
} // namespace korvana::test

/*
 * Tests reading and rewriting of an INI settings file, mostly by comparing the whole file byte for
 * byte after each write. The fixture gives a test its own temporary folder and a settings_file for
 * a config.ini that does not exist until the test creates it. Tests put raw bytes there or use the
 * write methods, then read through the same object, so that object has to notice when the file
 * changes beneath it. Expected bytes depend on the platform where text is not plain ASCII, which
 * own_form and the _WIN32 branches take care of.
 */
#include "message_helpers.h"
#include "store/codec.h"
#include "store/error.h"
#include "store/settings.h"

#include "file_helpers.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace korvana::test {
namespace {

using namespace std::string_literals;

// A file's text in the program's own form: code-page bytes on Windows, the
// UTF-8 of its folders elsewhere.
std::string own_form(const std::string& utf8) {
#ifdef _WIN32
    // The two-byte ä (C3 A4) becomes the single byte E4 here, and the three-byte euro sign becomes
    // 80.
    return utf8_to_cp1252(utf8);
#else
    return utf8;
#endif
}

class settings_test : public ::testing::Test {
protected:
    // The order of these members matters: path is built from dir, and settings from path, and
    // members are initialised in the order they are declared.
    test::temp_folder dir;
    std::string path = dir.file("config.ini");
    settings_file settings{path};

    void expect_settings_error(const std::function<void()>& write) {
        expect_settings_error(write, path);
    }
    // Passes only if write throws an error of the settings kind whose first line names the given
    // file. Later lines of the message are not compared, so their wording may vary.
    void expect_settings_error(const std::function<void()>& write, const std::string& file) {
        try {
            write();
            ADD_FAILURE() << "no error";
        } catch (const error& e) {
            EXPECT_EQ(e.kind(), error_kind::settings);
            EXPECT_EQ(first_line(e.what()), "Unable to write to " + file);
        }
    }
};

TEST_F(settings_test, missing_file_gives_the_defaults_and_is_not_created) {
    EXPECT_EQ(settings.read_setting("options", "dir", ""), "");
    EXPECT_EQ(settings.read_setting("options", "dir", "/x/"), "/x/");
    EXPECT_EQ(settings.read_number_setting("image", "width", 0), 0);
    EXPECT_EQ(settings.read_number_setting("image", "width", 42), 42);
    // Checked after the four reads, so none of them may create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(native_path(path)));
}

TEST_F(settings_test, writes_create_file_sections_and_keys_in_first_written_order) {
    settings.write_setting("options", "dir", "/srv/shop/data/");
    settings.write_number_setting("image", "width", 640);
    settings.write_number_setting("image", "height", 480);
    // The second write of width replaces 640 where it stands, so width stays ahead of height
    // instead of moving to the end of the section.
    settings.write_number_setting("image", "width", -5);
    EXPECT_EQ(test::read_bytes(path),
              "[options]\r\ndir=/srv/shop/data/\r\n[image]\r\nwidth=-5\r\nheight=480\r\n");
    EXPECT_EQ(settings.read_setting("options", "dir", ""), "/srv/shop/data/");
    EXPECT_EQ(settings.read_number_setting("image", "width", 0), -5);
    EXPECT_EQ(settings.read_number_setting("image", "height", 0), 480);
}

TEST_F(settings_test, values_pass_unchanged) {
    // The value holds a code-page ä, a second equals sign, both kinds of quotes and a semicolon.
    // None of them may end the value or start a comment, and since the quotes do not enclose the
    // whole value, they stay.
    const std::string value = "C:\\Shop\\d\xE4ta\\ = 'x' \"y\" ;z";
    settings.write_setting("options", "dir", value);
    EXPECT_EQ(settings.read_setting("options", "dir", ""), value);
}

TEST_F(settings_test, reads_a_file_written_on_windows) {
    // Mixed letter case, blanks and a tab around the equals sign, and values in double or single
    // quotes: the reads below ignore the case and strip the blanks and the enclosing quotes.
    const std::string original = "; Korvana\r\n"
                                 "[Options]\r\n"
                                 "Dir = \"C:\\Shop\\data\\\"\r\n"
                                 "\r\n"
                                 "[IMAGE]\r\n"
                                 "  Width\t=  640  \r\n"
                                 "HEIGHT='480'\r\n";
    test::write_bytes(path, original);
    EXPECT_EQ(settings.read_setting("options", "dir", ""), "C:\\Shop\\data\\");
    EXPECT_EQ(settings.read_number_setting("image", "width", 0), 640);
    EXPECT_EQ(settings.read_number_setting("image", "height", 0), 480);

    // A write changes only its own line and adds a missing key after the
    // section's last one.
    settings.write_number_setting("image", "width", 800);
    settings.write_setting("options", "extra", "1");
    // The new key lands before the blank line that ends the section. The rewritten line takes the
    // caller's spelling and loses its blanks, while the HEIGHT line keeps its quotes and capitals.
    EXPECT_EQ(test::read_bytes(path), "; Korvana\r\n"
                                      "[Options]\r\n"
                                      "Dir = \"C:\\Shop\\data\\\"\r\n"
                                      "extra=1\r\n"
                                      "\r\n"
                                      "[IMAGE]\r\n"
                                      "width=800\r\n"
                                      "HEIGHT='480'\r\n");
}

// UTF-16 bytes of the text, after its byte-order mark.
std::string utf16(std::u16string_view text, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    // Units are copied without a check, so a lone surrogate gets through; the test of refused
    // files needs that. For ä (00E4) the bytes are 00 E4 in big-endian order and E4 00 in
    // little-endian.
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// A file saved as "Unicode" or "UTF-8" by a Windows editor reads as the same
// file in the program's own form, and a write turns it into that form.
TEST_F(settings_test, reads_unicode_files_and_writes_them_back_in_its_own_form) {
    // The dir line ends in a bare \n on purpose: the file expected after the write has \r\n there.
    const std::u16string text = u"; L\u00E4den\r\n[options]\r\ndir=/srv/L\u00E4den \u20AC/\n"
                                u"[image]\r\nwidth=640\r\nheight=480\r\n";
    // The literal is split after \xA4 because a hex escape takes in every hex digit that follows,
    // and would swallow the "de" of "den".
    const std::string utf8 = "; L\xC3\xA4"
                             "den\r\n[options]\r\ndir=/srv/L\xC3\xA4"
                             "den "
                             "\xE2\x82\xAC/\n[image]\r\nwidth=640\r\nheight=480\r\n";
    const std::string own = own_form(utf8);
    const std::string dir = "/srv/L\xC3\xA4"
                            "den \xE2\x82\xAC/";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"plain", own},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-16 LE", utf16(text, false)},
        {"UTF-16 BE", utf16(text, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_bytes(path, c.bytes);
        // The path comes back as the same UTF-8 text whichever encoding the file has.
        EXPECT_EQ(settings.read_path_setting("options", "dir", ""), dir);
        EXPECT_EQ(settings.read_number_setting("image", "width", 0), 640);
        EXPECT_EQ(settings.read_number_setting("image", "height", 0), 480);
        settings.write_number_setting("image", "width", 800);
        EXPECT_EQ(test::read_bytes(path), own_form("; L\xC3\xA4"
                                                   "den\r\n[options]\r\n"
                                                   "dir=/srv/L\xC3\xA4"
                                                   "den \xE2\x82\xAC/\r\n"
                                                   "[image]\r\nwidth=800\r\nheight=480\r\n"));
    }
}

// A folder of the user Şahin does not fit the code page: on Windows the file
// then becomes UTF-8 with its mark, and code-page text once all fits again.
// Names and servers stay code-page text in the program either way.
TEST_F(settings_test, a_path_outside_the_code_page_makes_the_file_utf8_on_windows) {
    // Ş is U+015E, bytes C5 9E in UTF-8, and has no place in code page 1252. The split keeps the
    // "a" of "ahin" out of the hex escape.
    const std::string sahin = "C:\\Users\\\xC5\x9E"
                              "ahin\\Shop\\";
    // The two writes take different encodings: the path is UTF-8, the user name a code-page string
    // with ö as F6.
    settings.write_path_setting("options", "dir", sahin);
    settings.write_setting("publish", "user", "J\xF6rg");
#ifdef _WIN32
    // A file has one encoding, so the ö that came in as F6 must be stored as C3 B6 next to the
    // UTF-8 path.
    EXPECT_EQ(test::read_bytes(path),
              "\xEF\xBB\xBF[options]\r\ndir=" + sahin + "\r\n[publish]\r\nuser=J\xC3\xB6rg\r\n");
#else
    // Here both values are stored with the bytes they came in, and no mark is added.
    EXPECT_EQ(test::read_bytes(path),
              "[options]\r\ndir=" + sahin + "\r\n[publish]\r\nuser=J\xF6rg\r\n");
#endif
    EXPECT_EQ(settings.read_path_setting("options", "dir", ""), sahin);
    EXPECT_EQ(settings.read_setting("publish", "user", ""), "J\xF6rg");

    settings.write_path_setting("options", "dir",
                                "C:\\L\xC3\xA4"
                                "den\\");
#ifdef _WIN32
    // With Ş gone the mark disappears, and the user entry, which this write did not touch, is back
    // to F6.
    EXPECT_EQ(test::read_bytes(path), "[options]\r\ndir=C:\\L\xE4"
                                      "den\\\r\n[publish]\r\nuser=J\xF6rg\r\n");
#endif
    EXPECT_EQ(settings.read_path_setting("options", "dir", ""), "C:\\L\xC3\xA4"
                                                                "den\\");
    EXPECT_EQ(settings.read_setting("publish", "user", ""), "J\xF6rg");
}

TEST_F(settings_test, refuses_files_it_cannot_convert_and_leaves_them_unchanged) {
    // The ending shared by all the messages below. It is split before "ANSI" because A is a hex
    // digit.
    const std::string again = "\rSie wurde nicht ver\xC3\xA4ndert. Speichern Sie sie im Editor als "
                              "\xE2\x80\x9E"
                              "ANSI\xE2\x80\x9C oder \xE2\x80\x9EUnicode\xE2\x80\x9C.";
    const std::string other = " ist in einer Kodierung gespeichert, die das Programm nicht lesen "
                              "kann (";
    // The UTF-32 LE mark begins with FF FE, the UTF-16 LE mark, so the two zero bytes after it
    // have to be looked at before UTF-16 is assumed. The s suffix keeps the zero bytes in the
    // literals.
    const struct {
        const char* name;
        std::string bytes;
        // The part of the message between the file's path and the shared ending.
        std::string message;
    } cases[] = {
        {"UTF-32 LE", "\xFF\xFE\0\0[\0\0\0"s, other + "UTF-32)."},
        {"UTF-32 BE", "\0\0\xFE\xFF\0\0\0["s, other + "UTF-32)."},
        {"UTF-7", "+/v8-[options]\r\n", other + "UTF-7)."},
        {"UTF-16 of an odd length", utf16(u"[options]\r\n", false) + "x",
         " ist als UTF-16 gekennzeichnet, enth\xC3\xA4lt aber ung\xC3\xBCltige Zeichen."},
        {"UTF-16 with a lone surrogate", utf16(u"[options]\r\ndir=\xD800/\r\n", true),
         " ist als UTF-16 gekennzeichnet, enth\xC3\xA4lt aber ung\xC3\xBCltige Zeichen."},
        {"UTF-8 with invalid bytes",
         "\xEF\xBB\xBF[options]\r\ndir=/L\xE4"
         "den/\r\n",
         " ist als UTF-8 gekennzeichnet, enth\xC3\xA4lt aber ung\xC3\xBCltige Zeichen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_bytes(path, c.bytes);
        // A read of such a file does not throw but gives the default; only the write reports the
        // problem.
        EXPECT_EQ(settings.read_setting("options", "dir", "def"), "def");
        try {
            settings.write_setting("options", "dir", "/a/");
            ADD_FAILURE() << "no error";
        } catch (const error& e) {
            // The kind is format, unlike the settings kind that a failed write to the disk gives.
            EXPECT_EQ(e.kind(), error_kind::format);
            EXPECT_EQ(std::string(e.what()), "Die Einstellungsdatei " + path + c.message + again);
        }
        EXPECT_EQ(test::read_bytes(path), c.bytes);
    }
}

TEST_F(settings_test, number_settings) {
    // Both 0x and $ mark hexadecimal, so 10 after them is 16. Text that is not a number as a whole
    // gives 0: 12abc is not read as 12, and 99999999999 is beyond the 32-bit range.
    const struct {
        const char* stored;
        std::int32_t expected;
    } cases[] = {
        {"0x10", 16}, {"0X10", 16}, {"$10", 16},        {"-5", -5}, {" 7 ", 7}, {"12abc", 0},
        {"", 0},      {"abc", 0},   {"99999999999", 0}, {"0x", 0},  {"1e3", 0},
    };
    for (const auto& c : cases) {
        test::write_bytes(path, "[image]\r\nwidth="s + c.stored + "\r\n");
        EXPECT_EQ(settings.read_number_setting("image", "width", 0), c.expected) << c.stored;
    }
    // A missing key and a missing section both give the caller's default.
    EXPECT_EQ(settings.read_number_setting("image", "height", 3), 3);
    EXPECT_EQ(settings.read_number_setting("other", "width", 3), 3);
}

TEST_F(settings_test, lookup_rules) {
    test::write_bytes(path,
                      "[a]\r\nk=first\r\n[b]\r\nk=other\r\nnokey\r\n[a]\r\nk=second\r\nm=2\r\n");
    // The section [a] occurs twice; the k of the first one counts, not "second".
    EXPECT_EQ(settings.read_setting("A", "K", ""), "first");    // letter case ignored
    EXPECT_EQ(settings.read_setting("a", "m", "none"), "none"); // first section only
    // A line without an equals sign is not a key, not even one with an empty value.
    EXPECT_EQ(settings.read_setting("b", "nokey", "none"), "none");
    EXPECT_EQ(settings.read_setting("c", "k", "def  "), "def"); // default without trailing blanks
}

TEST_F(settings_test, empty_file_and_empty_value) {
    test::write_bytes(path, "");
    EXPECT_EQ(settings.read_setting("options", "dir", "def"), "def");
    // Writing an empty value keeps the key with nothing after the equals sign; it does not remove
    // the entry.
    settings.write_setting("options", "dir", "");
    EXPECT_EQ(test::read_bytes(path), "[options]\r\ndir=\r\n");
    EXPECT_EQ(settings.read_setting("options", "dir", "def"), ""); // stored empty, not missing
}

TEST_F(settings_test, values_are_cut_at2047_characters) {
    const std::string long_value(3000, 'v');
    settings.write_setting("options", "dir", long_value);
    // The cut shows in what a read returns, and the next line expects the same limit for a
    // default.
    EXPECT_EQ(settings.read_setting("options", "dir", ""), long_value.substr(0, 2047));
    EXPECT_EQ(settings.read_setting("options", "none", long_value), long_value.substr(0, 2047));
}

TEST_F(settings_test, nul_bytes_and_lone_crs_lose_nothing_on_write) {
    // The lone \r after [image] counts as a line end and is written back as \r\n. The s suffix is
    // needed, as the literal would otherwise stop at the \0 before "junk".
    const std::string original = "[image]\rwidth=1\r\n\0junk\r\n[options]\r\ndir=/a/\r\n"s;
    test::write_bytes(path, original);
    // The section lies behind the NUL byte, so reading must not stop there.
    EXPECT_EQ(settings.read_setting("options", "dir", ""), "/a/");
    settings.write_number_setting("image", "width", 2);
    EXPECT_EQ(test::read_bytes(path), "[image]\r\nwidth=2\r\n\0junk\r\n[options]\r\ndir=/a/\r\n"s);
}

TEST_F(settings_test, failed_writes_leave_the_file_as_it_was) {
    const std::string original = "[options]\r\ndir=/a/\r\n";
    test::write_bytes(path, original);

    // A line break would split the entry and plant a line of its own.
    expect_settings_error([&] { settings.write_setting("options", "dir", "/b/\r\n[image]"); });
    // A line break in the key is refused just like one in the value, and so is the NUL byte in the
    // next call.
    expect_settings_error([&] { settings.write_setting("options", "d\nir", "x"); });
    expect_settings_error([&] { settings.write_setting("options", "dir", "a\0b"s); });
    EXPECT_EQ(test::read_bytes(path), original);

    // This replaces all the permissions, leaving the file read-only for its owner.
    std::filesystem::permissions(native_path(path), std::filesystem::perms::owner_read);
    expect_settings_error([&] { settings.write_number_setting("image", "width", 1); });
    EXPECT_EQ(test::read_bytes(path), original);
}

TEST_F(settings_test, unwritable_places_give_the_settings_error) {
    // the path is a folder
    std::filesystem::create_directory(native_path(path));
    expect_settings_error([&] { settings.write_setting("options", "dir", "/a/"); });
    EXPECT_EQ(settings.read_setting("options", "dir", "def"), "def");

    // the folder is missing
    settings_file elsewhere(dir.file("missing/config.ini"));
    // The path is passed along because the message must name this object's file, not the
    // fixture's.
    expect_settings_error([&] { elsewhere.write_setting("options", "dir", "/a/"); },
                          elsewhere.path());
}

#ifndef _WIN32
// A write that took an unreadable file for an empty one would replace it with nothing but the
// width entry, and the stored dir would be lost.
TEST_F(settings_test, an_unreadable_file_is_not_replaced_by_the_one_key) {
    const std::string original = "[options]\r\ndir=/a/\r\n";
    test::write_bytes(path, original);
    ::chmod(path.c_str(), 0200); // writable, not readable
    ::chmod(dir.path().c_str(), 0777);
    test::hand_over(path);
    // The callback reports by number: 0 is the expected settings error, 1 a read that did not give
    // the default, 2 an error of another kind, and 3 a write that raised none.
    const int result = test::as_other_user([&] {
        if (settings.read_setting("options", "dir", "def") != "def")
            return 1;
        try {
            settings.write_number_setting("image", "width", 1);
        } catch (const error& e) {
            return e.kind() == error_kind::settings ? 0 : 2;
        }
        return 3;
    });
    EXPECT_EQ(result, 0);
    ::chmod(path.c_str(), 0600);
    // The mode set just above makes the file readable again for this comparison.
    EXPECT_EQ(test::read_bytes(path), original);
}
#endif

} // namespace
} // namespace korvana::test

#include "store/codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace korvana::test {
namespace {

using namespace std::string_literals;

TEST(codec, every_byte_survives_the_round_trip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(all)), all);
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(one)), one) << b;
    }
}

TEST(codec, code_page_characters) {
    const struct {
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {"\xE4\xF6\xFC\xDF\xC4\xD6\xDC",
         "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84\xC3\x96\xC3\x9C"},
        {"\x80", "\xE2\x82\xAC"}, // euro sign
        {"\x9F", "\xC5\xB8"},     // Y with diaeresis
        {"\x84", "\xE2\x80\x9E"}, // low double quote
        {"\x81", "\xC2\x81"},     // undefined byte: the C1 control of its value
        {"|'\\<>", "|'\\<>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp1252_to_utf8(c.bytes), c.utf8) << c.bytes;
        EXPECT_EQ(utf8_to_cp1252(c.utf8), c.bytes) << c.bytes;
    }
}

// Only the references the codec itself writes are shown as characters, so
// whatever is shown comes back as the same bytes.
TEST(codec, the_display_form_shows_written_references_as_characters) {
    const struct {
        const char* bytes;
        const char* shown;
    } cases[] = {
        {"Kerze &#10003;", "Kerze \xE2\x9C\x93"},
        {"&#128512;&#937;", "\xF0\x9F\x98\x80\xCE\xA9"},
        {"\x80 &#8381;", "\xE2\x82\xAC \xE2\x82\xBD"},
        {"&#169;", "&#169;"},         // in the code page: typed as the character
        {"&#128;", "&#128;"},         // a control character
        {"&#010003;", "&#010003;"},   // leading zero
        {"&#x2713;", "&#x2713;"},     // hexadecimal
        {"&#55296;", "&#55296;"},     // surrogate
        {"&#1114112;", "&#1114112;"}, // above U+10FFFF
        {"&#10003", "&#10003"},       // no semicolon
        {"&#;&#", "&#;&#"},
        {"&amp; &#10003;;", "&amp; \xE2\x9C\x93;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp1252_to_display(c.bytes), c.shown) << c.bytes;
        EXPECT_EQ(utf8_to_cp1252(cp1252_to_display(c.bytes)), c.bytes) << c.bytes;
    }
}

TEST(codec, characters_outside_the_code_page_become_references) {
    const struct {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"\xCE\xA9", "&#937;"},                                        // Greek Omega
        {"Preis \xE2\x82\xAC 5 \xE2\x82\xBD", "Preis \x80 5 &#8381;"}, // euro in, rouble out
        {"\xF0\x9F\x98\x80!", "&#128512;!"},                           // outside the BMP
        {"\xC2\x80", "&#128;"}, // U+0080 has no byte: 0x80 is the euro sign
        {"\xFF", "&#65533;"},   // invalid bytes
        {"a\xE2\x82"
         "b",
         "a&#65533;b"},               // cut sequence, next character kept
        {"\xC0\xAF", "&#65533;"},     // overlong form
        {"\xED\xA0\x80", "&#65533;"}, // surrogate
        {"\xE2\x82", "&#65533;"},     // cut at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_to_cp1252(c.utf8), c.bytes) << c.utf8;
}

TEST(codec, tells_utf8_with_multi_byte_sequences) {
    const struct {
        std::string bytes;
        bool multibyte_utf8;
    } cases[] = {
        {"V\xC3\xB6lker 12,95 \xE2\x82\xAC", true},
        {"\xEF\xBF\xBD", true},     // U+FFFD written out
        {"\xF0\x9F\x98\x80", true}, // beyond the basic plane
        {"plain ASCII", false},     // nothing to convert
        {"", false},
        {"V\xF6lker 12,95 \x80", false}, // code-page bytes
        {"\xC3\xB6 and \xF6", false},    // mixed: not UTF-8
        {"\xC0\xAF", false},             // overlong
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xE2\x82", false},             // cut short
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_multibyte_utf8(c.bytes), c.multibyte_utf8) << c.bytes;
}

TEST(codec, text_becomes_a_path_in_utf8) {
    EXPECT_EQ(text_to_path("M\xF6"
                           "bel \x80.jpg"),
              "M\xC3\xB6"
              "bel \xE2\x82\xAC.jpg");
}

// The wide form of the Windows file functions: every character outside the
// code page too, surrogate pairs for those beyond the first plane.
TEST(codec, utf8_and_utf16_convert_both_ways) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"C:\\Users\\\xC5\x9E"
         "ahin\\Markt \xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         u"C:\\Users\\\u015Eahin\\Markt \u0141\u00F3d\u017A"},
        {"\xC5\x99 \xE2\x80\x93 \xE2\x82\xAC", u"\u0159 \u2013 \u20AC"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8) << c.utf8;
    }
    EXPECT_EQ(utf8_to_utf16("a\xE4"), u"a\uFFFD"); // code-page bytes are no UTF-8
    for (const std::u16string& lone : {u"\xD800"s, u"a\xDC00"s, u"\xD83Dx"s})
        EXPECT_EQ(utf16_to_utf8(lone), std::nullopt);
}

TEST(codec, utf16_becomes_utf8_and_broken_utf16_nothing) {
    using namespace std::string_literals;
    const struct {
        std::string le; // little-endian units; the big-endian case swaps each pair
        std::optional<std::string> utf8;
    } cases[] = {
        {"A\0\xE4\0\xAC\x20"s, "A\xC3\xA4\xE2\x82\xAC"}, // one, two and three bytes
        {"\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},       // a surrogate pair
        {"", ""},
        {"A\0B"s, std::nullopt},     // an odd number of bytes
        {"\x3D\xD8"s, std::nullopt}, // a high surrogate at the end
        {"\x3D\xD8"
         "A\0"s,
         std::nullopt},              // a high surrogate alone
        {"\x00\xDE"s, std::nullopt}, // a low surrogate alone
    };
    for (const auto& c : cases) {
        std::string be = c.le;
        for (std::size_t i = 0; i + 1 < be.size(); i += 2)
            std::swap(be[i], be[i + 1]);
        EXPECT_EQ(utf16_to_utf8(c.le, false), c.utf8) << testing::PrintToString(c.le);
        EXPECT_EQ(utf16_to_utf8(be, true), c.utf8) << testing::PrintToString(c.le);
    }
}

} // namespace
} // namespace korvana::test

/*
 * Trims, compares and case-folds single-byte text and converts whole numbers both ways.
 * try_parse_integer picks the base from the prefix and hands the digits to parse_hex or
 * parse_decimal, which give nothing for bad input; the two forms of parse_integer turn that into
 * an error or a fallback.
 */
#include "store/text_rules.h"

#include "store/error.h"

#include <algorithm>

namespace korvana {

// The result points into the caller's text and is valid only as long as that is.
std::string_view trim_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool texts_equal(std::string_view a, std::string_view b) {
    return a == b;
}

std::string fold_case(std::string_view text) {
    std::string folded(text);
    fold_case_in_place(folded);
    return folded;
}

void fold_case_in_place(std::string& text) {
    for (char& c : text) {
        // char may be signed, and then bytes from 0x80 up would be negative and miss the ranges
        // below.
        const auto byte = static_cast<unsigned char>(c);
        // 0xC4 becomes 0xE4, for example. 0xD7 is left out because it is the multiplication sign,
        // and the range stops before 0xDF, the sharp s, which is already lower case.
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
            c = static_cast<char>(byte + 0x20);
        else if (byte == 0x8A || byte == 0x8C || byte == 0x8E)
            c = static_cast<char>(byte + 0x10);
        else if (byte == 0x9F)
            c = static_cast<char>(0xFF);
    }
}

void remove_empty_lines(line_list& lines) {
    lines.erase_if([](std::string_view line) { return line.empty(); });
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> parse_hex(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int v = hex_value(c);
        if (v < 0)
            return std::nullopt;
        // Leading zeros do not count, so "$0000000001" is 1. The limit is checked before the
        // shift, so no digit is pushed out of the 32 bits.
        if (significant > 0 || v != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(v);
    }
    // The bits are taken as a signed number: "$FFFFFFFF" gives -1.
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> parse_decimal(std::string_view digits, bool negative) {
    if (digits.empty())
        return std::nullopt;
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // The limit is one above the largest positive value, to let "-2147483648" through; the
        // same digits without the minus fail further down. Checking after each digit also keeps
        // value from overflowing on long input.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<std::int32_t> try_parse_integer(std::string_view text) {
    // Only blanks are skipped, not tabs. A trailing blank reaches the digit loops and makes the
    // text invalid.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(first);
    switch (text[0]) {
    case '-':
        // After a sign only decimal digits are accepted, so "-$5" is invalid.
        return parse_decimal(text.substr(1), true);
    case '+':
        return parse_decimal(text.substr(1), false);
    case '$':
    case 'x':
    case 'X':
        return parse_hex(text.substr(1));
    default:
        break;
    }
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parse_hex(text.substr(2));
    return parse_decimal(text, false);
}

std::int32_t parse_integer(std::string_view text) {
    if (auto value = try_parse_integer(text))
        return *value;
    throw number_error(text);
}

std::int32_t parse_integer(std::string_view text, std::int32_t fallback) {
    return try_parse_integer(text).value_or(fallback);
}

std::string format_integer(std::int64_t number) {
    return std::to_string(number);
}

} // namespace korvana

/*
 * Turns price texts into whole cents and back, at two levels of strictness. parse_price accepts
 * just the forms listed in price_forms and reports which one it met, while read_written_price
 * takes looser typing and keeps the text around the amount, so that rewrite_price can put a new
 * amount in its place. Both answer with an empty optional instead of guessing, and both limit the
 * euro digits before converting them, so the step to cents stays within 64 bits. format_price does
 * the writing for either route.
 */
#include "catalogue/price_forms.h"

#include "store/codec.h"
#include "store/text_rules.h"

#include <cstdlib>

namespace korvana {
namespace {

// Enough for any price and far from the limit of the cents.
constexpr std::size_t most_euro_digits = 13;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool all_digits(std::string_view text) {
    for (char c : text)
        if (!is_digit(c))
            return false;
    return true;
}

// The euros of an amount before its comma: digits without a leading zero
// (a single 0 allowed), either plain or grouped by points in threes.
std::optional<std::int64_t> parse_euros(std::string_view text, bool& grouped) {
    std::string digits;
    grouped = text.find('.') != std::string_view::npos;
    if (grouped) {
        const std::size_t first = text.find('.');
        if (first == 0 || first > 3)
            return std::nullopt;
        // Steps from point to point, four characters at a time. In "1.299" the point at index 1
        // has four characters left counting itself, and the next stop is the end; "1.29" fails
        // with three left, "1.2999" because index 5 holds no point.
        for (std::size_t at = first; at < text.size(); at += 4)
            if (text[at] != '.' || text.size() - at < 4)
                return std::nullopt;
        for (char c : text)
            if (c != '.')
                digits += c;
    } else {
        digits = std::string(text);
    }
    if (digits.empty() || digits.size() > most_euro_digits || !all_digits(digits) ||
        (digits.size() > 1 && digits[0] == '0'))
        return std::nullopt;
    // Up to three digits look the same grouped or not, so "12,90" is called grouped and matches
    // the shop's form; "1299,00" stays ungrouped.
    if (!grouped)
        grouped = digits.size() <= 3; // nothing tells: the shop's form
    return std::strtoll(digits.c_str(), nullptr, 10);
}

std::string grouped_digits(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A point goes wherever a multiple of three digits is still to come: for "1299" before
        // index 1, giving "1.299". The test for i > 0 keeps "299" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += '.';
        out += digits[i];
    }
    return out;
}

struct amount {
    std::int64_t cents;
    bool grouped;
};

// The euro digits of `whole` grouped by `mark` in threes after a first
// group of one to three digits.
std::optional<std::string> digits_grouped_by(std::string_view whole, char mark) {
    std::string digits;
    std::size_t group = 0;
    bool first = true;
    for (char c : whole) {
        if (c == mark) {
            // The first group may have one to three digits, later ones exactly three: "12.34.567"
            // fails at its second point, where the group has two.
            if (group == 0 || group > 3 || (!first && group != 3))
                return std::nullopt;
            first = false;
            group = 0;
        } else if (is_digit(c)) {
            digits += c;
            ++group;
        } else {
            return std::nullopt;
        }
    }
    // The last group has no mark behind it, so it is checked here. If `first` is still true, no
    // mark was met at all.
    if (first || group != 3)
        return std::nullopt;
    return digits;
}

// An amount of digits, points and commas as `read_written_price` reads it.
std::optional<amount> parse_amount(std::string_view text) {
    // A digit at both ends rules out ",50" and "12,", so at least one digit follows the last mark
    // below.
    if (text.empty() || !is_digit(text.front()) || !is_digit(text.back()))
        return std::nullopt;
    std::string_view whole = text, fraction;
    char group = 0;
    const std::size_t last = text.find_last_of(".,");
    if (last != std::string_view::npos) {
        const char mark = text[last];
        const char other_mark = mark == ',' ? '.' : ',';
        const std::size_t tail = text.size() - last - 1;
        const bool single = text.find(mark) == last;
        const bool other = text.find(other_mark) != std::string_view::npos;
        // The last mark decides. With one or two digits behind it and no second one of its kind it
        // is the decimal mark, and the other mark can then only group: "1.299,50" gives whole
        // "1.299", fraction "50" and group '.'.
        if (tail <= 2 && single) {
            whole = text.substr(0, last);
            fraction = text.substr(last + 1);
            if (other)
                group = other_mark;
        } else if (tail == 3 && !other && (mark == '.' || !single)) {
            // There are no decimals here, so `whole` stays the entire text: "1.299" becomes 1299
            // euros and "1,299,000" becomes 1299000.
            group = mark;
        } else {
            return std::nullopt;
        }
    }
    const std::optional<std::string> digits =
        group ? digits_grouped_by(whole, group) : std::optional(std::string(whole));
    if (!digits || digits->empty() || digits->size() > most_written_euro_digits ||
        !all_digits(*digits) || (digits->size() > 1 && (*digits)[0] == '0'))
        return std::nullopt;
    std::int64_t cents = std::strtoll(digits->c_str(), nullptr, 10) * 100;
    // A lone decimal digit counts tens of cents: "12,5" gives 1200 + 50 = 1250, "12,05" gives 1200
    // + 0 + 5 = 1205.
    if (!fraction.empty())
        cents += (fraction[0] - '0') * 10 + (fraction.size() == 2 ? fraction[1] - '0' : 0);
    // Keeps whether the thousands were grouped but not by which mark, so "1,299.50" is written
    // back with a point and a decimal comma.
    return amount{cents, group != 0 || digits->size() <= 3};
}

// Blanks only, or one currency sign with blanks around it.
bool blank_or_sign(std::string_view text, bool& sign) {
    text = trim_blanks(text);
    if (text.empty())
        return true;
    for (std::string_view currency : currency_signs)
        if (text == currency)
            return sign = true;
    return false;
}

} // namespace

std::optional<written_price> read_written_price(std::string_view text) {
    const std::size_t start = text.find_first_of("0123456789");
    if (start == std::string_view::npos)
        return std::nullopt;
    // The amount is the first unbroken run of digits, points and commas. A minus sign therefore
    // lands in `before` and a second amount in `after`, where blank_or_sign refuses them.
    const std::size_t end = text.find_first_not_of("0123456789.,", start);
    const std::string_view before = text.substr(0, start);
    const std::string_view after = end == std::string_view::npos ? "" : text.substr(end);
    bool sign_before = false, sign_after = false;
    if (!blank_or_sign(before, sign_before) || !blank_or_sign(after, sign_after) ||
        (sign_before && sign_after))
        return std::nullopt;
    const std::optional<amount> read = parse_amount(text.substr(start, end - start));
    if (!read)
        return std::nullopt;
    return written_price{read->cents, read->grouped, std::string(before), std::string(after)};
}

std::string rewrite_price(const written_price& form, std::int64_t cents) {
    // The form's ending is left empty because `after` already holds the typed blanks and sign; the
    // shop's ending would add a second euro sign.
    return form.before + format_price(cents, price_form{form.grouped, ""}) + form.after;
}

std::optional<price> parse_price(std::string_view text) {
    text = trim_blanks(text);
    std::string_view after;
    // Removes only the exact ending of blank and sign. "12,90€" without the blank keeps its sign
    // and then fails the test for two digits behind the comma.
    if (text.ends_with(shop_price_form.after)) {
        after = shop_price_form.after;
        text.remove_suffix(after.size());
    }
    const std::size_t comma = text.rfind(',');
    if (comma == std::string_view::npos || text.size() - comma != 3 ||
        !all_digits(text.substr(comma + 1)))
        return std::nullopt;
    bool grouped = false;
    const std::optional<std::int64_t> euros = parse_euros(text.substr(0, comma), grouped);
    if (!euros)
        return std::nullopt;
    const std::int64_t cents =
        *euros * 100 + (text[comma + 1] - '0') * 10 + (text[comma + 2] - '0');
    for (const price_form& form : price_forms)
        if (form.grouped == grouped && form.after == after)
            return price{cents, form};
    return std::nullopt;
}

std::string format_price(std::int64_t cents, price_form form) {
    const bool negative = cents < 0;
    // Negates after the cast to unsigned, which is defined even for the smallest 64-bit value. For
    // -1250 the amount is 1250, split into "12" and 50 and written "-12,50" plus the ending.
    const std::uint64_t amount =
        negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    const std::string euros = std::to_string(amount / 100);
    const std::uint64_t rest = amount % 100;
    return (negative ? "-" : "") + (form.grouped ? grouped_digits(euros) : euros) + "," +
           static_cast<char>('0' + rest / 10) + static_cast<char>('0' + rest % 10) +
           std::string(form.after);
}

std::string unusual_price_question(std::string_view price_text) {
    return "Der Preis »" + cp1252_to_utf8(price_text) +
           "« sieht nicht wie ein Preis aus (z. B. 12,50 €). Trotzdem übernehmen?";
}

} // namespace korvana

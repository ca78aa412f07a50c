/*
 * Keeps running counts of product numbers, used category keys and category lines, from which the
 * number of faulty products follows without a new search. product_fault_counts::reset sizes three
 * key_counts tables and counts everything once; later additions and removals go through
 * count_product and count_category, which adjust missing_ and shared_ by the difference. Each
 * key_counts puts plain numbers of a dense range in an array and the rest in hash_counts. What is
 * removed must have been added with the same text, or the totals drift.
 */
#include "catalogue/fault_counts.h"

#include "catalogue/record_checks.h"
#include "store/in_parts.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace korvana {
namespace {

std::uint64_t hash_of(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

// Spreads the bits, so that the slot's index may take the low ones.
std::uint64_t mixed(std::uint64_t key) {
    // Multiplication carries bits only upwards, so the shifts bring the high bits down to where
    // the index is taken.
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

} // namespace

// The size stays a power of two, which the mask in slot_of relies on, and at least twice the keys:
// 20 keys give 64 slots. A table already that large is left as it is.
void hash_counts::reserve(std::size_t keys) {
    std::size_t size = 16;
    while (size < keys * 2)
        size *= 2;
    if (size <= slots_.size())
        return;
    std::vector<slot> old = std::move(slots_);
    slots_.assign(size, slot{});
    used_ = 0;
    // Keys whose count fell back to 0 are dropped here, the one place where their slots become
    // free again.
    for (const slot& s : old)
        if (s.used && s.count != 0)
            add(s.key, s.count);
}

void hash_counts::clear() {
    slots_.clear();
    used_ = 0;
}

// Gives the key's slot or the free slot where it would go. It needs a table that is not empty and
// has a free slot, or the probing would not end; add sees to that by filling at most half.
std::size_t hash_counts::slot_of(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = mixed(key) & mask;
    while (slots_[i].used && slots_[i].key != key)
        i = (i + 1) & mask;
    return i;
}

void hash_counts::grow() {
    // reserve takes keys and doubles them into slots, so passing the present slot count doubles
    // the table; an empty one starts with 16.
    reserve(slots_.empty() ? 8 : slots_.size());
}

int hash_counts::add(std::uint64_t key, int by) {
    // Must come before the slot is looked up, since growing moves the slots. With 16 slots, eight
    // keys fit, and the next add grows the table even if its key is already there.
    if ((used_ + 1) * 2 > slots_.size())
        grow();
    slot& s = slots_[slot_of(key)];
    if (!s.used) {
        s.used = true;
        s.key = key;
        ++used_;
    }
    const int before = s.count;
    s.count += by;
    return before;
}

int hash_counts::count(std::uint64_t key) const {
    if (slots_.empty())
        return 0;
    // A key never counted ends at a free slot, whose count is 0.
    return slots_[slot_of(key)].count;
}

std::uint32_t plain_number(std::string_view key) {
    // Each value has just one accepted spelling ("7", not "07"), so the number can stand for its
    // text. Nine digits reach 999999999 at most, which fits 32 bits and cannot equal not_plain.
    if (key.empty() || key.size() > 9 || (key[0] == '0' && key.size() > 1))
        return not_plain;
    std::uint32_t value = 0;
    for (const char c : key) {
        if (c < '0' || c > '9')
            return not_plain;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

namespace {

// A plain number's hash is the number itself, marked, so that it meets
// neither another number nor a text.
constexpr std::uint64_t number_mark = std::uint64_t{1} << 63;

// Numbers have the top bit set and texts have it cleared, so the two kinds cannot collide. Two
// different texts still can, and would then share a count.
std::uint64_t key_hash(std::uint32_t number, std::string_view key) {
    return number != not_plain ? number | number_mark : hash_of(key) & ~number_mark;
}

// The plain numbers from the least to the greatest of `numbers`, and room for
// a quarter more above, when that range is dense enough for a direct table;
// an empty range otherwise.
std::pair<std::uint32_t, std::uint32_t> direct_range(const std::vector<std::uint32_t>& numbers) {
    std::uint32_t least = not_plain, greatest = 0;
    std::size_t plain = 0;
    for (const std::uint32_t number : numbers)
        if (number != not_plain) {
            least = std::min(least, number);
            greatest = std::max(greatest, number);
            ++plain;
        }
    // 1000 plain numbers may span up to 8096: from 1 to 8000 they get a table, with room up to
    // 8000 + 250 + 1024 = 9274. Without a plain number, least and greatest hold only their
    // starting values, so that case is caught first.
    if (plain == 0 || greatest - least > 4 * plain + 4096)
        return {1, 0};
    const std::uint64_t last = std::uint64_t{greatest} + plain / 4 + 1024;
    // The cap keeps not_plain itself outside the table.
    return {least, static_cast<std::uint32_t>(std::min<std::uint64_t>(last, not_plain - 1))};
}

// plain_number of each key, in parts at once for many keys.
template <class keys_type, class key_of>
std::vector<std::uint32_t> plain_numbers(const keys_type& keys, key_of key) {
    std::vector<std::uint32_t> numbers(keys.size());
    const std::size_t parts = parts_for(keys.size(), 25'000);
    in_parts(parts, [&](std::size_t part) {
        // Neighbouring parts share their boundary, so no key is left out or done twice: 10 keys in
        // 3 parts split at 3 and 6. Each part writes only its own elements and needs no lock, but
        // `key` may run in several threads and must only read.
        const std::size_t end = keys.size() * (part + 1) / parts;
        for (std::size_t i = keys.size() * part / parts; i < end; ++i)
            numbers[i] = plain_number(key(keys[i]));
    });
    return numbers;
}

// Sizes the hash in advance. It is only an estimate, as plain numbers outside the direct range
// land there too; the hash then grows.
std::size_t not_plain_in(const std::vector<std::uint32_t>& numbers) {
    return static_cast<std::size_t>(std::count(numbers.begin(), numbers.end(), not_plain));
}

} // namespace

void key_counts::reset(std::uint32_t first, std::uint32_t last, std::size_t other_keys) {
    first_ = first;
    direct_.assign(first <= last ? std::size_t{last} - first + 1 : 0, 0);
    others_.clear();
    others_.reserve(other_keys);
}

int key_counts::add(std::uint32_t number, std::string_view key, int by) {
    // direct subtracts unsigned, so a number below first_ wraps to a huge value and one comparison
    // rejects both sides of the range.
    if (direct(number)) {
        int& count = direct_[number - first_];
        const int before = count;
        count += by;
        return before;
    }
    return others_.add(key_hash(number, key), by);
}

int key_counts::count(std::uint32_t number, std::string_view key) const {
    return direct(number) ? direct_[number - first_] : others_.count(key_hash(number, key));
}

void product_fault_counts::reset(const line_list& products, const list_lines& categories) {
    *this = {};
    const std::vector<std::string_view>& records = products.lines();
    const auto numbers =
        plain_numbers(records, [](std::string_view record) { return product_number_of(record); });
    const auto cats =
        plain_numbers(records, [](std::string_view record) { return product_category_of(record); });
    // The keys are reached by index, so a list of indices gives plain_numbers something to run
    // over.
    std::vector<int> category_lines(static_cast<std::size_t>(categories.count()));
    std::iota(category_lines.begin(), category_lines.end(), 0);
    const auto keys =
        plain_numbers(category_lines, [&categories](int i) { return categories.key(i); });
    const auto [first, last] = direct_range(numbers);
    numbers_.reset(first, last, not_plain_in(numbers));
    const auto [first_cat, last_cat] = direct_range(cats);
    used_cats_.reset(first_cat, last_cat, not_plain_in(cats));
    const auto [first_key, last_key] = direct_range(keys);
    categories_.reset(first_key, last_key, not_plain_in(keys));
    // All three tables must be set up before this, because count_category reads used_cats_ and
    // count_product reads categories_. No product is counted yet, so missing_ stays 0 in this
    // loop.
    for (int i = 0; i < categories.count(); ++i)
        count_category(keys[static_cast<std::size_t>(i)], categories.key(i), 1);
    for (std::size_t i = 0; i < records.size(); ++i)
        count_product(records[i], numbers[i], cats[i], 1);
}

void product_fault_counts::count_product(std::string_view record, int by) {
    count_product(record, plain_number(product_number_of(record)),
                  plain_number(product_category_of(record)), by);
}

// A number differing from a plain one only in blanks is counted as it.
void product_fault_counts::count_product(std::string_view record, std::uint32_t number,
                                         std::uint32_t cat, int by) {
    products_ += by;
    std::string key;
    // Only texts that are not plain need the costlier comparison key. If that key turns out plain,
    // the product joins the others with that number.
    if (number == not_plain) {
        key = product_number_key(product_number_of(record));
        number = plain_number(key);
    }
    // Going from 1 to 2 holders adds 2 to shared_, since the first one becomes faulty as well;
    // from 2 to 3 adds 1, and from 2 back to 1 takes 2 away.
    const int before = numbers_.add(number, key, by);
    const int after = before + by;
    // The products sharing a number: all of them while two or more do.
    shared_ += (after >= 2 ? after : 0) - (before >= 2 ? before : 0);
    const std::string_view cat_text = cat == not_plain ? product_category_of(record) : "";
    used_cats_.add(cat, cat_text, by);
    // Looks at the category lines as they are now. Adding and removing still balance, because
    // count_category has moved missing_ for any category that came or went in between.
    if (categories_.count(cat, cat_text) == 0)
        missing_ += by;
}

void product_fault_counts::count_category(std::uint32_t number, std::string_view key, int by) {
    const int before = categories_.add(number, key, by);
    const int after = before + by;
    // Only the first line of a key to appear or the last to go matters; a second line with the
    // same key changes nothing. If 3 products use the key, losing its last line adds 3 to
    // missing_, and its return takes them off again.
    if ((before == 0) != (after == 0))
        missing_ += (after == 0 ? 1 : -1) * used_cats_.count(number, key);
}

// A number equal to another with letter case ignored has the same key.
bool product_fault_counts::may_have_number(std::string_view number) const {
    return numbers_.count(product_number_key(number)) > 0;
}

faulty_product product_fault_counts::fault_of(std::string_view record) const {
    const std::string key = product_number_key(product_number_of(record));
    // The record is taken to be among those counted, so it accounts for one itself and a count of
    // 2 means another product has the number.
    return {-1, categories_.count(product_category_of(record)) == 0, numbers_.count(key) >= 2};
}

std::future<product_fault_counts> count_faults_ahead(line_list products, list_lines categories) {
    // The lists move into the task and live as long as it does. A future from std::async waits in
    // its destructor for a running task, so dropping it early can block; a deferred task does not
    // run until the result is asked for.
    return std::async(std::launch::async | std::launch::deferred,
                      [products = std::move(products), categories = std::move(categories)] {
                          product_fault_counts counts;
                          counts.reset(products, categories);
                          return counts;
                      });
}

} // namespace korvana

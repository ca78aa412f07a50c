#include "catalogue/fault_counts.h"

#include "catalogue/record_checks.h"

#include <functional>

namespace korvana {
namespace {

std::uint64_t hash_of(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

// Spreads the bits, so that the slot's index may take the low ones.
std::uint64_t mixed(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

} // namespace

void hash_counts::reserve(std::size_t keys) {
    std::size_t size = 16;
    while (size < keys * 2)
        size *= 2;
    if (size <= slots_.size())
        return;
    std::vector<slot> old = std::move(slots_);
    slots_.assign(size, slot{});
    used_ = 0;
    for (const slot& s : old)
        if (s.used && s.count != 0)
            add(s.key, s.count);
}

void hash_counts::clear() {
    slots_.clear();
    used_ = 0;
}

std::size_t hash_counts::slot_of(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = mixed(key) & mask;
    while (slots_[i].used && slots_[i].key != key)
        i = (i + 1) & mask;
    return i;
}

void hash_counts::grow() {
    reserve(slots_.empty() ? 8 : slots_.size());
}

int hash_counts::add(std::uint64_t key, int by) {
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
    return slots_[slot_of(key)].count;
}

void product_fault_counts::reset(const line_list& products, const list_lines& categories) {
    *this = {};
    numbers_.reserve(static_cast<std::size_t>(products.count()));
    categories_.reserve(static_cast<std::size_t>(categories.count()));
    for (int i = 0; i < categories.count(); ++i)
        add_category(categories.key(i));
    for (const std::string_view record : products.lines())
        add_product(record);
}

void product_fault_counts::count_product(std::string_view record, int by) {
    products_ += by;
    const std::string_view number = product_number_of(record);
    const std::string key = product_number_key(number);
    const int before = numbers_.add(hash_of(key), by);
    const int after = before + by;
    // The products sharing a number: all of them while two or more do.
    shared_ += (after >= 2 ? after : 0) - (before >= 2 ? before : 0);
    const std::uint64_t cat = hash_of(product_category_of(record));
    used_cats_.add(cat, by);
    if (categories_.count(cat) == 0)
        missing_ += by;
}

void product_fault_counts::count_category(std::string_view key, int by) {
    const std::uint64_t hash = hash_of(key);
    const int before = categories_.add(hash, by);
    const int after = before + by;
    if ((before == 0) != (after == 0))
        missing_ += (after == 0 ? 1 : -1) * used_cats_.count(hash);
}

// A number equal to another with letter case ignored has the same key.
bool product_fault_counts::may_have_number(std::string_view number) const {
    return numbers_.count(hash_of(product_number_key(number))) > 0;
}

faulty_product product_fault_counts::fault_of(std::string_view record) const {
    const std::string key = product_number_key(product_number_of(record));
    return {-1, categories_.count(hash_of(product_category_of(record))) == 0,
            numbers_.count(hash_of(key)) >= 2};
}

} // namespace korvana

#pragma once
// The faults of the products kept as counts, so that a change of a few
// entries renews them in the time of those entries: how many products have
// each product number (compared as the dialogs compare them), how many use
// each category key, and how many category lines have each key. Keys that
// are plain numbers in the range the last reset found are counted in a
// direct table, other keys by a 64-bit hash of their text; the question
// before a save finds the faults exactly (find_faulty_products).

#include "catalogue/list_lines.h"
#include "catalogue/references.h"
#include "store/line_list.h"

#include <cstdint>
#include <future>
#include <string_view>
#include <vector>

namespace korvana {

// A count per 64-bit key: open addressing, a count of 0 is kept as a free
// slot's stand-in, so nothing is ever removed.
class hash_counts {
public:
    void reserve(std::size_t keys);
    void clear();
    // Changes the key's count by `by`; gives the count before.
    int add(std::uint64_t key, int by);
    int count(std::uint64_t key) const;
    // Whether no key was ever counted since the last clear.
    bool empty() const { return used_ == 0; }

private:
    std::size_t slot_of(std::uint64_t key) const;
    void grow();

    struct slot {
        std::uint64_t key = 0;
        int count = 0;
        bool used = false;
    };
    std::vector<slot> slots_;
    std::size_t used_ = 0;
};

// The value of a key written as a plain number (digits only, no leading
// zero, at most nine), or not_plain.
inline constexpr std::uint32_t not_plain = 0xFFFFFFFF;
std::uint32_t plain_number(std::string_view key);

// A count per key text: plain numbers from `first` to `last` in a direct
// table, every other key in hash_counts.
class key_counts {
public:
    // Counts nothing; an empty range (first > last) leaves every key to the
    // hash.
    void reset(std::uint32_t first, std::uint32_t last, std::size_t other_keys);
    // Changes the key's count by `by`; gives the count before. `number` is
    // plain_number(key); the key's text is read only when it is not_plain.
    int add(std::uint32_t number, std::string_view key, int by);
    int add(std::string_view key, int by) { return add(plain_number(key), key, by); }
    int count(std::uint32_t number, std::string_view key) const;
    int count(std::string_view key) const { return count(plain_number(key), key); }
    // Whether every key counted lies in the direct table, where no two keys
    // share a count.
    bool exact() const { return others_.empty(); }

private:
    bool direct(std::uint32_t number) const { return number - first_ < direct_.size(); }

    std::vector<int> direct_;
    std::uint32_t first_ = 0;
    hash_counts others_;
};

class product_fault_counts {
public:
    // Counts every product and category line anew.
    void reset(const line_list& products, const list_lines& categories);

    void add_product(std::string_view record) { count_product(record, 1); }
    void remove_product(std::string_view record) { count_product(record, -1); }
    // A category line's key (the text before its first space).
    void add_category(std::string_view key) { count_category(plain_number(key), key, 1); }
    void remove_category(std::string_view key) { count_category(plain_number(key), key, -1); }

    // The faults of a product with this record line (its index left -1).
    faulty_product fault_of(std::string_view record) const;
    // Whether any product counted is faulty.
    bool any() const { return missing_ > 0 || shared_ > 0; }
    // Whether the counts are exact: no key counted by its hash. Then any()
    // is false exactly when find_faulty_products finds nothing.
    bool exact() const { return numbers_.exact() && used_cats_.exact() && categories_.exact(); }
    // False when certainly no product counted has the number, letter case
    // ignored as picture files' names do (a product number a picture file
    // can have); true when one may.
    bool may_have_number(std::string_view number) const;
    long long products() const { return products_; }

private:
    void count_product(std::string_view record, int by);
    // The same with the plain numbers of its number and its cat field known.
    void count_product(std::string_view record, std::uint32_t number, std::uint32_t cat, int by);
    void count_category(std::uint32_t number, std::string_view key, int by);

    key_counts numbers_;    // product number key -> products
    key_counts used_cats_;  // cat field -> products
    key_counts categories_; // category key -> category lines
    long long missing_ = 0; // products whose key no category line has
    long long shared_ = 0;  // products whose number another one has too
    long long products_ = 0;
};

// product_fault_counts::reset over the lists, begun in a thread of its own
// (in the caller's at get() when no thread can be started).
std::future<product_fault_counts> count_faults_ahead(line_list products, list_lines categories);

} // namespace korvana

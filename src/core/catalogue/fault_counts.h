#pragma once
// The faults of the products kept as counts, so that a change of a few
// entries renews them in the time of those entries: how many products have
// each product number (compared as the dialogs compare them), how many use
// each category key, and how many category lines have each key. Keys are
// counted by a 64-bit hash of their text; the question before a save finds
// the faults exactly (find_faulty_products).

#include "catalogue/list_lines.h"
#include "catalogue/references.h"
#include "store/line_list.h"

#include <cstdint>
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

class product_fault_counts {
public:
    // Counts every product and category line anew.
    void reset(const line_list& products, const list_lines& categories);

    void add_product(std::string_view record) { count_product(record, 1); }
    void remove_product(std::string_view record) { count_product(record, -1); }
    // A category line's key (the text before its first space).
    void add_category(std::string_view key) { count_category(key, 1); }
    void remove_category(std::string_view key) { count_category(key, -1); }

    // The faults of a product with this record line (its index left -1).
    faulty_product fault_of(std::string_view record) const;
    // Whether any product counted is faulty.
    bool any() const { return missing_ > 0 || shared_ > 0; }
    // False when certainly no product counted has the number, letter case
    // ignored as picture files' names do (a product number a picture file
    // can have); true when one may.
    bool may_have_number(std::string_view number) const;
    long long products() const { return products_; }

private:
    void count_product(std::string_view record, int by);
    void count_category(std::string_view key, int by);

    hash_counts numbers_;    // product number key -> products
    hash_counts used_cats_;  // cat field -> products
    hash_counts categories_; // category key -> category lines
    long long missing_ = 0;  // products whose key no category line has
    long long shared_ = 0;   // products whose number another one has too
    long long products_ = 0;
};

} // namespace korvana

#pragma once
// How products refer to categories: a product uses a category when its `cat`
// field equals the category key of the category's list line, exactly. Which
// products are faulty (no category has their key, or another product has
// their number), and the questions the windows ask about them (UTF-8 texts).

#include "catalogue/list_lines.h"
#include "catalogue/records.h"
#include "store/line_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvana {

// The `cat` field of a product record line, viewed in place ("" while the
// line has no place for it).
std::string_view product_category_of(std::string_view record);

// The products whose `cat` is `key`.
int count_category_users(const line_list& products, std::string_view key);

// How many products would be in no category once the category at `index` of
// the list lines is gone: those that use its key, unless another line has
// the same key.
int products_only_in(const list_lines& category_list_lines, int index, const line_list& products);

// Gives every product whose `cat` is `old_key` the key `new_key`; the other
// fields of their record lines stay exactly as they are. Returns how many.
int move_category_users(line_list& products, std::string_view old_key, std::string_view new_key);

struct faulty_product {
    int index; // in the product list
    bool missing_category;
    bool duplicate_number; // compared as the dialogs compare product numbers
    friend bool operator==(const faulty_product&, const faulty_product&) = default;
};

// The faulty products, in list order.
std::vector<faulty_product> find_faulty_products(const line_list& products,
                                                 const list_lines& category_list_lines);

// Why the product is faulty, one sentence per fault, joined by `between`.
std::string fault_text(const product_record& product, const faulty_product& fault,
                       std::string_view between);

// The question before saving faulty products: up to ten of them, one a line.
std::string faulty_products_question(const line_list& products,
                                     const std::vector<faulty_product>& faults);

// The question before deleting a category that `users` products use.
std::string category_delete_question(const category_record& category, int users);
// The question before a used category gets a new number.
std::string category_renumber_question(std::string_view old_number, std::string_view new_number,
                                       int users);

} // namespace korvana

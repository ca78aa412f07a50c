#pragma once
// The save of the Products tab with its pictures, and the bookkeeping of the
// pictures that wait for it.

#include "pictures/picture_changes.h"
#include "store/line_list.h"

#include <string>
#include <string_view>

namespace korvana {

// Whether any record's number names the same picture file as `number`
// (letter case ignored).
bool has_product_number(const line_list& records, std::string_view number);

// Keeps the picture to publish under its number, unless the number's picture
// file holds exactly these bytes and stays: then nothing waits for it.
void keep_for_publishing(picture_changes& changes, const std::string& data_dir,
                         waiting_picture picture);

// After a product with `number` left the list or took another number: unless
// another record still has the number, its picture goes with the next save.
void release_picture(picture_changes& changes, const line_list& records, std::string_view number);

// One save: the waiting pictures of numbers that products have, then
// products.js into the data folder, then products.dat into the program
// folder; the stored pictures of withdrawn numbers are removed. Everything
// replaced or removed goes into the save's backup set, and a failure leaves
// every file as it was. The changes stay as they are; the caller clears them
// once this returns.
void publish_products(const line_list& records, const picture_changes& changes,
                      const std::string& data_dir, const std::string& program_dir);

} // namespace korvana

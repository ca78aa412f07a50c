/*
 * Decides which waiting pictures belong to the product list and saves list and pictures in one
 * batch. While the list is edited, keep_for_publishing and release_picture only note the intended
 * changes in the shared picture_changes; publish_products later turns these notes into writes and
 * removals. Numbers are matched against the records with letter case folded.
 */
#include "catalogue/product_publishing.h"

#include "catalogue/records.h"
#include "pictures/picture_file.h"
#include "shop/script_files.h"
#include "store/error.h"
#include "store/files.h"
#include "store/save_batch.h"
#include "store/text_rules.h"

#include <algorithm>
#include <set>

namespace korvana {
namespace {

// A line without a '|' counts as a number as a whole.
std::string_view number_of(std::string_view record_line) {
    return record_line.substr(0, record_line.find('|'));
}

// A file that cannot be read counts as holding other bytes.
bool holds_bytes(const std::string& path, const std::string& bytes) {
    try {
        return file_exists(path) && read_file(path) == bytes;
    } catch (const error&) {
        return false;
    }
}

std::set<std::string> folded_numbers(const line_list& records) {
    std::set<std::string> numbers;
    for (const std::string_view line : records.lines())
        numbers.insert(fold_case(number_of(line)));
    return numbers;
}

} // namespace

bool has_product_number(const line_list& records, std::string_view number) {
    const std::string wanted = fold_case(number);
    return std::any_of(records.lines().begin(), records.lines().end(), [&](std::string_view l) {
        // The length is compared first, so only numbers of the wanted length are folded.
        const std::string_view n = number_of(l);
        return n.size() == wanted.size() && fold_case(n) == wanted;
    });
}

void keep_for_publishing(picture_changes& changes, const std::string& data_dir,
                         waiting_picture picture) {
    if (holds_bytes(picture_file_path(data_dir, picture.number), picture.bytes))
        changes.forget(picture.number);
    else
        changes.put(std::move(picture));
}

// Must run after the record list has changed: while the old record is still in it, its number is
// found and nothing is withdrawn.
void release_picture(picture_changes& changes, const line_list& records, std::string_view number) {
    if (!has_product_number(records, number))
        changes.withdraw(number);
}

void publish_products(const line_list& records, const picture_changes& changes,
                      const std::string& data_dir, const std::string& program_dir) {
    save_batch batch(places_of_shop(data_dir, program_dir), std::string(product_script.save_name));
    if (!changes.pictures().empty()) {
        const std::set<std::string> numbers = folded_numbers(records);
        // A picture whose number no record has is skipped but stays in `changes`.
        for (const waiting_picture& p : changes.pictures())
            if (numbers.contains(fold_case(p.number)))
                batch.write(picture_file_path(data_dir, p.number), p.bytes);
    }
    add_record_list(batch, product_script, data_dir, program_dir, records);
    for (const std::string& number : changes.withdrawals()) {
        // A withdrawn number need not have a stored picture, hence the test before the removal.
        const std::string path = picture_file_path(data_dir, number);
        if (names_picture_file(number) && file_exists(path))
            batch.remove(path);
    }
    batch.publish();
}

} // namespace korvana

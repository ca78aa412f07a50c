/*
 * Loads the whole script file into one line list, which read_array_script then reduces in place to
 * the records; an error in either step and an empty list both end as nullopt.
 */
#include "shop/shop_records.h"

#include "store/error.h"

namespace korvana {

std::optional<line_list> read_shop_records(const std::string& data_dir,
                                           const array_script& script) {
    if (data_dir.empty())
        return std::nullopt;
    const std::string path = data_dir + std::string(script.script_file);
    line_list records;
    try {
        records.load_lines(path);
        read_array_script(records, script.header, path);
    } catch (const error&) {
        return std::nullopt;
    }
    if (records.count() == 0)
        return std::nullopt;
    return records;
}

} // namespace korvana

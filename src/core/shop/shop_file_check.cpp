/*
 * Tests shop files in two ways: byte for byte against what a save would write from the working
 * copy, and, if that fails, by reading the file back and comparing its records or text.
 * compare_shop_with_working_copies goes from cheap to costly: the remembered stamp, then the
 * remembered state, and only then the content. The file name alone selects how a file is built and
 * read, array scripts being looked up before the page table. The remembered states are loaded from
 * the program folder, changed in memory and saved back there.
 */
#include "shop/shop_file_check.h"

#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "store/backup_sets.h"
#include "store/codec.h"
#include "store/error.h"
#include "store/files.h"
#include "store/line_list.h"
#include "store/memo_text.h"
#include "store/shop_file_states.h"

#include <algorithm>

namespace korvana {
namespace {

// The working copy's lines; none when it cannot be read.
std::vector<std::string> working_lines(const std::string& path) {
    try {
        return split_lines(read_file(path));
    } catch (const error&) {
        return {};
    }
}

// Trims as extract_page_body does, so that both sides of the comparison have the same form: "",
// "a", "", "b", "" becomes "a", "", "b". Empty lines inside the text stay.
std::vector<std::string> without_empty_ends(std::vector<std::string> lines) {
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    // After the loop above the list is either empty or ends in a non-empty line, so a list of
    // nothing but empty lines erases an empty range here.
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return !line.empty(); });
    lines.erase(lines.begin(), first);
    return lines;
}

std::vector<std::string> strings_of(const line_list& lines) {
    return {lines.lines().begin(), lines.lines().end()};
}

// The bytes the save would write from the working copy, and the working copy
// as the shop file reads back.
struct expected_content {
    std::string bytes;
    // The same shape as the result of read_back(): the records of a list, one single string for
    // the welcome text, or the trimmed body lines of a page.
    std::vector<std::string> read_back;
};

// Null for a name outside the table, "products.js" for example. The callers dereference the
// result, so they must rule out the array scripts first.
const text_page* page_of_file(std::string_view file_name) {
    for (const text_page& page : text_page_table)
        if (page.shop_file == file_name)
            return &page;
    return nullptr;
}

// "data/products.js" gives "products.js"; a name without a slash comes back whole. The view points
// into the argument, which must outlive it.
std::string_view file_name_of(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == name.npos ? name : name.substr(slash + 1);
}

const array_script* script_of_file(std::string_view file_name) {
    for (const array_script* script : {&category_script, &product_script})
        if (script->script_file == file_name)
            return script;
    return nullptr;
}

expected_content expected_of(std::string_view file_name, const std::string& program_dir) {
    if (const array_script* script = script_of_file(file_name)) {
        std::vector<std::string> records =
            working_lines(program_dir + std::string(script->working_copy));
        // Empty lines are no records: a working copy of "a", "", "b" is compared as "a", "b", in
        // the bytes as well as in the read-back form.
        std::erase_if(records, [](const std::string& line) { return line.empty(); });
        const line_list list(records);
        // Braces evaluate from left to right, so the bytes are finished before the records are
        // moved out.
        return {join_lines(array_script_lines(script->header, list)), std::move(records)};
    }
    const text_page& page = *page_of_file(file_name);
    std::vector<std::string> lines = working_lines(program_dir + std::string(page.working_copy));
    if (page.text == shop_text::welcome) {
        const std::string text = join_memo_lines(lines);
        // The memo lines become one string, hence a list with exactly one element, even when the
        // working copy is empty.
        return {join_lines(welcome_script_lines(text)), {text}};
    }
    // Only the read-back form is trimmed; the bytes keep empty lines at the ends, because the save
    // writes the memo lines as they are.
    return {join_lines(text_page_lines(page, lines)), without_empty_ends(lines)};
}

// `path` only names the file in errors. A shape error thrown here reaches holds_working_copy(),
// which counts the file as different.
std::vector<std::string> read_back(std::string_view file_name, const std::string& bytes,
                                   const std::string& path) {
    line_list lines = line_list::of_bytes(bytes);
    if (const array_script* script = script_of_file(file_name))
        read_array_script(lines, script->header, path);
    else if (page_of_file(file_name)->text == shop_text::welcome)
        read_welcome_script(lines, path);
    else
        extract_page_body(lines, path);
    return strings_of(lines);
}

} // namespace

// Folder and file name are joined without a separator, so both folders must already end in one.
std::string shop_file_path(shop_text text, const std::string& data_dir) {
    const text_page& page = text_page_of(text);
    return (text == shop_text::welcome ? data_dir : shop_root(data_dir)) +
           std::string(page.shop_file);
}

std::string shop_file_path(const array_script& script, const std::string& data_dir) {
    return data_dir + std::string(script.script_file);
}

std::vector<written_shop_file> shop_files_of(const std::string& data_dir,
                                             const std::string& program_dir) {
    const backup_places places = places_of_shop(data_dir, program_dir);
    std::vector<written_shop_file> files;
    const auto add = [&](std::string path) {
        // The name must be derived before the next line moves the path away.
        std::string name = name_in_backup(places, path);
        files.push_back({std::move(path), std::move(name)});
    };
    for (const text_page& page : text_page_table)
        add(shop_file_path(page.text, data_dir));
    for (const array_script* script : {&category_script, &product_script})
        add(shop_file_path(*script, data_dir));
    return files;
}

bool holds_working_copy(const written_shop_file& file, const std::string& program_dir) {
    if (!file_exists(file.path))
        return true;
    const std::string_view file_name = file_name_of(file.name);
    const expected_content expected = expected_of(file_name, program_dir);
    try {
        const std::string bytes = read_file(file.path);
        // Reading back runs only when the bytes differ. A page whose head was edited but whose
        // body is unchanged therefore still matches.
        return bytes == expected.bytes ||
               read_back(file_name, bytes, file.path) == expected.read_back;
    } catch (const error&) {
        return false;
    }
}

std::vector<written_shop_file> compare_shop_with_working_copies(const std::string& data_dir,
                                                                const std::string& program_dir) {
    shop_file_states states = shop_file_states::load(program_dir);
    bool remembered = false;
    std::vector<written_shop_file> differing;
    for (const written_shop_file& file : shop_files_of(data_dir, program_dir)) {
        // Spares reading the file at all when its stamp is the remembered one.
        if (states.stamp_unchanged(file.path))
            continue; // as the program left it
        // The stamp is taken before the state: if the file changes in between, the older stamp is
        // stored with the newer state, and the next comparison looks at the file again instead of
        // skipping it.
        const std::optional<file_stamp> stamp = stamp_of(file.path);
        const std::optional<file_state> now = state_of_file(file.path);
        const std::optional<file_state> known = states.find(file.path);
        if (!now)
            continue; // missing
        // `now` holds a value here, so a file without a remembered state cannot compare equal.
        if (known == now) {
            // As the program left it, only touched: the new stamp saves the
            // next reading.
            if (stamp) {
                states.remember(file.path, *now, stamp);
                remembered = true;
            }
            continue;
        }
        // A known file that changed but still matches its working copy takes neither branch: it is
        // not reported, and its remembered state stays as it was.
        if (!holds_working_copy(file, program_dir)) {
            differing.push_back(file);
        } else if (!known) {
            states.remember(file.path, *now, stamp);
            remembered = true;
        }
    }
    // Saved once for all files, and only if something was added. A failed save just means that the
    // next comparison has to examine these files again.
    if (remembered) {
        try {
            states.save(program_dir);
        } catch (const error&) {
        }
    }
    return differing;
}

void remember_as_read(const std::string& program_dir, const std::string& path) {
    // Stamp before state, for the same reason as in compare_shop_with_working_copies().
    const std::optional<file_stamp> stamp = stamp_of(path);
    const std::optional<file_state> now = state_of_file(path);
    if (!now)
        return;
    shop_file_states states = shop_file_states::load(program_dir);
    states.remember(path, *now, stamp);
    try {
        states.save(program_dir);
    } catch (const error&) {
    }
}

std::optional<std::string> outside_change_question(const std::string& data_dir,
                                                   const std::string& program_dir,
                                                   const std::string& path) {
    // The states are loaded afresh for each question, so what an earlier call stored is taken into
    // account.
    if (!changed_since_known(shop_file_states::load(program_dir), path))
        return std::nullopt;
    return "Die Datei " + name_in_backup(places_of_shop(data_dir, program_dir), path) +
           " wurde außerhalb der Verwaltung geändert. Trotzdem überschreiben?";
}

} // namespace korvana

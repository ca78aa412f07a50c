/*
 * Reads backup sets and puts their files back, either as a new save through save_batch
 * (restore_backup_set) or by writing directly and then deleting the set (roll_back_backup_set).
 * Both pass the set through checked_steps first, which checks each entry and reads the copies into
 * memory, so a bad entry ends the run before any target is touched. The entries come from the
 * set's list or, when that cannot be read, from the files found in its folder.
 */
#include "store/backup_restore.h"

#include "store/error.h"
#include "store/files.h"
#include "store/line_list.h"
#include "store/save_batch.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace korvana {
namespace {

std::string set_folder(const std::string& program_dir, const std::string& folder_name) {
    return backup_root(program_dir) + folder_name + native_separator;
}

// "ersetzt data/products.js" gives the change `replaced` and the name "data/products.js". The
// words include their space, and a line with nothing after it, such as "neu ", gives no entry, so
// a name is never empty.
std::optional<backup_entry> parse_entry(std::string_view line) {
    static constexpr std::pair<std::string_view, backup_change> words[] = {
        {"ersetzt ", backup_change::replaced},
        {"entfernt ", backup_change::removed},
        {"neu ", backup_change::created},
    };
    for (const auto& [word, change] : words)
        if (line.starts_with(word) && line.size() > word.size())
            return backup_entry{change, std::string(line.substr(word.size()))};
    return std::nullopt;
}

// The plain files below `folder`, "/"-separated; the list itself left out.
// Links are neither followed nor listed, so a loop cannot hold it up.
void collect_files(const std::string& folder, std::vector<backup_entry>& entries) {
    // Without the list the kind of change is unknown. Each file found counts as replaced, since
    // its bytes are there to be put back; files that the save had newly created leave no trace
    // here.
    for (const std::string& name : files_below(folder, [](std::string_view) { return false; }))
        if (name != backup_list_name)
            entries.push_back({backup_change::replaced, name});
}

// Besides the empty part, "." and "..", this refuses the backslash and the colon, which Windows
// paths use as separator and after a drive letter, so that a part cannot lead to another folder.
bool is_safe_part(std::string_view part) {
    return !part.empty() && part != "." && part != ".." && part.find('\\') == part.npos &&
           part.find(':') == part.npos;
}

// Every folder and the file of a relative "/"-separated name are proper names.
bool is_safe_name(std::string_view name) {
    // "data/products.js" is checked as "data", then "products.js". "data/../x" fails at "..", "/x"
    // at its empty first part and "data/" at its empty last one. For the last part `slash` is npos
    // and substr takes the whole rest.
    while (true) {
        const std::size_t slash = name.find('/');
        if (!is_safe_part(name.substr(0, slash)))
            return false;
        if (slash == name.npos)
            return true;
        name.remove_prefix(slash + 1);
    }
}

// This and the following messages say that nothing was restored, which is true only as long as
// they are thrown before the first write.
error unsafe_name_error(std::string_view name) {
    return format_error("Die Sicherung nennt die Datei \"" + std::string(name) +
                        "\" außerhalb des Shops und des Programmordners. Es wurde nichts "
                        "wiederhergestellt.");
}

error unsaved_name_error(std::string_view name) {
    return format_error("Die Sicherung nennt die Datei \"" + std::string(name) +
                        "\", die das Programm nicht speichert. Es wurde nichts "
                        "wiederhergestellt.");
}

error twice_listed_error(std::string_view name) {
    return format_error("Die Sicherung nennt die Datei \"" + std::string(name) +
                        "\" zweimal verschieden. Es wurde nichts wiederhergestellt.");
}

error not_plain_error(const std::string& path) {
    return format_error("Die Datei " + path +
                        " der Sicherung ist keine gewöhnliche Datei (etwa eine Verknüpfung). Es "
                        "wurde nichts wiederhergestellt.");
}

error unreadable_file_error(const std::string& path) {
    return error(
        error_kind::file_open,
        "Die Datei " + path +
            " der Sicherung kann nicht gelesen werden. Es wurde nichts wiederhergestellt.");
}

} // namespace

std::string backup_set_date(std::string_view folder_name) {
    if (!is_backup_set_name(folder_name))
        return std::string(folder_name);
    const auto part = [&](std::size_t at, std::size_t size) {
        return std::string(folder_name.substr(at, size));
    };
    return part(8, 2) + "." + part(5, 2) + "." + part(0, 4) + " " + part(11, 2) + ":" +
           part(14, 2) + ":" + part(17, 2);
}

backup_set read_backup_set(const std::string& program_dir, const std::string& folder_name) {
    const std::string folder = set_folder(program_dir, folder_name);
    // Starts as unlisted, so the early returns below need not set the state.
    backup_set set{folder_name, {}, false, set_state::unlisted, {}};
    std::vector<std::string> lines;
    const std::string list = folder + std::string(backup_list_name);
    // Anything but a plain folder gives a set without entries, and its content is not looked at.
    if (!is_plain_folder(backup_root(program_dir) + folder_name))
        return set;
    try {
        // Thrown only to reach the handler below: a list that is no plain file is treated like an
        // unreadable one.
        if (!is_plain_file(list))
            throw file_open_error(list);
        const std::string bytes = read_file(list);
        lines = split_lines(bytes);
        set.state = backup_list_state(bytes);
    } catch (const error&) {
        collect_files(folder, set.entries);
        return set;
    }
    set.listed = true;
    // The first line is the kind, so the entries start at index 1. An empty list still counts as
    // listed, with an empty kind.
    if (!lines.empty())
        set.kind = lines.front();
    // Lines that parse_entry() does not recognise are skipped without an error.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (std::optional<backup_entry> entry = parse_entry(lines[i]))
            set.entries.push_back(std::move(*entry));
    return set;
}

std::vector<backup_set> read_backup_sets(const std::string& program_dir) {
    std::vector<backup_set> sets;
    const std::vector<std::string> names = backup_set_names(program_dir);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        backup_set set = read_backup_set(program_dir, *name);
        // Unlisted sets and those of unfinished saves are left out.
        if (set.listed && set.state == set_state::finished)
            sets.push_back(std::move(set));
    }
    return sets;
}

// A name below the program part goes to the program folder without that prefix; any other name,
// such as "data/products.js", goes below the shop root. The name is checked before either path is
// built.
std::string restore_target(const backup_places& places, std::string_view name) {
    if (!is_safe_name(name))
        throw unsafe_name_error(name);
    const std::string program_prefix = std::string(program_part_name) + "/";
    if (name.starts_with(program_prefix))
        return places.program_dir +
               with_native_separators(std::string(name.substr(program_prefix.size())));
    // With an empty root the result would be a relative path, resolved against the current folder.
    if (places.shop_root.empty())
        throw unsafe_name_error(name);
    return places.shop_root + with_native_separators(std::string(name));
}

namespace {

// What a restore or a roll-back does to one file.
struct restore_step {
    std::string target;
    bool remove = false;
    // Stays empty when `remove` is set.
    std::string bytes;
};

// The set's entries, checked and read; nothing is written.
std::vector<restore_step> checked_steps(const backup_places& places, const backup_set& set,
                                        const saved_name_rule& saved) {
    const std::string folder = set_folder(places.program_dir, set.folder_name);
    std::vector<restore_step> steps;
    // Points into set.entries, which does not change during the loop.
    std::vector<const backup_entry*> taken;
    for (const backup_entry& entry : set.entries) {
        const std::string target = restore_target(places, entry.name);
        if (!saved(entry.name))
            throw unsaved_name_error(entry.name);
        const auto same = std::find_if(taken.begin(), taken.end(), [&](const backup_entry* e) {
            return e->name == entry.name;
        });
        // Two equal entries give one step. The same name with different changes, "neu" and
        // "ersetzt" for example, is refused, because it would be unclear whether to delete the
        // file or write it.
        if (same != taken.end()) {
            if ((*same)->change != entry.change)
                throw twice_listed_error(entry.name);
            continue;
        }
        taken.push_back(&entry);
        // The file did not exist before the save, so undoing the save means deleting it, and there
        // is no copy to read.
        if (entry.change == backup_change::created) {
            steps.push_back({target, true, {}});
            continue;
        }
        const std::string copy = folder + with_native_separators(entry.name);
        // The kind is checked before reading, so that a link in the set is refused rather than
        // followed.
        switch (backup_copy_kind(places.program_dir, set.folder_name, entry.name)) {
        case plain_file::plain:
            break;
        case plain_file::missing:
            throw unreadable_file_error(copy);
        case plain_file::other:
            throw not_plain_error(copy);
        }
        try {
            // The content is kept in memory until all entries have passed; an unreadable last copy
            // thus cannot leave the earlier files already replaced.
            steps.push_back({target, false, read_file(copy)});
        } catch (const error&) {
            throw unreadable_file_error(copy);
        }
    }
    return steps;
}

} // namespace

std::string restore_backup_set(const backup_places& places, const std::string& folder_name,
                               const saved_name_rule& saved, std::time_t when) {
    const backup_set set = read_backup_set(places.program_dir, folder_name);
    save_batch batch(places, std::string(restore_kind));
    // The batch receives nothing until checked_steps() has returned the full list, so a refused
    // set never gets as far as publish().
    for (restore_step& step : checked_steps(places, set, saved)) {
        if (step.remove)
            batch.remove(step.target);
        else
            batch.write(step.target, std::move(step.bytes));
    }
    return batch.publish(when);
}

void roll_back_backup_set(const backup_places& places, const std::string& folder_name,
                          const saved_name_rule& saved) {
    const backup_set set = read_backup_set(places.program_dir, folder_name);
    // Writes straight to the targets, without a batch and thus without a new backup set.
    for (const restore_step& step : checked_steps(places, set, saved)) {
        if (step.remove)
            remove_file(step.target);
        else
            save_file(step.target, step.bytes);
    }
    // Must come last: if a step throws, the set is still there and the roll-back can be tried
    // again.
    remove_backup_set(places.program_dir, folder_name);
}

} // namespace korvana

/*
 * Names, orders, measures and removes backup sets, working from folder names and list files rather
 * than from any index kept in memory. A set counts as finished, begun or unlisted by its list
 * alone, so a removal takes the list away first and the folder only afterwards. Pruning may run in
 * a detached thread tracked by one process-wide object. The functions that list set names wait for
 * that thread, while the helpers ending in _now do not, because the pruning itself calls them.
 */
#include "store/backup_sets.h"

#include "store/files.h"
#include "store/line_list.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace korvana {
namespace {

// Each "d" stands for one digit, any other character for itself. Its length, 19, is also where a
// counter such as "_2" begins.
constexpr std::string_view stamp_form = "dddd-dd-dd_dd-dd-dd";

// std::isdigit is undefined for negative values other than EOF, and a plain char above 0x7F may be
// negative, hence the cast.
bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// "2026-12-23_21-30-05_2" sorts after "..._05" and before "..._05_10".
bool older(const std::string& a, const std::string& b) {
    // The fields are padded with zeros and run from year to second, so comparing them as text
    // compares them by time.
    const std::string_view stamp_a = std::string_view(a).substr(0, stamp_form.size());
    const std::string_view stamp_b = std::string_view(b).substr(0, stamp_form.size());
    if (stamp_a != stamp_b)
        return stamp_a < stamp_b;
    // A name without a counter counts as 1 and so comes before "_2". std::stoul throws on text
    // without digits, so both names must have passed is_backup_set_name.
    const auto counter = [](const std::string& name) {
        return name.size() > stamp_form.size() ? std::stoul(name.substr(stamp_form.size() + 1))
                                               : 1UL;
    };
    return counter(a) < counter(b);
}

// The folder must end with its separator: "/a/shop" without one would also match "/a/shop2/x". An
// empty folder matches nothing, and neither does the folder's own path.
bool begins_with_folder(std::string_view path, std::string_view folder) {
    return !folder.empty() && path.size() > folder.size() && path.starts_with(folder);
}

// The rest of a path with "/" between folders and no doubled separators.
std::string slashed(std::string_view rest) {
    std::string name;
    for (char c : rest) {
        const bool separator = is_separator(c);
        // A separator is written only after a name character, so "a//b" gives "a/b" and a leading
        // "/a" gives "a".
        if (!separator)
            name += c;
        else if (!name.empty() && name.back() != '/')
            name += '/';
    }
    return name;
}

} // namespace

backup_places places_of_shop(const std::string& data_dir, const std::string& program_dir) {
    return {program_dir, parent_folder(data_dir)};
}

std::string backup_root(const std::string& program_dir) {
    return program_dir + std::string(backup_folder_name) + native_separator;
}

plain_file backup_copy_kind(const std::string& program_dir, std::string_view set_name,
                            std::string_view name) {
    return plain_file_below(program_dir, std::string(backup_folder_name) + "/" +
                                             std::string(set_name) + "/" + std::string(name));
}

std::string backup_set_name(std::time_t when) {
    const std::tm* local = std::localtime(&when);
    // Stays all zeros when localtime gives null; the result is then an empty string, which
    // is_backup_set_name does not accept.
    char name[80] = {};
    if (local)
        std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d", local->tm_year + 1900,
                      local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min,
                      local->tm_sec);
    return name;
}

bool is_backup_set_name(std::string_view name) {
    if (name.size() < stamp_form.size())
        return false;
    for (std::size_t i = 0; i < stamp_form.size(); ++i)
        if (stamp_form[i] == 'd' ? !is_digit(name[i]) : name[i] != stamp_form[i])
            return false;
    // Nothing, or "_" with one to five digits. A lone "_" fails because all_digits refuses empty
    // text, and the limit keeps the number within the range of std::stoul in older.
    const std::string_view rest = name.substr(stamp_form.size());
    return rest.empty() || (rest.size() <= 6 && rest.front() == '_' && all_digits(rest.substr(1)));
}

namespace {

// The pruning after a save, in a thread of its own: the sets it drops lose
// their lists first, so that no one takes them for sets, then their folders
// go; whoever lists the sets waits for it first.
class pending_removals {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return !busy_; });
    }
    // A thread of its own, left to end by itself: a pruning cut short by the
    // program's end leaves sets listed, pruned by the next save, or sets
    // without a list, which the next start removes.
    void start(std::function<void()> prune) {
        // busy_ can stand for one pruning only, so an earlier one has to end first.
        wait();
        {
            const std::lock_guard lock(mutex_);
            // Set before the thread exists: a caller that lists the sets right after start would
            // otherwise find busy_ still false and not wait.
            busy_ = true;
        }
        try {
            // The job is captured by value, as the thread outlives this call.
            std::thread([this, prune] {
                prune();
                finish();
            }).detach();
        } catch (const std::system_error&) {
            // No thread could be created, so the caller prunes itself; finish must still run, or
            // every later wait would block for good.
            prune();
            finish();
        }
    }

private:
    void finish() {
        {
            // The change is made under the mutex, so that a waiter cannot miss it between testing
            // busy_ and going to sleep.
            const std::lock_guard lock(mutex_);
            busy_ = false;
        }
        done_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable done_;
    bool busy_ = false;
};

// Never destroyed, as a removal may still run at the program's end.
pending_removals& removals() {
    static pending_removals* const pending = new pending_removals;
    return *pending;
}

std::string set_folder(const std::string& program_dir, const std::string& name) {
    return backup_root(program_dir) + name + native_separator;
}

// Removes the set's list, which makes it no set to be restored.
bool unlist_set(const std::string& program_dir, const std::string& name) {
    try {
        remove_file(set_folder(program_dir, name) + std::string(backup_list_name));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The sets' names, oldest first, without waiting for a pruning.
std::vector<std::string> set_names_now(const std::string& program_dir) {
    std::vector<std::string> names = folders_in(backup_root(program_dir));
    // Folders of any other name are passed over, so pruning never touches them and older gets only
    // names it can parse.
    std::erase_if(names, [](const std::string& name) { return !is_backup_set_name(name); });
    std::sort(names.begin(), names.end(), older);
    return names;
}

// For use inside a pruning, where finished_backup_set_names would wait for the very thread it runs
// in and never return.
std::vector<std::string> finished_set_names_now(const std::string& program_dir) {
    std::vector<std::string> names = set_names_now(program_dir);
    std::erase_if(names, [&](const std::string& name) {
        return backup_set_state(program_dir, name) != set_state::finished;
    });
    return names;
}

// The sets prune_backup_sets drops, each unlisted; their folders are left.
std::vector<std::string> unlist_pruned_sets(const std::string& program_dir, std::size_t kept,
                                            std::uint64_t budget, std::size_t always_kept) {
    const std::vector<std::string> names = finished_set_names_now(program_dir);
    std::vector<std::string> dropped;
    const auto drop = [&](const std::string& name) {
        // A set whose list cannot be removed stays out of dropped, so its folder is kept and its
        // bytes still count towards the total.
        if (!unlist_set(program_dir, name))
            return false;
        dropped.push_back(name);
        return true;
    };
    std::size_t first = 0; // the oldest set left
    // With 32 finished sets and 30 kept, the two oldest go. The index moves on even when a drop
    // fails, so a stuck set does not hold up the loop.
    for (; first + kept < names.size(); ++first)
        drop(names[first]);
    std::uint64_t total = 0;
    // Begun and unlisted sets count towards the total too, though only finished ones are dropped
    // to reduce it.
    for (const std::string& name : set_names_now(program_dir))
        if (std::find(dropped.begin(), dropped.end(), name) == dropped.end())
            total += backup_set_size(program_dir, name);
    // Goes on from where the first loop stopped. With 5 finished sets and 3 always kept, at most
    // the two oldest can go, however large the rest are.
    for (; total > budget && first + always_kept < names.size(); ++first) {
        const std::uint64_t size = backup_set_size(program_dir, names[first]);
        // The size is measured a second time and may differ from the first; the minimum keeps the
        // unsigned total from wrapping below zero.
        if (drop(names[first]))
            total -= std::min(size, total);
    }
    return dropped;
}

// The sets dropped lose their lists first, then their folders go.
void prune_sets_now(const std::string& program_dir, std::size_t kept, std::uint64_t budget,
                    std::size_t always_kept) {
    // The call returns before the first folder is removed, so all the lists are gone by then and
    // an interruption leaves unlisted sets, not listed ones with files missing.
    for (const std::string& name : unlist_pruned_sets(program_dir, kept, budget, always_kept))
        remove_folder_tree(set_folder(program_dir, name));
}

} // namespace

std::vector<std::string> backup_set_names(const std::string& program_dir) {
    removals().wait();
    return set_names_now(program_dir);
}

std::string name_in_backup(const backup_places& places, const std::string& path) {
    // With the shop root "/w/" and the program folder "/w/prog/", the path "/w/prog/a.htm" lies in
    // both; the longer folder wins and the name is "Programm/a.htm".
    const bool in_program = begins_with_folder(path, places.program_dir);
    const bool in_shop = begins_with_folder(path, places.shop_root);
    // The deeper of the two folders when one lies inside the other.
    if (in_program && (!in_shop || places.program_dir.size() >= places.shop_root.size()))
        return std::string(program_part_name) + "/" +
               slashed(std::string_view(path).substr(places.program_dir.size()));
    if (in_shop)
        return slashed(std::string_view(path).substr(places.shop_root.size()));
    return slashed(path.substr(folder_of(path).size()));
}

set_state backup_list_state(std::string_view list) {
    const std::vector<std::string> lines = split_lines(list);
    // The first line is the save's kind, so a list of one line is never begun, whatever that line
    // says.
    if (lines.size() >= 2 && lines.back() == begun_mark)
        return set_state::begun;
    return set_state::finished;
}

set_state backup_set_state(const std::string& program_dir, const std::string& name) {
    const std::string list =
        backup_root(program_dir) + name + native_separator + std::string(backup_list_name);
    if (!file_exists(list))
        return set_state::unlisted;
    try {
        return backup_list_state(read_file(list));
    } catch (const std::exception&) {
        // A list that exists but cannot be read counts as no list, which also keeps the set out of
        // the finished ones.
        return set_state::unlisted;
    }
}

std::vector<std::string> finished_backup_set_names(const std::string& program_dir) {
    removals().wait();
    return finished_set_names_now(program_dir);
}

std::uint64_t backup_set_size(const std::string& program_dir, const std::string& name) {
    std::uint64_t bytes = 0;
    for (const stamped_file& file :
         stamped_files_below(backup_root(program_dir) + name + native_separator,
                             [](std::string_view) { return false; }))
        bytes += file.stamp.size;
    return bytes;
}

void prune_backup_sets(const std::string& program_dir, std::size_t kept, std::uint64_t budget,
                       std::size_t always_kept) {
    removals().wait();
    prune_sets_now(program_dir, kept, budget, always_kept);
}

void prune_backup_sets_aside(const std::string& program_dir) {
    // The folder is copied into the job, since the caller's string may be gone while the thread
    // still runs.
    removals().start([program_dir] {
        prune_sets_now(program_dir, kept_backup_sets, backup_sets_budget, always_kept_backup_sets);
    });
}

void remove_unlisted_sets(const std::string& program_dir) {
    const std::vector<std::string> finished = finished_backup_set_names(program_dir);
    // Without a finished set there is nothing to compare ages with, so nothing is removed.
    if (finished.empty())
        return;
    for (const std::string& name : backup_set_names(program_dir))
        if (older(name, finished.back()) &&
            backup_set_state(program_dir, name) == set_state::unlisted)
            remove_backup_set(program_dir, name);
}

bool remove_backup_set(const std::string& program_dir, const std::string& name) {
    return unlist_set(program_dir, name) && remove_folder_tree(set_folder(program_dir, name));
}

} // namespace korvana

#include "store/save_batch.h"

#include "store/error.h"
#include "store/files.h"
#include "store/reused_text.h"
#include "store/shop_file_states.h"

#include <cstdint>
#include <exception>
#include <future>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

namespace korvana {
namespace {

// A failed write names its file; the other errors already do.
staged_file stage(const std::string& path, const std::string& bytes) {
    try {
        return staged_file(path, bytes);
    } catch (const error& e) {
        if (e.kind() != error_kind::write)
            throw;
        throw error(error_kind::write, std::string(e.what()) + "\rDie Datei " + path +
                                           " konnte nicht geschrieben werden. Es wurde nichts "
                                           "gespeichert.");
    }
}

// The files staged by one lane, and where it stopped with which error.
struct staged_lane {
    std::vector<staged_file> files;
    std::size_t failed_at = SIZE_MAX;
    std::exception_ptr error;
};

template <typename write_list> staged_lane stage_lane(const write_list& writes, std::size_t first) {
    staged_lane lane;
    for (std::size_t i = first; i < writes.size(); i += 2) {
        try {
            lane.files.push_back(stage(writes[i].path, writes[i].bytes));
        } catch (...) {
            lane.failed_at = i;
            lane.error = std::current_exception();
            break;
        }
    }
    return lane;
}

// Runs `job` in a thread of its own where one can be started, else when its
// result is asked for.
template <typename job_type> auto run_aside(job_type job) {
    try {
        return std::async(std::launch::async, job);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(job));
    }
}

// Stages every write in two lanes at once (every second one in a thread of
// its own), so that one file is written while the disk syncs the other; the
// files in their order, or the error of the first write that failed (the
// files staged go again).
template <typename write_list> std::vector<staged_file> stage_all(const write_list& writes) {
    const auto run_second = [&writes] { return stage_lane(writes, 1); };
    std::future<staged_lane> second =
        writes.size() > 1 ? run_aside(run_second) : std::async(std::launch::deferred, run_second);
    staged_lane lanes[2] = {stage_lane(writes, 0), second.get()};
    const staged_lane& failed = lanes[0].failed_at < lanes[1].failed_at ? lanes[0] : lanes[1];
    if (failed.error)
        std::rethrow_exception(failed.error);
    std::vector<staged_file> staged;
    staged.reserve(writes.size());
    for (std::size_t i = 0; i < writes.size(); ++i)
        staged.push_back(std::move(lanes[i % 2].files[i / 2]));
    return staged;
}

publish_step_hook& step_hook() {
    static publish_step_hook hook;
    return hook;
}

void before_step(const std::string& path) {
    if (const publish_step_hook& hook = step_hook())
        hook(path);
}

// The error of a step that failed after every file was put back.
error left_as_it_was(const error& e) {
    return error(e.kind(), std::string(e.what()) +
                               "\rDer Shop wurde so belassen, wie er war; es wurde nichts "
                               "gespeichert.");
}

// The error of a step that failed when not every file could be put back.
error not_put_back(const error& e, const std::vector<std::string>& failed, const std::string& set) {
    std::string text = std::string(e.what()) +
                       "\rDer Shop konnte nicht ganz zurückgesetzt werden. Nicht wie vorher: ";
    for (std::size_t i = 0; i < failed.size(); ++i)
        text += (i == 0 ? "" : ", ") + failed[i];
    text += ".";
    if (!set.empty())
        text += " Die alten Dateien liegen in der Sicherung " + set + ".";
    return error(e.kind(), text);
}

error backup_error(const std::string& path) {
    return error(error_kind::file_create,
                 "Die Sicherungskopie " + path +
                     " konnte nicht angelegt werden. Es wurde nichts gespeichert.");
}

// Keeps the file about to be replaced or removed in the set: a second name
// for the same bytes where the set and the file share a file system (the
// save then renames the new file over the old name, leaving the old bytes to
// the set alone), else a copy.
void keep_file(const std::string& path, const std::string& kept) {
    try {
        make_folders(folder_of(kept));
    } catch (const error&) {
        throw backup_error(kept);
    }
    if (link_file(path, kept))
        return;
    const std::string bytes = read_file(path);
    try {
        save_file(kept, bytes);
    } catch (const error&) {
        throw backup_error(kept);
    }
}

void put_list_in_place(staged_file& list) {
    try {
        list.commit();
    } catch (const error&) {
        throw backup_error(list.path());
    }
}

} // namespace

void set_publish_step_hook(publish_step_hook hook) {
    step_hook() = std::move(hook);
}

save_batch::save_batch(backup_places places, std::string kind)
    : places_(std::move(places)), kind_(std::move(kind)) {}

save_batch::~save_batch() {
    for (planned_write& w : writes_)
        keep_for_reuse(std::move(w.bytes));
}

void save_batch::write(std::string path, std::string bytes) {
    writes_.push_back({std::move(path), std::move(bytes)});
}

void save_batch::write_lines(std::string path, const line_list& lines) {
    write(std::move(path), join_lines(lines));
}

void save_batch::remove(std::string path) {
    removals_.push_back(std::move(path));
}

std::string save_batch::publish(std::time_t when) {
    // The states of the shop files to remember are hashed meanwhile, and the
    // files are written while the set keeps what they replace: nothing is
    // renamed before both are done, so the list marked "begonnen" is on the
    // disk before the first file changes.
    std::future<std::vector<file_state>> hashes = hash_shop_files();
    std::future<std::vector<staged_file>> writing =
        run_aside([this] { return stage_all(writes_); });
    kept_backup kept = keep_backup_beside(writing, when);
    std::vector<staged_file> staged = wait_for_writing(writing, kept);
    std::size_t committed = 0;
    std::size_t removed = 0;
    std::future<std::optional<staged_file>> states;
    try {
        put_in_place(staged, committed, removed);
        // The new states are written beside the mark; they are put in place
        // once the save is done.
        states = run_aside([this, &hashes] { return staged_shop_files(hashes.get()); });
        before_step(kept.set);
        put_list_in_place(*kept.finished);
    } catch (const error& e) {
        staged.clear(); // frees the space of the files not put in place
        const std::vector<std::string> failed = put_back(kept, committed, removed);
        if (!failed.empty())
            throw not_put_back(e, failed, kept.set);
        remove_backup_set(places_.program_dir, kept.name);
        throw left_as_it_was(e);
    }
    if (!kept.holds_files)
        remove_backup_set(places_.program_dir, kept.name);
    else
        prune_backup_sets_aside(places_.program_dir);
    put_states_in_place(states.get());
    return kept.holds_files ? kept.set : std::string();
}

// The backup set, kept while the files are being written. When it cannot be
// made, the writing is waited for and its files go again; a write that
// failed meanwhile gives its error first, as it would have before the set.
save_batch::kept_backup
save_batch::keep_backup_beside(std::future<std::vector<staged_file>>& writing,
                               std::time_t when) const {
    try {
        return keep_backup(when);
    } catch (const error&) {
        writing.get();
        throw;
    }
}

// The staged files once all are written; when a write failed, the set made
// meanwhile goes and the write's error is given.
std::vector<staged_file>
save_batch::wait_for_writing(std::future<std::vector<staged_file>>& writing,
                             const kept_backup& kept) const {
    try {
        return writing.get();
    } catch (const error&) {
        remove_backup_set(places_.program_dir, kept.name);
        throw;
    }
}

// Whether the program remembers the state of a file it writes: the shop's
// files, pictures aside.
bool save_batch::is_remembered(const std::string& path) const {
    if (places_.program_dir.empty())
        return false;
    const std::string name = name_in_backup(places_, path);
    return !name.starts_with(std::string(program_part_name) + "/") && !name.ends_with(".jpg");
}

// The states of the remembered files among the writes, in their order, in a
// thread of their own where one can be started.
std::future<std::vector<file_state>> save_batch::hash_shop_files() const {
    return run_aside([this] {
        std::vector<file_state> states;
        for (const planned_write& w : writes_)
            if (is_remembered(w.path))
                states.push_back(state_of_bytes(w.bytes));
        return states;
    });
}

// The shop's files as this save left them, pictures aside, each with its
// stamp now, staged as the new shop file states; nothing when the save
// changes none of them. The save is done once it is put in place, so a
// failure to store the states is not its failure: the next save of such a
// file then asks once too often, never once too few.
std::optional<staged_file>
save_batch::staged_shop_files(const std::vector<file_state>& written) const {
    if (places_.program_dir.empty())
        return std::nullopt;
    shop_file_states states = shop_file_states::load(places_.program_dir);
    bool changed = false;
    std::size_t next = 0;
    for (const planned_write& w : writes_)
        if (is_remembered(w.path)) {
            states.remember(w.path, written[next++], stamp_of(w.path));
            changed = true;
        }
    for (const std::string& path : removals_)
        if (is_remembered(path)) {
            states.forget(path);
            changed = true;
        }
    if (!changed)
        return std::nullopt;
    try {
        return states.staged(places_.program_dir);
    } catch (const error&) {
        return std::nullopt;
    }
}

// Its folder is not synced for it: a crash soon after may leave the states
// before this save, which asks once too often.
void save_batch::put_states_in_place(std::optional<staged_file> states) const {
    if (!states)
        return;
    try {
        states->put_in_place();
    } catch (const error&) {
    }
}

// Renames the staged files into place and removes the files to remove, in
// order, counting what is done; then syncs each of their folders once. A
// crash before may undo any of the renames and removals, which the roll-back
// of the set marked "begonnen" covers; the mark "fertig" follows the syncs.
void save_batch::put_in_place(std::vector<staged_file>& staged, std::size_t& committed,
                              std::size_t& removed) const {
    std::set<std::string> folders;
    for (staged_file& file : staged) {
        before_step(file.path());
        file.put_in_place();
        ++committed;
        folders.insert(folder_of(file.path()));
    }
    for (const std::string& path : removals_) {
        before_step(path);
        remove_file(path);
        ++removed;
        folders.insert(folder_of(path));
    }
    for (const std::string& folder : folders)
        sync_folder_of(folder);
}

// Undoes the first `committed` writes and `removed` removals, newest first:
// a replaced or removed file gets its bytes back from the set, a created one
// is removed. Gives the files that could not be put back.
std::vector<std::string> save_batch::put_back(const kept_backup& kept, std::size_t committed,
                                              std::size_t removed) const {
    std::vector<std::string> failed;
    const auto undo = [&](const std::string& path, bool existed) {
        try {
            if (existed)
                save_file(path, read_file(kept.set +
                                          with_native_separators(name_in_backup(places_, path))));
            else
                remove_file(path);
        } catch (const error&) {
            failed.push_back(path);
        }
    };
    for (std::size_t i = removed; i > 0; --i)
        if (kept.existed[writes_.size() + i - 1])
            undo(removals_[i - 1], true);
    for (std::size_t i = committed; i > 0; --i)
        undo(writes_[i - 1].path, kept.existed[i - 1]);
    return failed;
}

// Keeps what the save replaces or removes in a new set, then writes its
// list marked "begonnen": from then on a start after a crash finds the save
// cut short and the old bytes of every file it touches. The list marked
// "fertig" is written beside it, to be put in place once the save is done.
// The set is made for a save that replaces nothing too, for its list; that
// set goes once the save is done. A failure removes the half-made set.
save_batch::kept_backup save_batch::keep_backup(std::time_t when) const {
    kept_backup result;
    std::vector<std::pair<std::string, std::string>> kept; // name in the set, path
    result.list = kind_ + "\r\n";
    const auto note = [&](const std::string& path, const char* what) {
        const std::string name = name_in_backup(places_, path);
        const bool exists = file_exists(path);
        result.existed.push_back(exists);
        if (exists)
            kept.emplace_back(name, path);
        if (exists || std::string_view(what) != "entfernt")
            result.list += std::string(exists ? what : "neu") + " " + name + "\r\n";
    };
    for (const planned_write& w : writes_)
        note(w.path, "ersetzt");
    for (const std::string& path : removals_)
        note(path, "entfernt");
    result.holds_files = !kept.empty();

    result.set = new_set_folder(when);
    result.name = result.set.substr(backup_root(places_.program_dir).size());
    result.name.pop_back(); // the final separator
    try {
        for (const auto& [name, path] : kept)
            keep_file(path, result.set + with_native_separators(name));
        before_step(result.set);
        staged_file begun = staged_list(result, begun_mark);
        put_list_in_place(begun);
        result.finished.emplace(staged_list(result, finished_mark));
    } catch (const error&) {
        remove_folder_tree(result.set);
        throw;
    }
    return result;
}

// The set's list with its mark, written beside it.
staged_file save_batch::staged_list(const kept_backup& kept, std::string_view mark) const {
    const std::string path = kept.set + std::string(backup_list_name);
    try {
        return staged_file(path, kept.list + std::string(mark) + "\r\n");
    } catch (const error&) {
        throw backup_error(path);
    }
}

std::string save_batch::new_set_folder(std::time_t when) const {
    const std::string root = backup_root(places_.program_dir);
    const std::string name = backup_set_name(when);
    std::string folder = root + name;
    for (int n = 2; folder_exists(folder); ++n)
        folder = root + name + "_" + std::to_string(n);
    folder += native_separator;
    try {
        make_folders(folder);
    } catch (const error&) {
        throw backup_error(folder);
    }
    return folder;
}

} // namespace korvana

#include "store/save_batch.h"

#include "store/error.h"
#include "store/files.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace korvana {
namespace {

constexpr char native_separator = static_cast<char>(std::filesystem::path::preferred_separator);

std::string native(std::string name) {
    for (char& c : name)
        if (c == '/')
            c = native_separator;
    return name;
}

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

error backup_error(const std::string& path) {
    return error(error_kind::file_create,
                 "Die Sicherungskopie " + path +
                     " konnte nicht angelegt werden. Es wurde nichts gespeichert.");
}

} // namespace

save_batch::save_batch(backup_places places, std::string kind)
    : places_(std::move(places)), kind_(std::move(kind)) {}

void save_batch::write(std::string path, std::string bytes) {
    writes_.push_back({std::move(path), std::move(bytes)});
}

void save_batch::write_lines(std::string path, const line_list& lines) {
    write(std::move(path), join_lines(lines.lines()));
}

void save_batch::remove(std::string path) {
    removals_.push_back(std::move(path));
}

std::string save_batch::publish(std::time_t when) {
    std::vector<staged_file> staged;
    staged.reserve(writes_.size());
    for (const planned_write& w : writes_)
        staged.push_back(stage(w.path, w.bytes));
    const std::string set = keep_backup(when);
    for (staged_file& file : staged)
        file.commit();
    for (const std::string& path : removals_)
        remove_file(path);
    return set;
}

// Copies what the save replaces or removes into a new set, with its list. A
// failure removes the half-made set.
std::string save_batch::keep_backup(std::time_t when) const {
    std::vector<std::pair<std::string, std::string>> kept; // name in the set, path
    std::string list = kind_ + "\r\n";
    const auto note = [&](const std::string& path, const char* what) {
        const std::string name = name_in_backup(places_, path);
        const bool exists = file_exists(path);
        if (exists)
            kept.emplace_back(name, path);
        list += std::string(exists ? what : "neu") + " " + name + "\r\n";
    };
    for (const planned_write& w : writes_)
        note(w.path, "ersetzt");
    for (const std::string& path : removals_)
        if (file_exists(path))
            note(path, "entfernt");
    if (kept.empty())
        return {};

    const std::string set = new_set_folder(when);
    try {
        for (const auto& [name, path] : kept) {
            const std::string copy = set + native(name);
            const std::string bytes = read_file(path);
            try {
                make_folders(folder_of(copy));
                save_file(copy, bytes);
            } catch (const error&) {
                throw backup_error(copy);
            }
        }
        try {
            save_file(set + std::string(backup_list_name), list);
        } catch (const error&) {
            throw backup_error(set + std::string(backup_list_name));
        }
    } catch (...) {
        remove_folder_tree(set);
        throw;
    }
    prune_backup_sets(places_.program_dir);
    return set;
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

#pragma once
// What the program last wrote into, or read from, each of the shop's files:
// its size and SHA-256, kept in the program folder, so that a save can tell
// a file someone else changed from its own.
//
// The file "shopdateien.txt": the line "Korvana-Shopdateien 2", then one line
// per shop file: its size, a space, 64 lower-case hexadecimal digits, a
// space, the time of its last change as the file system gave it right after
// (in its own units, "-" when not known), a space, its path. The form "1"
// has no time. A missing or damaged file, or a damaged line, leaves the
// files it would name unknown.
//
// A file whose size and time of change are still the remembered ones is
// taken as unchanged without reading it; any other is read and compared by
// its SHA-256.

#include "store/files.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

inline constexpr std::string_view shop_file_states_name = "shopdateien.txt";

struct file_state {
    std::uint64_t size = 0;
    std::string sha256; // 64 lower-case hexadecimal digits
    friend bool operator==(const file_state&, const file_state&) = default;
};

file_state state_of_bytes(std::string_view bytes);
// The state of the file as it is now; nothing when it is missing or unreadable.
std::optional<file_state> state_of_file(const std::string& path);

class shop_file_states {
public:
    // The states kept in the program folder; none for a missing or damaged file.
    static shop_file_states load(const std::string& program_dir);

    // Paths are compared with every separator taken as "/" and a doubled one
    // as one.
    std::optional<file_state> find(const std::string& path) const;
    // `stamp`: the file's stamp as it holds these bytes, if known.
    void remember(const std::string& path, file_state state,
                  std::optional<file_stamp> stamp = std::nullopt);
    // Whether the file's stamp is the one remembered with its state.
    bool stamp_unchanged(const std::string& path) const;
    void forget(const std::string& path);
    bool empty() const { return states_.empty(); }

    // Through the atomic save; its errors.
    void save(const std::string& program_dir) const;
    // The same staged, for a caller that puts it in place later.
    staged_file staged(const std::string& program_dir) const;

private:
    struct known_file {
        file_state state;
        std::optional<file_stamp> stamp;
    };
    std::map<std::string, known_file> states_;
};

// Whether a file changed since the program last wrote or read it: it exists
// and its state is unknown or another. A missing file has not changed.
bool changed_since_known(const shop_file_states& states, const std::string& path);

} // namespace korvana

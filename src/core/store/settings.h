#pragma once
// Access to the settings file (INI), with the semantics of the Windows profile
// functions: section and key names ignore letter case, blanks around keys and
// values and one pair of enclosing quotes are dropped on reading, a missing
// file, section or key gives the default (without trailing blanks), and a write
// creates what is missing, sections in the order they were first written.
// A file an editor saved as UTF-16 or UTF-8 with a byte-order mark is read
// converted and written back in the program's own form (CR LF; no mark,
// except on Windows for a file holding a character the code page lacks,
// which is written as UTF-8 with its mark).
//
// Values are code-page text (names, servers), or paths (UTF-8) through the
// path functions.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvana {

class settings_file {
public:
    explicit settings_file(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // At most 2,047 characters of the stored value.
    std::string read_setting(std::string_view section, std::string_view key,
                             std::string_view fallback) const;
    std::string read_path_setting(std::string_view section, std::string_view key,
                                  std::string_view fallback) const;
    // "0x"/"0X" before more characters reads as "$"; invalid text gives the
    // fallback.
    std::int32_t read_number_setting(std::string_view section, std::string_view key,
                                     std::int32_t fallback) const;
    // settings_error when the file cannot be read back whole or written, and
    // for a section, key or value holding a line break or NUL; format_error
    // for a file with another mark or broken Unicode (such a file reads as
    // having no keys).
    void write_setting(std::string_view section, std::string_view key, std::string_view value);
    void write_path_setting(std::string_view section, std::string_view key, std::string_view value);
    void write_number_setting(std::string_view section, std::string_view key, std::int32_t value);

private:
    std::string path_;
};

} // namespace korvana

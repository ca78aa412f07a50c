// The settings file on a file of any content: reading never fails, and a
// write changes the one value it writes. The input's first line names the
// section and key asked for; the rest is the file.

#include "fuzz_support.h"

#include "store/error.h"
#include "store/line_list.h"
#include "store/settings.h"

#include <algorithm>
#include <cctype>
#include <string>

using namespace korvana;
using korvana::test::expect;

namespace {

// Letters and digits only: a name the file's syntax cannot take apart.
bool plain_name(std::string_view name) {
    if (name.empty())
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parts = korvana::test::split_parts(bytes, "\n", 2);
    const auto names = korvana::test::split_parts(parts[0], "=", 2);
    const std::string section(names[0]);
    const std::string key(names.size() > 1 ? names[1] : "Pfad");

    const std::string path = korvana::test::scratch_folder() + "config.ini";
    korvana::test::write_input_file(path, parts.size() > 1 ? parts[1] : "");
    settings_file settings(path);
    const std::string value = settings.read_setting(section, key, "leer");
    expect(value.size() <= 2047, "a setting reads at most 2,047 characters");
    settings.read_number_setting(section, key, 7);
    const std::string other = settings.read_setting("Optionen", "Breite", "");

    try {
        settings.write_setting(section, key, "Wert 1");
    } catch (const error&) {
        return 0; // a name with a line break or NUL, or a file that is not read back whole
    }
    if (!plain_name(section) || !plain_name(key))
        return 0;
    expect(settings.read_setting(section, key, "") == "Wert 1", "a written value reads back");
    if (!same_name(section, "Optionen") || !same_name(key, "Breite"))
        expect(settings.read_setting("Optionen", "Breite", "") == other,
               "a write leaves the other values as they were");
    return 0;
}

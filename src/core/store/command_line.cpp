/*
 * Copies argv without the program's name and, on Windows, replaces each entry whose wide form
 * converts to UTF-8.
 */
#include "store/command_line.h"

#include "store/codec.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

namespace korvana {

#ifdef _WIN32

std::vector<std::string> command_line_arguments(int argc, char** argv) {
    // With argc 0 the range is empty instead of starting past its end.
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return arguments;
    // Only equal counts guarantee that wide[i] and argv[i] are the same argument; otherwise argv's
    // text is kept.
    if (count == argc) {
        for (int i = 1; i < count; ++i) {
            const auto* text = reinterpret_cast<const char16_t*>(wide[i]);
            if (const auto utf8 = utf16_to_utf8(std::u16string_view(text)))
                arguments[i - 1] = *utf8;
        }
    }
    LocalFree(wide);
    return arguments;
}

#else

std::vector<std::string> command_line_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

#endif

} // namespace korvana

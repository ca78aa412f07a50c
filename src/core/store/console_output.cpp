#include "store/console_output.h"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include "store/codec.h"

#include <windows.h>
#endif

namespace korvana {
namespace {

#ifdef _WIN32
// True when the stream is a console and took the text.
bool written_to_console(console_stream to, std::string_view utf8) {
    const HANDLE handle =
        GetStdHandle(to == console_stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return false;
    const std::u16string wide = utf8_to_utf16(utf8) + u"\r\n";
    std::size_t done = 0;
    while (done < wide.size()) {
        DWORD written = 0;
        const auto count = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        // A console that refuses the first piece gets the bytes instead; one
        // that stops later keeps what it showed.
        if (!WriteConsoleW(handle, wide.data() + done, count, &written, nullptr) || written == 0)
            return done > 0;
        done += written;
    }
    return true;
}
#endif

} // namespace

void print_line(console_stream to, std::string_view utf8) {
    std::FILE* const file = to == console_stream::output ? stdout : stderr;
    std::fflush(file); // what went before through the stream comes first
#ifdef _WIN32
    if (written_to_console(to, utf8))
        return;
#endif
    std::fwrite(utf8.data(), 1, utf8.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

} // namespace korvana

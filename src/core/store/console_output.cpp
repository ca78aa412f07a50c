#include "store/console_output.h"

#include <algorithm>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include "store/codec.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace korvana {
namespace {

#ifdef _WIN32
constexpr std::string_view line_end = "\r\n";
#else
constexpr std::string_view line_end = "\n";
#endif

// The text with each of its line breaks and a last one as the system ends
// lines.
std::string lines_of(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size() + line_end.size());
    for (const char c : utf8)
        if (c == '\n')
            text += line_end;
        else
            text += c;
    text += line_end;
    return text;
}

#ifdef _WIN32
// True when the stream is a console and took the text.
bool written_to_console(console_stream to, const std::string& text) {
    const HANDLE handle =
        GetStdHandle(to == console_stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return false;
    const std::u16string wide = utf8_to_utf16(text);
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
    const std::string text = lines_of(utf8);
#ifdef _WIN32
    if (written_to_console(to, text))
        return;
    // The line ends are already the system's: the runtime adds none.
    _setmode(_fileno(file), _O_BINARY);
#endif
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

} // namespace korvana

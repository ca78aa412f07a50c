#pragma once
// The command-line tools' output. Their texts are UTF-8; a Windows console
// shows bytes in its own code page, so there every letter would not come
// through: a console is written through its own wide-character output, while
// a file or a pipe (and every other system) gets the UTF-8 bytes.

#include <string_view>

namespace korvana {

enum class console_stream { output, errors };

// The text and a line end, on standard output or standard error; each line
// break in it, and the last, as the system ends lines (CR LF on Windows).
void print_line(console_stream to, std::string_view utf8);

} // namespace korvana

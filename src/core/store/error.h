#pragma once
// The one error type of the program. Its message is display text in UTF-8;
// the window layer shows it in the error box.

#include <stdexcept>
#include <string>
#include <string_view>

namespace korvana {

// The English texts are those of the original platform's runtime and picture
// library, kept as they were because users' notes and the tests know them; the
// program's own messages are German. Each English first line has a German line
// below it that says what happened and what to do.
enum class error_kind {
    index,       // "List index out of bounds (%d)"
    file_open,   // "Cannot open file %s"
    file_create, // "Cannot create file %s"
    write,       // "Stream write error"
    list_box,    // "Unable to insert a line"
    text_box,    // "Text exceeds memo capacity"
    settings,    // "Unable to write to %s"
    number,      // "'%s' is not a valid integer value"
    jpeg,        // "JPEG error #%d", then a line that explains it
    damaged,     // a picture whose data end early or are corrupt
    format,      // a file read back that is not of the expected shape
    other,       // any other error with its own message
};

class error : public std::runtime_error {
public:
    error(error_kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    error_kind kind() const { return kind_; }

private:
    error_kind kind_;
};

// Paths are in the file-name encoding (UTF-8 here); `text` of number_error is
// code-page text and is converted for display.
error index_error(long long index);
error file_open_error(const std::string& path);
error file_create_error(const std::string& path);
error write_error();
error list_box_error();
error text_box_error();
error settings_error(const std::string& settings_path);
error number_error(std::string_view text);
// The library's message code on the first line, `explanation` on the next.
error jpeg_error(int code, std::string_view explanation);
error damaged_picture_error(const std::string& path);
// A file that a reader opening it again found other than before.
error changed_while_read_error(const std::string& path);
error format_error(const std::string& message);

// An error that is none of the program's own (a library's English text), with
// the German line that says the action was stopped.
std::string unexpected_error_text(std::string_view what);

// A message as a console prints it: each line break (CR) a new line, so a
// second line does not overwrite the first.
std::string console_text(std::string_view message);

// The text of the error box: a full stop is appended when the last character
// sorts after "." (so not after ".", "!" or ")").
std::string error_box_text(std::string_view message);

} // namespace korvana

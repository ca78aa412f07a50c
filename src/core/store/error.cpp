#include "store/error.h"

#include "store/codec.h"

namespace korvana {

error index_error(long long index) {
    return {error_kind::index, "List index out of bounds (" + std::to_string(index) + ")"};
}

error file_open_error(const std::string& path) {
    return {error_kind::file_open, "Cannot open file " + path};
}

error file_create_error(const std::string& path) {
    return {error_kind::file_create, "Cannot create file " + path};
}

error write_error() {
    return {error_kind::write, "Stream write error"};
}

error list_box_error() {
    return {error_kind::list_box, "Unable to insert a line"};
}

error text_box_error() {
    return {error_kind::text_box, "Text exceeds memo capacity"};
}

error settings_error(const std::string& settings_path) {
    return {error_kind::settings, "Unable to write to " + settings_path};
}

error number_error(std::string_view text) {
    return {error_kind::number, "'" + cp1252_to_utf8(text) + "' is not a valid integer value"};
}

error jpeg_error(int code, std::string_view explanation) {
    return {error_kind::jpeg,
            "JPEG error #" + std::to_string(code) + "\r" + std::string(explanation)};
}

error damaged_picture_error(const std::string& path) {
    return {error_kind::damaged, "Das Bild " + path +
                                     " ist beschädigt oder unvollständig und wurde nicht "
                                     "übernommen."};
}

error format_error(const std::string& message) {
    return {error_kind::format, message};
}

std::string error_box_text(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace korvana

/*
 * Routes fatal libjpeg errors back to the caller by longjmp and silences the library's messages;
 * the caller can then raise the saved code as a C++ exception.
 */
#include "catalogue/jpeg_guard.h"

#include "store/error.h"

namespace korvana {

namespace {

// The cast needs library to be the first member of jpeg_errors, and the caller must have set jump
// with setjmp beforehand.
void jump_back(j_common_ptr object) {
    auto* errors = reinterpret_cast<jpeg_errors*>(object->err);
    errors->code = object->err->msg_code;
    std::longjmp(errors->jump, 1);
}

void drop_message(j_common_ptr, int) {}

void print_nothing(j_common_ptr) {}

} // namespace

void attach_jpeg_errors(jpeg_errors& errors, jpeg_common_struct& object) {
    // Fills in the default handlers, so it must precede the overrides.
    jpeg_std_error(&errors.library);
    errors.library.error_exit = jump_back;
    errors.library.emit_message = drop_message;
    errors.library.output_message = print_nothing;
    object.err = &errors.library;
}

void throw_jpeg_error(const jpeg_errors& errors) {
    throw jpeg_error(errors.code);
}

} // namespace korvana

/*
 * Routes libjpeg's errors and warnings into a jpeg_errors object and turns the fatal ones into C++
 * exceptions. A fatal error goes through jump_back to the setjmp in guarded(), which calls
 * throw_jpeg_error; a warning only leaves its code in damage_code for the caller to look at.
 */
#include "pictures/jpeg_guard.h"

#include "store/error.h"

#include <jerror.h>

namespace korvana {

namespace {

// Works only while a guarded() call is running, since the jump needs its live frame. Code and
// direction are copied first because the throwing side sees only jpeg_errors.
void jump_back(j_common_ptr object) {
    auto* errors = reinterpret_cast<jpeg_errors*>(object->err);
    errors->code = object->err->msg_code;
    errors->decompressing = object->is_decompressor != 0;
    std::longjmp(errors->jump, 1);
}

// Level -1 is a warning; higher levels are trace messages.
void note_message(j_common_ptr object, int level) {
    auto* errors = reinterpret_cast<jpeg_errors*>(object->err);
    // The first damage is kept and later ones are ignored. As this replaces the library's
    // emit_message, num_warnings is not counted up.
    if (level < 0 && errors->damage_code == 0 && means_damaged_data(object->err->msg_code))
        errors->damage_code = object->err->msg_code;
}

void print_nothing(j_common_ptr) {}

} // namespace

void attach_jpeg_errors(jpeg_errors& errors, jpeg_common_struct& object) {
    // Fills in every callback, so the three replacements must come after it. code and damage_code
    // are not reset here.
    jpeg_std_error(&errors.library);
    errors.library.error_exit = jump_back;
    errors.library.emit_message = note_message;
    errors.library.output_message = print_nothing;
    object.err = &errors.library;
}

bool means_damaged_data(int warning_code) {
    switch (warning_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_EXTRANEOUS_DATA:
#if JPEG_LIB_VERSION >= 70 || defined(D_ARITH_CODING_SUPPORTED)
    case JWRN_ARITH_BAD_CODE:
#endif
        return true;
    default:
        return false;
    }
}

const char* jpeg_error_explanation(int code, bool decompressing) {
    if (!decompressing)
        return "Das Bild konnte nicht als JPEG-Datei gespeichert werden.";
    // JERR_NO_BACKING_STORE arises when arrays exceed the memory limit and the library has no
    // temporary files to use, hence the same text as for exhausted memory.
    switch (code) {
    case JERR_NO_SOI:
        return "Die Datei ist kein JPEG-Bild.";
    case JERR_INPUT_EMPTY:
        return "Die Datei ist leer.";
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
        return "Das Bild braucht zum Laden zu viel Speicher.";
    default:
        return "Die Datei ist kein lesbares JPEG-Bild.";
    }
}

void throw_jpeg_error(const jpeg_errors& errors) {
    throw jpeg_error(errors.code, jpeg_error_explanation(errors.code, errors.decompressing));
}

} // namespace korvana

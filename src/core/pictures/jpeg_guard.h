#pragma once
// The error handling around every libjpeg call.
//
// The library reports an error by calling error_exit, which must not return.
// Ours stores the library's message code and longjmps back to the guarded()
// call that is running, which throws jpeg_error(code) from its own frame. The
// jump crosses only the library's C frames, error_exit and the step passed to
// guarded(); these hold no object with a destructor (steps keep to pointers
// and numbers, and every C++ object they touch lives in the caller's frame),
// so nothing is skipped that unwinding would have run. No exception ever
// passes through the library's frames, which are C built without unwind
// support for exceptions on some platforms.
//
// Warnings do not stop the library: a file whose data end early or are
// corrupt decodes as far as its data go. The warnings that mean damaged data
// are noted, so the caller can refuse such a picture; the others are dropped.

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

namespace korvana {

struct jpeg_errors {
    jpeg_error_mgr library{}; // first member: the library sees a jpeg_error_mgr*
    std::jmp_buf jump{};
    int code = 0;
    bool decompressing = false; // of the object that met the error
    int damage_code = 0;        // the first warning about damaged data, 0 for none
};

// Makes `errors` the error manager of a library object; call it before the
// object is created.
void attach_jpeg_errors(jpeg_errors& errors, jpeg_common_struct& object);

// True for the warnings that say the compressed data end early or are
// corrupt: premature end of file or of a data segment, bad Huffman or
// arithmetic codes, a missing restart marker, stray bytes before a marker.
// Warnings about header details that the library corrects (unknown JFIF or
// Adobe versions, odd scan parameters or progression, an ICC block) leave the
// picture whole and do not count.
bool means_damaged_data(int warning_code);

// The German line shown below "JPEG error #%d".
const char* jpeg_error_explanation(int code, bool decompressing);

[[noreturn]] void throw_jpeg_error(const jpeg_errors& errors);

// Runs step() with the jump point set. A library error inside it becomes
// korvana::jpeg_error with the library's message code.
template <class Step> void guarded(jpeg_errors& errors, Step&& step) {
    if (setjmp(errors.jump) != 0)
        throw_jpeg_error(errors);
    step();
}

} // namespace korvana

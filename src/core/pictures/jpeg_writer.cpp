/*
 * Compresses a picture in memory with libjpeg. encode_jpeg has the picture split into Y, Cb and Cr
 * planes, passes pointers to their rows to the library in bands of sixteen lines and returns the
 * collected bytes as a string. One encoder object owns both the compressor and the output block,
 * so its destructor releases them on every way out of encode_jpeg, exceptions included.
 */
#include "pictures/jpeg_writer.h"

#include "pictures/chroma_fit.h"
#include "pictures/jpeg_guard.h"

#include <jerror.h>

#include <cstdlib>
#include <vector>

namespace korvana {

namespace {

// A destination that grows one malloc'd block; the library's callbacks run
// inside guarded calls and report a failed allocation as a library error.
struct memory_destination {
    jpeg_destination_mgr library{}; // first member: the library sees a jpeg_destination_mgr*
    unsigned char* data = nullptr;
    std::size_t capacity = 0;

    std::size_t size() const { return capacity - library.free_in_buffer; }
};

memory_destination& destination_of(j_compress_ptr c) {
    return *reinterpret_cast<memory_destination*>(c->dest);
}

// realloc keeps the bytes written so far but may move the block, so the library's write position
// is set anew. The whole old capacity counts as used, so a block may grow only when full: 65536
// bytes doubled to 131072 leave 65536 free. If the allocation fails, dest.data still holds the old
// block for the encoder's destructor.
void grow(j_compress_ptr c, std::size_t capacity) {
    memory_destination& dest = destination_of(c);
    const std::size_t used = dest.data == nullptr ? 0 : dest.capacity;
    auto* data = static_cast<unsigned char*>(std::realloc(dest.data, capacity));
    if (data == nullptr)
        ERREXIT1(c, JERR_OUT_OF_MEMORY, 0);
    dest.data = data;
    dest.capacity = capacity;
    dest.library.next_output_byte = data + used;
    dest.library.free_in_buffer = capacity - used;
}

void start_destination(j_compress_ptr c) {
    if (destination_of(c).data == nullptr)
        grow(c, 64 * 1024);
}

// Called with the block full; TRUE tells the library to go on writing rather than suspend.
boolean destination_full(j_compress_ptr c) {
    grow(c, destination_of(c).capacity * 2);
    return TRUE;
}

void end_destination(j_compress_ptr) {}

class jpeg_encoder {
public:
    jpeg_encoder() {
        attach_jpeg_errors(errors, *reinterpret_cast<jpeg_common_struct*>(&c));
        try {
            guarded(errors, [this] { jpeg_create_compress(&c); });
        } catch (...) {
            // The destructor does not run for a constructor that throws.
            jpeg_destroy_compress(&c);
            throw;
        }
        dest.library.init_destination = start_destination;
        dest.library.empty_output_buffer = destination_full;
        dest.library.term_destination = end_destination;
        // Set only now because jpeg_create_compress clears the struct except for its error handler
        // and client data.
        c.dest = &dest.library;
    }
    ~jpeg_encoder() {
        jpeg_destroy_compress(&c);
        std::free(dest.data);
    }
    jpeg_encoder(const jpeg_encoder&) = delete;
    jpeg_encoder& operator=(const jpeg_encoder&) = delete;

    jpeg_errors errors;
    jpeg_compress_struct c{};
    memory_destination dest;
};

} // namespace

// The planes go in as they are (chroma_fit.h): the library neither converts
// nor downsamples them.
std::string encode_jpeg(const picture& p) {
    jpeg_encoder encoder;
    jpeg_compress_struct& c = encoder.c;
    c.image_width = static_cast<JDIMENSION>(p.width);
    c.image_height = static_cast<JDIMENSION>(p.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;

    const ycc_planes planes = fitted_ycc_planes(p);
    std::vector<JSAMPROW> y_rows, cb_rows, cr_rows;
    for (int y = 0; y < planes.height; ++y)
        y_rows.push_back(
            const_cast<JSAMPROW>(planes.y.data() + static_cast<std::size_t>(y) * planes.width));
    for (int y = 0; y < planes.chroma_height(); ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * planes.chroma_width();
        cb_rows.push_back(const_cast<JSAMPROW>(planes.cb.data() + at));
        cr_rows.push_back(const_cast<JSAMPROW>(planes.cr.data() + at));
    }

    guarded(encoder.errors, [&] {
        // Derives YCbCr with 2x2 luminance sampling from JCS_RGB, so the input colour space must
        // be set before this call.
        jpeg_set_defaults(&c);
        c.dct_method = JDCT_FLOAT;
        jpeg_set_quality(&c, picture_quality, TRUE);
        c.raw_data_in = TRUE;
        jpeg_start_compress(&c, TRUE);
        for (int row = 0; row < planes.height; row += 16) {
            JSAMPARRAY components[3] = {y_rows.data() + row, cb_rows.data() + row / 2,
                                        cr_rows.data() + row / 2};
            jpeg_write_raw_data(&c, components, 16);
        }
        jpeg_finish_compress(&c);
    });
    return {reinterpret_cast<const char*>(encoder.dest.data), encoder.dest.size()};
}

} // namespace korvana

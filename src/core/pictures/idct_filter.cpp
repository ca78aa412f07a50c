#include "pictures/idct_filter.h"

#include <cstddef>
#include <type_traits>

// The coefficient controller of libjpeg-turbo 2.1 calls
// cinfo->idct->inverse_DCT[component] once for each block it transforms, with
// the rows of the block's place in the output buffer: for a raw decode, the
// row pointers given to jpeg_read_raw_data, eight further for each block row
// of the MCU. start_pass sets inverse_DCT when an output pass starts (for a
// single-scan file only in jpeg_start_decompress).
#if defined(LIBJPEG_TURBO_VERSION_NUMBER) && LIBJPEG_TURBO_VERSION_NUMBER >= 2001000 &&            \
    LIBJPEG_TURBO_VERSION_NUMBER < 2002000
#define KORVANA_IDCT_FILTER 1
#endif

#ifdef KORVANA_IDCT_FILTER

namespace korvana {

using idct_method = void (*)(j_decompress_ptr, jpeg_component_info*, JCOEFPTR, JSAMPARRAY,
                             JDIMENSION);

// The library's inverse DCT controller as the coefficient controller sees it
// (struct jpeg_inverse_dct of its jpegint.h, which not every installation of
// the library holds).
struct library_idct {
    void (*start_pass)(j_decompress_ptr);
    idct_method inverse_DCT[MAX_COMPONENTS];
};

} // namespace korvana

#if __has_include(<jpegint.h>)
#include <jpegint.h>
static_assert(sizeof(korvana::library_idct) == sizeof(jpeg_inverse_dct) &&
              offsetof(korvana::library_idct, inverse_DCT) ==
                  offsetof(jpeg_inverse_dct, inverse_DCT));
#endif

namespace korvana {

// What the library reaches through cinfo->idct while the filter is on: a
// controller of its own first, then what the wrapper decides by.
struct idct_wrapper {
    library_idct shown;
    library_idct* library;
    idct_method original[3];
    const std::uint8_t* columns[3];
    std::size_t column_count[3];
    JSAMPARRAY planes[3];
    unsigned rows[3];
};

static_assert(std::is_standard_layout_v<idct_wrapper>);

namespace {

library_idct* idct_of(j_decompress_ptr d) {
    return reinterpret_cast<library_idct*>(d->idct);
}

void set_idct(j_decompress_ptr d, library_idct* idct) {
    d->idct = reinterpret_cast<decltype(d->idct)>(idct);
}

// The block's row within the MCU follows from where its rows start among the
// read's row pointers; a block outside them counts as needed.
bool block_needed(const idct_wrapper& w, int c, JSAMPARRAY out, JDIMENSION col) {
    const std::size_t block = col / DCTSIZE;
    if (block < w.column_count[c] && w.columns[c][block] == 0)
        return false;
    const std::uintptr_t offset =
        reinterpret_cast<std::uintptr_t>(out) - reinterpret_cast<std::uintptr_t>(w.planes[c]);
    const std::uintptr_t row = offset / (DCTSIZE * sizeof(JSAMPROW));
    return row >= 8 * sizeof(unsigned) || (w.rows[c] >> row & 1U) != 0;
}

void filtered_idct(j_decompress_ptr d, jpeg_component_info* component, JCOEFPTR coefficients,
                   JSAMPARRAY out, JDIMENSION col) {
    const auto& w = *reinterpret_cast<const idct_wrapper*>(idct_of(d));
    const int c = component->component_index;
    if (block_needed(w, c, out, col))
        w.original[c](d, component, coefficients, out, col);
}

// Another output pass: the library's own controller again, every block
// transformed.
void restart_pass(j_decompress_ptr d) {
    library_idct* library = reinterpret_cast<idct_wrapper*>(idct_of(d))->library;
    set_idct(d, library);
    library->start_pass(d);
}

} // namespace

idct_filter::idct_filter() = default;
idct_filter::~idct_filter() = default;

bool idct_filter::attach(jpeg_decompress_struct& d) {
    library_idct* idct = idct_of(&d);
    if (!d.raw_data_out || d.num_components != 3 || idct == nullptr || idct->start_pass == nullptr)
        return false;
    for (int c = 0; c < 3; ++c)
        if (idct->inverse_DCT[c] == nullptr || d.comp_info[c].component_index != c)
            return false;
    wrapped_ = std::make_unique<idct_wrapper>();
    idct_wrapper& w = *wrapped_;
    w.shown = *idct;
    w.shown.start_pass = restart_pass;
    w.library = idct;
    for (int c = 0; c < 3; ++c) {
        w.original[c] = idct->inverse_DCT[c];
        w.shown.inverse_DCT[c] = filtered_idct;
        w.columns[c] = columns_[c].data();
        w.column_count[c] = columns_[c].size();
        w.planes[c] = nullptr;
        w.rows[c] = ~0U;
    }
    set_idct(&d, &w.shown);
    attached_ = true;
    return true;
}

void idct_filter::set_columns(int component, std::vector<std::uint8_t> needed) {
    columns_[component] = std::move(needed);
    if (!attached_)
        return;
    wrapped_->columns[component] = columns_[component].data();
    wrapped_->column_count[component] = columns_[component].size();
}

void idct_filter::set_rows(JSAMPARRAY const planes[3], const unsigned rows[3]) {
    if (!attached_)
        return;
    for (int c = 0; c < 3; ++c) {
        wrapped_->planes[c] = planes[c];
        wrapped_->rows[c] = rows[c];
    }
}

} // namespace korvana

#else

namespace korvana {

struct idct_wrapper {};

idct_filter::idct_filter() = default;
idct_filter::~idct_filter() = default;

bool idct_filter::attach(jpeg_decompress_struct&) {
    return false;
}

void idct_filter::set_columns(int, std::vector<std::uint8_t>) {}

void idct_filter::set_rows(JSAMPARRAY const[3], const unsigned[3]) {}

} // namespace korvana

#endif

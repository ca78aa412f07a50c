#pragma once
// The inverse DCT of a raw decode left out for blocks whose samples nobody
// reads: the library's own transform, wrapped, runs on the blocks marked
// needed and on no others, so every sample read is the one the library gives
// without the filter. Only with the libjpeg-turbo built against, whose
// internal interface is known; elsewhere every block is transformed.

#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace korvana {

struct idct_wrapper; // what the library calls while the filter is on

class idct_filter {
public:
    idct_filter();
    ~idct_filter();
    idct_filter(const idct_filter&) = delete;
    idct_filter& operator=(const idct_filter&) = delete;

    // Wraps the transforms of `d`, just started with raw_data_out and
    // outliving nothing of this object's use; false where it cannot (then
    // nothing is changed and every block is transformed).
    bool attach(jpeg_decompress_struct& d);
    bool attached() const { return attached_; }
    // Block column b of component c (0 to 2) is transformed where
    // needed[b] is not 0; columns beyond `needed` always are. Until set,
    // every column.
    void set_columns(int component, std::vector<std::uint8_t> needed);
    // For the next reads into `planes`, component c's block rows r with bit
    // r of rows[c] set are transformed (with the columns above).
    void set_rows(JSAMPARRAY const planes[3], const unsigned rows[3]);

private:
    std::unique_ptr<idct_wrapper> wrapped_;
    std::vector<std::uint8_t> columns_[3];
    bool attached_ = false;
};

} // namespace korvana

#pragma once
// The whole-picture coefficient buffers of a multi-scan file (tens of MB) in
// transparent huge pages where the system offers them (Linux): the library
// allocates them untouched, and first touching them page by page took about
// a tenth of a progressive decode. Elsewhere this does nothing. The pixels
// decoded are the same either way.

#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <vector>

#include <jpeglib.h>

namespace korvana {

class jpeg_huge_pages {
public:
    // Hooks into the memory manager of `d` (created, no header read yet),
    // which must not outlive this object; uses d.client_data.
    void attach(jpeg_decompress_struct& d);

private:
    struct array {
        jvirt_barray_ptr handle;
        JDIMENSION blocks_per_row;
        JDIMENSION rows;
        bool advised;
    };
    static jvirt_barray_ptr request(j_common_ptr c, int pool, boolean pre_zero,
                                    JDIMENSION blocks_per_row, JDIMENSION rows,
                                    JDIMENSION max_access);
    static JBLOCKARRAY access(j_common_ptr c, jvirt_barray_ptr handle, JDIMENSION start_row,
                              JDIMENSION rows, boolean writable);
    void advise(j_common_ptr c, array& a);

    decltype(jpeg_memory_mgr::request_virt_barray) request_ = nullptr;
    decltype(jpeg_memory_mgr::access_virt_barray) access_ = nullptr;
    std::vector<array> arrays_;
};

} // namespace korvana

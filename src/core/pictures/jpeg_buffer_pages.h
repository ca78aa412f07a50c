#pragma once
// The whole-picture coefficient buffers of a multi-scan file (tens of MB)
// made ready while the decoding starts (Linux): the library allocates them
// untouched, and its first scan, touching them page by page, spent most of
// its time in the kernel setting the pages up. A few threads per buffer set
// up a part of its pages each, from the part's end backwards, until they meet
// the rows the decoder has reached. Huge pages are not asked for: setting up
// fresh ones at times took the kernel longer than a whole decode (where the
// memory behind them is itself set up on first touch, as in a virtual
// machine). Elsewhere this does nothing. The pixels decoded are the same either way.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <memory>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace korvana {

class jpeg_buffer_pages {
public:
    jpeg_buffer_pages() = default;
    jpeg_buffer_pages(const jpeg_buffer_pages&) = delete;
    jpeg_buffer_pages& operator=(const jpeg_buffer_pages&) = delete;
    ~jpeg_buffer_pages();

    // Hooks into the memory manager of `d` (created, no header read yet),
    // which must not outlive this object; uses d.client_data.
    void attach(jpeg_decompress_struct& d);

private:
    struct array {
        jvirt_barray_ptr handle;
        JDIMENSION blocks_per_row;
        JDIMENSION rows;
        bool pre_zero;
        std::atomic<std::uintptr_t> reached{0}; // the decoder's end so far
        std::vector<std::thread> threads;       // a part of the pages each
    };
    static jvirt_barray_ptr request(j_common_ptr c, int pool, boolean pre_zero,
                                    JDIMENSION blocks_per_row, JDIMENSION rows,
                                    JDIMENSION max_access);
    static void realize(j_common_ptr c);
    static JBLOCKARRAY access(j_common_ptr c, jvirt_barray_ptr handle, JDIMENSION start_row,
                              JDIMENSION rows, boolean writable);
    static void free_pool(j_common_ptr c, int pool);
    static void self_destruct(j_common_ptr c);
    void start(j_common_ptr c, array& a);
    static void set_up(const array& a, std::uintptr_t begin, std::uintptr_t end);
    void stop();

    decltype(jpeg_memory_mgr::request_virt_barray) request_ = nullptr;
    decltype(jpeg_memory_mgr::realize_virt_arrays) realize_ = nullptr;
    decltype(jpeg_memory_mgr::access_virt_barray) access_ = nullptr;
    decltype(jpeg_memory_mgr::free_pool) free_pool_ = nullptr;
    decltype(jpeg_memory_mgr::self_destruct) self_destruct_ = nullptr;
    std::vector<std::unique_ptr<array>> arrays_;
};

} // namespace korvana

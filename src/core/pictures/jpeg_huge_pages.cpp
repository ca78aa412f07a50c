/*
 * Asks the kernel to back the library's coefficient arrays with huge pages before anything touches
 * them. Two methods of the memory manager are replaced: one notes each array requested, the other
 * gives the advice at an array's first access and then passes the call on to the original.
 */
#include "pictures/jpeg_huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace korvana {

void jpeg_huge_pages::attach(jpeg_decompress_struct& d) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // jpeg_buffer_pages keeps its own pointer in the same field, so a library object can carry
    // only one of the two.
    d.client_data = this;
    request_ = d.mem->request_virt_barray;
    access_ = d.mem->access_virt_barray;
    d.mem->request_virt_barray = request;
    d.mem->access_virt_barray = access;
#else
    (void)d;
#endif
}

jvirt_barray_ptr jpeg_huge_pages::request(j_common_ptr c, int pool, boolean pre_zero,
                                          JDIMENSION blocks_per_row, JDIMENSION rows,
                                          JDIMENSION max_access) {
    auto* self = static_cast<jpeg_huge_pages*>(c->client_data);
    const jvirt_barray_ptr handle =
        self->request_(c, pool, pre_zero, blocks_per_row, rows, max_access);
    self->arrays_.push_back({handle, blocks_per_row, rows, false});
    return handle;
}

JBLOCKARRAY jpeg_huge_pages::access(j_common_ptr c, jvirt_barray_ptr handle, JDIMENSION start_row,
                                    JDIMENSION rows, boolean writable) {
    auto* self = static_cast<jpeg_huge_pages*>(c->client_data);
    // The first access is the moment to advise: the memory is allocated by then but still
    // untouched.
    for (array& a : self->arrays_)
        if (a.handle == handle && !a.advised)
            self->advise(c, a);
    return self->access_(c, handle, start_row, rows, writable);
}

// Before the first access touches the buffer. Asking for no rows touches
// nothing and gives where a row lies; only a buffer in one piece is advised.
void jpeg_huge_pages::advise(j_common_ptr c, array& a) {
    // Set before the checks, so an array that turns out unsuitable is not examined at every
    // access.
    a.advised = true;
    if (a.rows == 0 || a.blocks_per_row == 0)
        return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto first = reinterpret_cast<std::uintptr_t>(access_(c, a.handle, 0, 0, FALSE)[0]);
    const auto last =
        reinterpret_cast<std::uintptr_t>(access_(c, a.handle, a.rows - 1, 0, FALSE)[0]);
    const std::uintptr_t row_bytes = static_cast<std::uintptr_t>(a.blocks_per_row) * sizeof(JBLOCK);
    if (last - first != (a.rows - 1) * row_bytes)
        return;
    constexpr std::uintptr_t page = 4096;
    const std::uintptr_t begin = (first + page - 1) / page * page;
    const std::uintptr_t end = (last + row_bytes) / page * page;
    // Only whole pages inside the buffer count. A buffer from 5000 to 8000 gives begin 8192 and
    // end 4096, and the unsigned difference would wrap without this test. The result of madvise is
    // ignored, as a refusal just leaves ordinary pages.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)c;
#endif
}

} // namespace korvana

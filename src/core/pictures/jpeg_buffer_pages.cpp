/*
 * Swaps five methods of libjpeg's memory manager for static functions that find their object
 * through client_data, do their own work and call the saved originals. Arrays are recorded as the
 * library requests them; threads start on them once the library has allocated the memory, and each
 * later access publishes how far the decoder has come. The threads read nothing of an array but
 * its atomic `reached`. They must be joined before the buffers are freed, so both ways of freeing
 * memory stop them first.
 */
#include "pictures/jpeg_buffer_pages.h"

#include <algorithm>
#include <exception>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace korvana {

namespace {

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
// The constant comes from the system headers at build time; a running kernel that does not know
// the request makes madvise fail, which ends the thread in set_up.
constexpr bool sets_up_pages = true;
#else
constexpr bool sets_up_pages = false;
#endif

constexpr std::uintptr_t page = 4096;
constexpr std::uintptr_t step = std::uintptr_t{1} << 20; // set up at a time
// A buffer with 7 MB of whole pages gets no thread, one with 12 MB gets one, and one with 40 MB
// gets two of 20 MB each, the most allowed.
constexpr std::uintptr_t part = std::uintptr_t{8} << 20; // a thread's at least
constexpr std::uintptr_t most_parts = 2;

jpeg_buffer_pages& self_of(j_common_ptr c) {
    return *static_cast<jpeg_buffer_pages*>(c->client_data);
}

} // namespace

jpeg_buffer_pages::~jpeg_buffer_pages() {
    stop();
}

void jpeg_buffer_pages::attach(jpeg_decompress_struct& d) {
    if (!sets_up_pages)
        return;
    // Without page set-up neither client_data nor the manager is touched. Attach once per library
    // object: a second call would save our own functions as the originals, and they would then
    // call themselves without end.
    d.client_data = this;
    request_ = d.mem->request_virt_barray;
    realize_ = d.mem->realize_virt_arrays;
    access_ = d.mem->access_virt_barray;
    free_pool_ = d.mem->free_pool;
    self_destruct_ = d.mem->self_destruct;
    d.mem->request_virt_barray = request;
    d.mem->realize_virt_arrays = realize;
    d.mem->access_virt_barray = access;
    d.mem->free_pool = free_pool;
    d.mem->self_destruct = self_destruct;
}

jvirt_barray_ptr jpeg_buffer_pages::request(j_common_ptr c, int pool, boolean pre_zero,
                                            JDIMENSION blocks_per_row, JDIMENSION rows,
                                            JDIMENSION max_access) {
    auto& self = self_of(c);
    const jvirt_barray_ptr handle =
        self.request_(c, pool, pre_zero, blocks_per_row, rows, max_access);
    // Held by pointer because the threads keep a reference to the array: its address has to stay
    // the same while arrays_ grows.
    auto a = std::make_unique<array>();
    a->handle = handle;
    a->blocks_per_row = blocks_per_row;
    a->rows = rows;
    a->pre_zero = pre_zero != FALSE;
    self.arrays_.push_back(std::move(a));
    return handle;
}

void jpeg_buffer_pages::realize(j_common_ptr c) {
    auto& self = self_of(c);
    // The library's own method runs first, since the rows have no address until it has allocated
    // them. It may run again for later requests; start passes over arrays that already have
    // threads.
    self.realize_(c);
    for (auto& a : self.arrays_)
        self.start(c, *a);
}

// Only a buffer in one piece that the library zeroes as it goes: asking for
// no rows of it then touches nothing and gives where a row lies.
void jpeg_buffer_pages::start(j_common_ptr c, array& a) {
    if (!a.threads.empty() || !a.pre_zero || a.rows == 0 || a.blocks_per_row == 0)
        return;
    const auto first = reinterpret_cast<std::uintptr_t>(access_(c, a.handle, 0, 0, FALSE)[0]);
    const auto last =
        reinterpret_cast<std::uintptr_t>(access_(c, a.handle, a.rows - 1, 0, FALSE)[0]);
    const std::uintptr_t row_bytes = static_cast<std::uintptr_t>(a.blocks_per_row) * sizeof(JBLOCK);
    // Rows lie in one piece if the last starts exactly rows - 1 row lengths after the first. With
    // 100 blocks of 128 bytes a row is 12800 bytes, so for 50 rows the distance must be 627200.
    if (last - first != (a.rows - 1) * row_bytes)
        return;
    // Rounded inwards, so only pages wholly inside the buffer are set up and no neighbouring
    // memory is touched: a first row at 5000 gives 8192. A tiny buffer can end up with end below
    // begin, which the test before the subtraction catches.
    const std::uintptr_t begin = (first + page - 1) / page * page;
    const std::uintptr_t end = (last + row_bytes) / page * page;
    const std::uintptr_t parts = std::min(most_parts, end > begin ? (end - begin) / part : 0);
    try {
        // Reserved before any thread starts, so adding one never has to move the others. If
        // starting the second fails, the first stays in the list and stop joins it; the catch
        // keeps the exception out of the library's frames.
        a.threads.reserve(parts);
        for (std::uintptr_t p = 0; p < parts; ++p) {
            // A part's top is computed as the next part's bottom is, so the parts meet without gap
            // or overlap. The last takes `end` itself, or the remainder of the division and
            // rounding would be left out.
            const std::uintptr_t top =
                p + 1 == parts ? end : begin + (end - begin) / parts * (p + 1) / page * page;
            const std::uintptr_t bottom = begin + (end - begin) / parts * p / page * page;
            a.threads.emplace_back(set_up, std::cref(a), bottom, top);
        }
    } catch (const std::exception&) {
        // without a thread the decoder sets the pages up itself
    }
}

// From the end backwards, a step at a time, while the decoder is below it.
void jpeg_buffer_pages::set_up(const array& a, std::uintptr_t begin, std::uintptr_t end) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    for (std::uintptr_t top = end; top > begin;) {
        const std::uintptr_t bottom = top - std::min(step, top - begin);
        // Once the decoder has got into this step, it is in the pages the thread was about to set
        // up, so the thread ends. The value is only a hint and guards no other data, so relaxed
        // order is enough.
        if (a.reached.load(std::memory_order_relaxed) > bottom)
            return;
        // This request makes the pages present and writable but leaves their contents alone, so it
        // may overlap with the decoder writing there. On failure the pages come as usual, at first
        // touch.
        if (madvise(reinterpret_cast<void*>(bottom), top - bottom, MADV_POPULATE_WRITE) != 0)
            return;
        top = bottom;
    }
#else
    (void)a;
    (void)begin;
    (void)end;
#endif
}

JBLOCKARRAY jpeg_buffer_pages::access(j_common_ptr c, jvirt_barray_ptr handle, JDIMENSION start_row,
                                      JDIMENSION rows, boolean writable) {
    auto& self = self_of(c);
    const JBLOCKARRAY result = self.access_(c, handle, start_row, rows, writable);
    // With no rows there is no result[rows - 1] to take an end from.
    if (rows > 0)
        for (auto& a : self.arrays_)
            if (a->handle == handle) {
                const auto end =
                    reinterpret_cast<std::uintptr_t>(result[rows - 1] + a->blocks_per_row);
                // A plain load and store suffice because the threads only read the value. It never
                // falls, even when a later scan starts again at row 0.
                if (end > a->reached.load(std::memory_order_relaxed))
                    a->reached.store(end, std::memory_order_relaxed);
            }
    return result;
}

// The threads end before the buffers go.
void jpeg_buffer_pages::free_pool(j_common_ptr c, int pool) {
    auto& self = self_of(c);
    // Done for whichever pool is freed, without looking at `pool`. The list is emptied too, so no
    // handle outlives its buffer and the next picture starts afresh.
    self.stop();
    self.free_pool_(c, pool);
}

void jpeg_buffer_pages::self_destruct(j_common_ptr c) {
    auto& self = self_of(c);
    self.stop();
    self.self_destruct_(c);
}

void jpeg_buffer_pages::stop() {
    for (auto& a : arrays_) {
        // The highest address lies above every step's bottom, so each thread ends at its next
        // check, after at most the 1 MB step it is in. Destroying a thread that was not joined
        // would end the program.
        a->reached.store(UINTPTR_MAX, std::memory_order_relaxed);
        for (std::thread& t : a->threads)
            t.join();
    }
    arrays_.clear();
}

} // namespace korvana

/*
 * Spreads a job over a few threads. parts_for picks the number of parts from the size, and
 * in_parts starts the others, does part 0 itself and collects every result.
 */
#include "store/in_parts.h"

#include <algorithm>
#include <exception>
#include <future>
#include <thread>
#include <vector>

namespace korvana {

void in_parts(std::size_t parts, const std::function<void(std::size_t part)>& work) {
    std::vector<std::future<void>> others;
    others.reserve(parts > 0 ? parts - 1 : 0);
    for (std::size_t part = 1; part < parts; ++part)
        others.push_back(std::async(std::launch::async | std::launch::deferred, work, part));
    std::exception_ptr failure;
    try {
        if (parts > 0)
            work(0);
    } catch (...) {
        failure = std::current_exception();
    }
    // All futures are waited for even after a failure, since `work` may refer to the caller's
    // locals.
    for (std::future<void>& other : others) {
        try {
            other.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

std::size_t parts_for(std::size_t size, std::size_t least) {
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t most = std::min<std::size_t>(processors, 4);
    // With `least` 1 MiB and four processors, 2.5 MiB gives 2 parts and 10 MiB gives 4.
    return std::clamp<std::size_t>(size / std::max<std::size_t>(least, 1), 1, most);
}

} // namespace korvana

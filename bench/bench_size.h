#pragma once
// KORVANA_BENCH_SMALL=1 runs a benchmark at a small size: a smoke run that
// shows it still runs, not whether it meets its goals.

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace korvana::bench {

inline bool small_run() {
    const char* value = std::getenv("KORVANA_BENCH_SMALL");
    return value != nullptr && !std::string_view(value).empty() && std::string_view(value) != "0";
}

// The size a benchmark measures; in a small run a thousandth of it.
inline int scaled(int full) {
    return small_run() ? std::max(1, full / 1000) : full;
}

} // namespace korvana::bench

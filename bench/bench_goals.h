#pragma once
// The goal lines that bench/run collects: with KORVANA_BENCH_GOALS=1 a
// benchmark measures its goals and prints one line per goal,
//   goal<TAB>what<TAB>measured<TAB>limit<TAB>met|not met
// where a goal is "measured at most limit", or, where its limit reads "at
// least N", at least that.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace korvana::bench {

inline bool goals_wanted() {
    const char* value = std::getenv("KORVANA_BENCH_GOALS");
    return value != nullptr && std::string_view(value) == "1";
}

// Prints the goal's line, the figures with `digits` decimals; true when it is
// met.
inline bool print_goal(const std::string& what, double measured, double limit,
                       bool at_least = false, int digits = 2) {
    const bool met = at_least ? measured >= limit : measured <= limit;
    std::printf("goal\t%s\t%.*f\t%s%.*f\t%s\n", what.c_str(), digits, measured,
                at_least ? "at least " : "", digits, limit, met ? "met" : "not met");
    std::fflush(stdout);
    return met;
}

} // namespace korvana::bench

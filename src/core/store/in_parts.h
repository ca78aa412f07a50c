#pragma once
// Work split into parts that run at once.

#include <cstddef>
#include <functional>

namespace korvana {

// Runs work(part) for every part from 0 to parts - 1: part 0 in the caller,
// the others in threads of their own (in the caller when no thread can be
// started). Returns when all have ended; then rethrows the first exception
// of the lowest part that threw.
void in_parts(std::size_t parts, const std::function<void(std::size_t part)>& work);

// How many parts `size` units of work are worth with at least `least` units a
// part: at least 1, at most 4 and the processors.
std::size_t parts_for(std::size_t size, std::size_t least);

} // namespace korvana

#pragma once
// Large texts built anew for every save (a record list's file) are built in
// memory kept from the last one: fresh memory of that size costs the system
// more to hand out than writing the text into it.

#include <cstddef>
#include <string>

namespace korvana {

// An empty string with room for at least `size` bytes; one kept by
// keep_for_reuse when its room fits.
std::string reused_text(std::size_t size);

// A string of exactly `size` bytes of no particular value, for a text written
// in place: a kept one when its room fits, then only the bytes beyond its
// old length are filled.
std::string reused_text_of_size(std::size_t size);

// Keeps a large string's memory for the next reused_text (the two largest).
void keep_for_reuse(std::string text);

} // namespace korvana

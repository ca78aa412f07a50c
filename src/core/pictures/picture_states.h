#pragma once
// The waiting-picture state of single product numbers, to put back what an
// operation changed in the picture changes without copying all of them.

#include "pictures/picture_changes.h"

#include <optional>
#include <string>
#include <vector>

namespace korvana {

// The state of each number in `changes`.
std::vector<picture_state> states_of(const picture_changes& changes,
                                     const std::vector<std::string>& numbers);

// The numbers whose state differs between the two, each once (letter case
// ignored).
std::vector<std::string> changed_numbers(const picture_changes& before,
                                         const picture_changes& after);

// Gives each number the state it had.
void restore_states(picture_changes& changes, const std::vector<picture_state>& states);

} // namespace korvana

#pragma once
// The warnings for a target picture size outside 50 to 10000 (UTF-8 texts).

#include <cstdint>
#include <optional>
#include <string>

namespace korvana {

inline const std::string picture_size_warning =
    "Das angegebene Größe für die Produktbilder ist nicht korrekt!";

// The warning for one side outside 50 to 10000, or nothing.
std::optional<std::string> picture_side_refusal(std::int32_t side);
// The same for a size, the width first.
std::optional<std::string> picture_size_refusal(std::int32_t width, std::int32_t height);

} // namespace korvana

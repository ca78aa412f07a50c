#pragma once
// The warnings for a target picture size outside 50 to 10000 (UTF-8 texts).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

inline const std::string picture_size_warning =
    "Das angegebene Größe für die Produktbilder ist nicht korrekt!";
// The line that every size message ends with.
inline const std::string picture_size_range = "Erlaubt sind ganze Zahlen von 50 bis 10000.";

// The warning for one side outside 50 to 10000, or nothing.
std::optional<std::string> picture_side_refusal(std::int32_t side);
// The warning for a size field left empty.
std::string empty_picture_size_warning();
// A size field's number; the number error, with the allowed range on its
// last line, for a text that is none.
std::int32_t parse_picture_side(std::string_view text);
// The same for a size, the width first.
std::optional<std::string> picture_size_refusal(std::int32_t width, std::int32_t height);

} // namespace korvana

#include "pictures/picture_size.h"

#include "pictures/picture_fit.h"

namespace korvana {

std::optional<std::string> picture_side_refusal(std::int32_t side) {
    if (side < min_target_size)
        return picture_size_warning + "\r\rDie Bildgröße muss mindestens 50 mal 50 betragen";
    if (side > max_target_size)
        return picture_size_warning + "\r\rDie Bildgröße darf höchstens 10000 mal 10000 betragen";
    return std::nullopt;
}

std::optional<std::string> picture_size_refusal(std::int32_t width, std::int32_t height) {
    if (auto refusal = picture_side_refusal(width))
        return refusal;
    return picture_side_refusal(height);
}

} // namespace korvana

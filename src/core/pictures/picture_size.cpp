/*
 * Turns the text of a size field into a number and words the refusals for sides out of range. The
 * two steps are separate: parse_picture_side returns 20 as readily as 200, and only
 * picture_side_refusal objects to it.
 */
#include "pictures/picture_size.h"

#include "pictures/picture_fit.h"
#include "store/error.h"
#include "store/text_rules.h"

namespace korvana {

std::optional<std::string> picture_side_refusal(std::int32_t side) {
    // A side equal to either bound passes. The texts spell the bounds out, so they must change
    // together with the constants.
    if (side < min_target_size)
        return picture_size_warning + "\r\rDie Bildgröße muss mindestens 50 mal 50 betragen\r" +
               picture_size_range;
    if (side > max_target_size)
        return picture_size_warning +
               "\r\rDie Bildgröße darf höchstens 10000 mal 10000 betragen\r" + picture_size_range;
    return std::nullopt;
}

std::string empty_picture_size_warning() {
    return picture_size_warning + "\r" + picture_size_range;
}

std::int32_t parse_picture_side(std::string_view text) {
    if (const std::optional<std::int32_t> side = try_parse_integer(text))
        return *side;
    throw error(error_kind::number,
                std::string(number_error(text).what()) + "\r\r" + picture_size_range);
}

std::optional<std::string> picture_size_refusal(std::int32_t width, std::int32_t height) {
    // Only the first refusal is given: 20 by 20000 yields the text about the minimum.
    if (auto refusal = picture_side_refusal(width))
        return refusal;
    return picture_side_refusal(height);
}

} // namespace korvana

#pragma once
// The decorative picture of the Start tab, drawn here: a shopping bag on a
// transparent background.

#include <QPixmap>

namespace korvana {

constexpr int start_picture_width = 98;
constexpr int start_picture_height = 111;

QPixmap start_picture();

} // namespace korvana

#pragma once
// The decorative picture of the Start tab, drawn here: a shopping bag on a
// transparent background; it is the program's icon too.

#include <QIcon>
#include <QPixmap>

namespace korvana {

constexpr int start_picture_width = 98;
constexpr int start_picture_height = 111;

QPixmap start_picture();

// The bag on square pixmaps of 16, 32, 48 and 256 pixels, drawn at each size.
QIcon program_icon();

} // namespace korvana

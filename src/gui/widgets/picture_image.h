#pragma once
// Pictures of the core shown in widgets.

#include "pictures/picture.h"

#include <QImage>

namespace korvana {

// A copy of the picture's top-left part of at most `visible` (the whole
// picture when `visible` is larger).
QImage picture_image(const picture& p, QSize visible);

} // namespace korvana

#pragma once
// Pictures of the core shown in widgets.

#include "pictures/picture.h"
#include "platform/platform.h"

#include <QImage>

#include <optional>
#include <string>

namespace korvana {

// A copy of the picture's top-left part of at most `visible` (the whole
// picture when `visible` is larger).
QImage picture_image(const picture& p, QSize visible);

// The JPEG file at `path` reduced to fit `side` x `side`, with its size as
// "800 x 600": the preview of the open-picture dialog. Errors as for picking.
std::optional<picture_look> jpeg_look(const std::string& path, int side);

} // namespace korvana

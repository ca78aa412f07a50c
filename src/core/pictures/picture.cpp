/*
 * Makes blank canvases; the sizes are widened before multiplying, which avoids int overflow.
 */
#include "pictures/picture.h"

namespace korvana {

picture white_picture(int width, int height) {
    picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 255);
    return p;
}

} // namespace korvana

#include "widgets/picture_image.h"

#include <algorithm>

namespace korvana {

QImage picture_image(const picture& p, QSize visible) {
    const int width = std::min(p.width, visible.width());
    const int height = std::min(p.height, visible.height());
    if (width <= 0 || height <= 0)
        return {};
    const QImage whole(p.pixels.data(), p.width, p.height, static_cast<qsizetype>(p.row_bytes()),
                       QImage::Format_RGB888);
    return whole.copy(0, 0, width, height);
}

} // namespace korvana

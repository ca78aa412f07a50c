/*
 * Turns pictures into QImages that own their pixels, cut to a size or scaled as a preview.
 */
#include "widgets/picture_image.h"

#include "pictures/picture_preview.h"

#include <algorithm>

namespace korvana {

QImage picture_image(const picture& p, QSize visible) {
    const int width = std::min(p.width, visible.width());
    const int height = std::min(p.height, visible.height());
    if (width <= 0 || height <= 0)
        return {};
    // This image only borrows the picture's pixels; copy() below makes the result independent of
    // `p`. The row length is passed because QImage would otherwise assume lines aligned to 4
    // bytes.
    const QImage whole(p.pixels.data(), p.width, p.height, static_cast<qsizetype>(p.row_bytes()),
                       QImage::Format_RGB888);
    return whole.copy(0, 0, width, height);
}

std::optional<picture_look> jpeg_look(const std::string& path, int side) {
    const picture_preview preview = preview_picture(path, side);
    const picture& reduced = preview.reduced;
    QImage shown = picture_image(reduced, QSize(reduced.width, reduced.height))
                       .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The text gives the size held in `preview`, not that of the reduced picture.
    return picture_look{std::move(shown),
                        QStringLiteral("%1 x %2").arg(preview.width).arg(preview.height)};
}

} // namespace korvana

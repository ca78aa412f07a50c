/*
 * Paints a shopping bag in code, so no image file is needed. One drawing routine works in fixed 98
 * x 111 coordinates; the start picture uses it unscaled, while the icon sets an offset and a scale
 * on the painter first. Both callers fill their pixmap with transparency beforehand, because a new
 * QPixmap holds undefined pixels.
 */
#include "tabs/start_picture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace korvana {

namespace {

// Draws the bag into the start picture's area, 98 x 111.
void draw_bag(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);

    // Handles behind the bag.
    p.setPen(QPen(QColor(120, 60, 20), 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles count in sixteenths of a degree from three o'clock, so 180 * 16 draws the upper half
    // of the ellipse.
    p.drawArc(QRectF(27, 10, 20, 36), 0, 180 * 16);
    p.drawArc(QRectF(51, 10, 20, 36), 0, 180 * 16);

    // The bag.
    QPainterPath bag;
    bag.moveTo(14, 30);
    bag.lineTo(84, 30);
    bag.lineTo(92, 106);
    bag.lineTo(6, 106);
    bag.closeSubpath();
    QLinearGradient paper(0, 30, 98, 106);
    paper.setColorAt(0, QColor(236, 146, 52));
    paper.setColorAt(1, QColor(196, 92, 24));
    p.setPen(QPen(QColor(120, 60, 20), 2));
    p.setBrush(paper);
    p.drawPath(bag);

    // The fold at the top and the holes of the handles.
    p.setPen(QPen(QColor(255, 214, 160), 2));
    p.drawLine(QPointF(15, 38), QPointF(83, 38));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 60, 20));
    for (const qreal x : {29.0, 45.0, 53.0, 69.0})
        p.drawEllipse(QPointF(x, 33.5), 2.2, 2.2);

    // The initial of the program.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 250, 240));
    p.drawText(QRectF(6, 44, 86, 58), Qt::AlignCenter, QStringLiteral("K"));
}

} // namespace

QPixmap start_picture() {
    QPixmap picture(start_picture_width, start_picture_height);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    draw_bag(p);
    return picture;
}

QIcon program_icon() {
    QIcon icon;
    for (const int side : {16, 32, 48, 256}) {
        QPixmap square(side, side);
        square.fill(Qt::transparent);
        QPainter p(&square);
        // The height fills the square and the narrower width is centred: for 256 the scale is
        // about 2.31, the bag about 226 wide and the offset about 15.
        const qreal scale = qreal(side) / start_picture_height;
        p.translate((side - start_picture_width * scale) / 2, 0);
        p.scale(scale, scale);
        draw_bag(p);
        // Painting must end before addPixmap takes the pixmap.
        p.end();
        icon.addPixmap(square);
    }
    return icon;
}

} // namespace korvana

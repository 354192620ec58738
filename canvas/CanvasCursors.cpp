/*
 * Draws the canvas's mouse cursors in code and hands them out by kind. canvasCursor looks in a
 * cache and on a miss calls make, which picks the drawing function for that kind. Each of these
 * starts from a transparent pixmap, paints its shape and returns a cursor whose hot spot matches
 * the drawn point, so shape and hot spot must be changed together. The QGuiApplication must exist
 * before the first call, because pixmaps need it.
 */
#include "canvas/CanvasCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <optional>

namespace klvr {

namespace {

constexpr int kSize = 32;

QPixmap blank()
{
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined contents, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Black ink with a white rim, so the cursor shows on any picture.
void strokeTwice(QPainter& painter, const QPainterPath& path, const QBrush& fill = Qt::NoBrush)
{
    // The wide white stroke comes first; the thin black one on top leaves a white pixel showing on
    // each side.
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(fill);
    painter.drawPath(path);
}

QCursor dashedCross()
{
    QPixmap pixmap = blank();
    QPainter painter(&pixmap);
    for (int i = 0; i < kSize; ++i) {
        // Leaves five pixels free around the hot spot at 15, so the target stays visible.
        if (i >= 13 && i <= 17)
            continue; // open centre
        // Dashes are two pixels long: i = 0 and 1 are black, 2 and 3 white, 4 and 5 black again.
        const QColor ink = (i / 2) % 2 ? Qt::white : Qt::black;
        painter.setPen(ink);
        painter.drawPoint(i, 15);
        painter.drawPoint(15, i);
    }
    painter.setPen(Qt::black);
    painter.drawPoint(15, 15);
    return QCursor(pixmap, 15, 15);
}

QCursor ringCross()
{
    QPixmap pixmap = blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half coordinates put a one-pixel line in the middle of a pixel: x = 15.5 fills column 15 and
    // y = 16.5 fills row 16, the hot spot.
    path.moveTo(15.5, 2);
    path.lineTo(15.5, 11);
    path.moveTo(15.5, 21);
    path.lineTo(15.5, 30);
    path.moveTo(2, 16.5);
    path.lineTo(11, 16.5);
    path.moveTo(20, 16.5);
    path.lineTo(29, 16.5);
    path.addEllipse(QPointF(15.5, 16.5), 3, 3);
    strokeTwice(painter, path);
    return QCursor(pixmap, 15, 16);
}

QCursor eyedropper()
{
    QPixmap pixmap = blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the hot spot and turns +x to the upper right, so the tip drawn at (0, 0)
    // lands on pixel (8, 22).
    painter.translate(8, 22);
    painter.rotate(-45);
    QPainterPath tube; // along +x from the tip
    tube.moveTo(0, 0);
    tube.lineTo(3, -1.5);
    tube.lineTo(14, -1.5);
    tube.lineTo(14, 1.5);
    tube.lineTo(3, 1.5);
    tube.closeSubpath();
    strokeTwice(painter, tube, Qt::white);
    QPainterPath collar;
    collar.addRect(QRectF(14, -3.5, 3, 7));
    strokeTwice(painter, collar, Qt::black);
    QPainterPath bulb;
    bulb.addRoundedRect(QRectF(17, -3, 6, 6), 3, 3);
    strokeTwice(painter, bulb, Qt::black);
    return QCursor(pixmap, 8, 22);
}

QCursor textArrow()
{
    QPixmap pixmap = blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(4.5, 3.5);
    arrow.lineTo(4.5, 18.5);
    arrow.lineTo(8, 15);
    arrow.lineTo(10.5, 20.5);
    arrow.lineTo(12.5, 19.5);
    arrow.lineTo(10, 14);
    arrow.lineTo(14.5, 14);
    arrow.closeSubpath();
    strokeTwice(painter, arrow, Qt::white);
    QPainterPath tee;
    tee.addRect(QRectF(16.5, 17.5, 11, 2));
    tee.addRect(QRectF(21, 19.5, 2, 9));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    painter.drawPath(tee);
    return QCursor(pixmap, 4, 3);
}

QCursor hand(bool closed)
{
    QPixmap pixmap = blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const qreal fingerTop = closed ? 11.5 : 5.5;
    // Four fingers side by side, then the palm and the thumb, united into one outline.
    for (int i = 0; i < 4; ++i) {
        const qreal x = 10.5 + i * 3.5;
        // The outer two fingers start 2 pixels lower than the middle ones.
        const qreal top = fingerTop + (i == 0 || i == 3 ? 2 : 0);
        shape.addRoundedRect(QRectF(x, top, 3.5, 14), 1.75, 1.75);
    }
    shape.addRoundedRect(QRectF(10.5, 15.5, 14, 11), 4, 4);
    QPainterPath thumb;
    if (closed)
        thumb.addRoundedRect(QRectF(7.5, 15.5, 5, 6), 2.5, 2.5);
    else {
        thumb.moveTo(11, 23);
        thumb.lineTo(5.5, 16);
        thumb.lineTo(7.5, 14);
        thumb.lineTo(12, 18);
        thumb.closeSubpath();
    }
    // Without the union, the edges inside the hand would be stroked too, and overlapping parts
    // could cancel out in the fill.
    shape = shape.united(thumb).simplified();
    strokeTwice(painter, shape, Qt::white);
    return QCursor(pixmap, 16, closed ? 17 : 16);
}

QCursor make(CanvasCursor which)
{
    switch (which) {
    case CanvasCursor::Warp: return dashedCross();
    case CanvasCursor::Shape: return ringCross();
    case CanvasCursor::Pick: return eyedropper();
    case CanvasCursor::Text: return textArrow();
    case CanvasCursor::HandOpen: return hand(false);
    case CanvasCursor::HandClosed: return hand(true);
    case CanvasCursor::Arrow: break;
    }
    return QCursor(Qt::ArrowCursor);
}

} // namespace

QCursor canvasCursor(CanvasCursor which)
{
    // Drawn once per run; cursors are shared, read-only resources.
    static std::array<std::optional<QCursor>, 7> cache;
    // The enum value is the index, so the array needs one slot for each enumerator; adding a
    // cursor means raising the 7.
    auto& slot = cache[static_cast<std::size_t>(which)];
    if (!slot)
        slot = make(which);
    return *slot;
}

} // namespace klvr

/*
 * Builds the mouse cursor for a tool on its first request and keeps it for later ones.
 * toolCursor() looks in its cache and calls make() on a miss; make() paints a shape into a
 * transparent pixmap, loads a picture from the resources or falls back to the platform's arrow.
 * Hot spots are written as fixed points in the 32 x 32 grid, so they must be changed along with
 * the shapes they sit on.
 */
#include "canvas/ToolCursors.h"

#include "resources/Resources.h"

#include <QGuiApplication>
#include <QIcon>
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
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Black ink with a white rim, so the cursor shows on any picture.
void strokeTwice(QPainter& painter, const QPainterPath& path, const QBrush& fill = Qt::NoBrush)
{
    // The 3 wide white line goes first; the 1 wide black one over it leaves a pixel of white on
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
        if (i >= 13 && i <= 17)
            continue; // open centre
        // Dashes are two pixels long: 0 and 1 are black, 2 and 3 white, and so on.
        const QColor ink = (i / 2) % 2 ? Qt::white : Qt::black;
        painter.setPen(ink);
        painter.drawPoint(i, 15);
        painter.drawPoint(15, i);
    }
    // A single dot in the gap marks the hot spot.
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
    // Pixel (15, 16) has its centre at (15.5, 16.5), the middle of the ring.
    return QCursor(pixmap, 15, 16);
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
    // The stem spans 21 to 23, centred under the bar's 16.5 to 27.5.
    tee.addRect(QRectF(21, 19.5, 2, 9));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    painter.drawPath(tee);
    return QCursor(pixmap, 4, 3);
}

// A cursor picture from the program's resources (32 x 32) with its hot spot: the pointer's
// tip or the hand's centre.
QCursor pictureCursor(const char* name, int hotX, int hotY)
{
    klvr::initResources();
    // At ratio 2 the picture is rendered with 64 x 64 device pixels, while the hot spot still
    // counts in 32 x 32.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QPixmap picture = QIcon(QStringLiteral(":/cursors/cursor-%1.svg").arg(QLatin1String(name)))
                                .pixmap(QSize(32, 32), ratio);
    return QCursor(picture, hotX, hotY);
}

QCursor make(ToolCursor which)
{
    switch (which) {
    case ToolCursor::Warp: return dashedCross();
    case ToolCursor::Shape: return ringCross();
    case ToolCursor::Pick: return pictureCursor("pick", 3, 29);
    case ToolCursor::Text: return textArrow();
    case ToolCursor::HandOpen: return pictureCursor("hand-open", 16, 16);
    case ToolCursor::HandClosed: return pictureCursor("hand-closed", 16, 17);
    case ToolCursor::Arrow: break;
    }
    return QCursor(Qt::ArrowCursor);
}

} // namespace

QCursor toolCursor(ToolCursor which)
{
    // Made once per run; cursors are shared, read-only resources.
    static std::array<std::optional<QCursor>, 7> cache;
    // The enumerator is the index: Arrow, the last, is 6, so a further one needs a larger array.
    auto& slot = cache[static_cast<std::size_t>(which)];
    if (!slot)
        slot = make(which);
    return *slot;
}

} // namespace klvr

#include "document/DrawingOps.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

// Coordinates name picture pixels. A filled box (x, y, w, h) covers the pixels x … x + w − 1;
// pen strokes run through the centres of the pixels they name, so a line of odd width stays
// crisp on its pixel rows instead of smearing half-tones over the neighbours.

namespace klvr::draw {

namespace {

// Shift that puts pen geometry on pixel centres.
constexpr qreal kPixelCentre = 0.5;

void prepareAntialiased(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QPen colourPen(QRgb color, int size)
{
    // Flat ends and mitred corners, so a rectangle's corners are square.
    return QPen(QBrush(QColor::fromRgb(color)), static_cast<qreal>(size), Qt::SolidLine, Qt::FlatCap,
                Qt::MiterJoin);
}

void drawOutline(QPainter& painter, Shape shape, QPointF p, QPointF q, const QRectF& box)
{
    switch (shape) {
    case Shape::Line: painter.drawLine(p, q); break;
    case Shape::Rectangle:
    case Shape::FilledRectangle: painter.drawRect(box); break;
    case Shape::Ellipse:
    case Shape::FilledEllipse: painter.drawEllipse(box); break;
    }
}

QRect boxBetween(QPoint p, QPoint q)
{
    return QRect(std::min(p.x(), q.x()), std::min(p.y(), q.y()), std::abs(p.x() - q.x()), std::abs(p.y() - q.y()));
}

// The distance from a to b (integer squares, float root) and the unit step along it.
struct Step {
    double length;
    double ux;
    double uy;
};

Step stepFrom(QPoint a, QPoint b)
{
    const qint64 dx = qint64(b.x()) - a.x();
    const qint64 dy = qint64(b.y()) - a.y();
    const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    return {length, dx / length, dy / length};
}

// One eraser block with its top-left at (x0, y0): cut at the left or top edge it keeps its
// full size and moves inward; at the right or bottom edge it ends at the last pixel.
void restoreBlock(QImage& target, const QImage& original, qint64 x0, qint64 y0, int size)
{
    const qint64 width = std::min(target.width(), original.width());
    const qint64 height = std::min(target.height(), original.height());
    x0 = std::max<qint64>(x0, 0);
    y0 = std::max<qint64>(y0, 0);
    const qint64 columns = std::min<qint64>(size, width - x0);
    const qint64 rows = std::min<qint64>(size, height - y0);
    if (columns <= 0 || rows <= 0)
        return;
    const int bytesPerPixel = target.depth() / 8;
    const auto offset = static_cast<size_t>(x0) * bytesPerPixel;
    const auto count = static_cast<size_t>(columns) * bytesPerPixel;
    for (qint64 y = y0; y < y0 + rows; ++y)
        std::memcpy(target.scanLine(static_cast<int>(y)) + offset, original.constScanLine(static_cast<int>(y)) + offset,
                    count);
}

// Logical dots per inch of the screen the text is seen on; 96 without a screen.
qreal screenDpi()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->logicalDotsPerInchY();
    }
    return 96.0;
}

} // namespace

void paintStroke(QImage& picture, QPoint a, QPoint b, int size, QRgb color)
{
    QPainter painter(&picture);
    prepareAntialiased(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(color));
    const int half = size / 2;
    if (a == b) {
        painter.drawEllipse(QRectF(a.x() - half, a.y() - half, size, size));
        return;
    }
    const Step step = stepFrom(a, b);
    for (qint64 t = 0; t < step.length; ++t)
        painter.drawEllipse(QRectF(a.x() - half + t * step.ux, a.y() - half + t * step.uy, size, size));
}

void shapeCommit(QImage& picture, Shape shape, QPoint p, QPoint q, int size, QRgb color)
{
    QPainter painter(&picture);
    prepareAntialiased(painter);
    const QRect box = boxBetween(p, q);
    switch (shape) {
    case Shape::FilledRectangle:
    case Shape::FilledEllipse:
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(color));
        if (shape == Shape::FilledRectangle)
            painter.drawRect(QRectF(box));
        else
            painter.drawEllipse(QRectF(box));
        break;
    case Shape::Line:
    case Shape::Rectangle:
    case Shape::Ellipse:
        painter.setPen(colourPen(color, size));
        painter.setBrush(Qt::NoBrush);
        painter.translate(kPixelCentre, kPixelCentre);
        drawOutline(painter, shape, p, q, QRectF(box));
        break;
    }
}

QRect shapeOverlayRect(QPoint p, QPoint q)
{
    const QRect box = boxBetween(p, q);
    return QRect(box.topLeft(), QSize(box.width() + 2, box.height() + 2));
}

void shapePreview(QPainter& overlay, Shape shape, QPoint p, QPoint q, const QPen& outlinePen)
{
    const QRect box = boxBetween(p, q);
    const QPoint origin = box.topLeft();
    QPen dashed(outlinePen);
    dashed.setDashPattern({8, 4});
    dashed.setCapStyle(Qt::FlatCap);
    overlay.save();
    overlay.setRenderHint(QPainter::Antialiasing, false);
    overlay.setPen(dashed);
    overlay.setBrush(Qt::NoBrush);
    drawOutline(overlay, shape, p - origin, q - origin, QRectF(QPointF(0, 0), QSizeF(box.size())));
    overlay.restore();
}

void eraseStroke(QImage& target, const QImage& original, QPoint a, QPoint b, int size)
{
    if (size <= 0 || target.isNull() || original.isNull())
        return;
    QImage converted;
    const QImage* source = &original;
    if (original.format() != target.format()) {
        converted = original.convertToFormat(target.format());
        source = &converted;
    }
    const int half = size / 2;
    if (a == b) {
        restoreBlock(target, *source, qint64(a.x()) - half, qint64(a.y()) - half, size);
        return;
    }
    double x = double(a.x()) - half;
    double y = double(a.y()) - half;
    // ⌈length⌉ blocks, the first one step past a.
    const Step step = stepFrom(a, b);
    for (qint64 k = 0; k < step.length; ++k) {
        x += step.ux;
        y += step.uy;
        restoreBlock(target, *source, static_cast<qint64>(x), static_cast<qint64>(y), size);
    }
}

namespace {
int bounded(qint64 v)
{
    return int(std::clamp<qint64>(v, INT_MIN / 2, INT_MAX / 2));
}

// The box between a and b widened by `reach` on every side.
QRect widened(QPoint a, QPoint b, qint64 reach)
{
    return QRect(QPoint(bounded(qint64(std::min(a.x(), b.x())) - reach), bounded(qint64(std::min(a.y(), b.y())) - reach)),
                 QPoint(bounded(qint64(std::max(a.x(), b.x())) + reach), bounded(qint64(std::max(a.y(), b.y())) + reach)));
}
} // namespace

QRect strokeBounds(QPoint a, QPoint b, int size)
{
    // A dab reaches `size` / 2 from its path; anti-aliasing one pixel more.
    return widened(a, b, qint64(std::max(size, 0)) / 2 + 2);
}

QRect shapeBounds(QPoint p, QPoint q, int size)
{
    // A mitred corner reaches up to the pen's miter limit (twice its width) from the corner.
    return widened(p, q, 2 * qint64(std::max(size, 0)) + 2);
}

QRect eraseBounds(QPoint a, QPoint b, int size)
{
    const qint64 extent = std::max(size, 0);
    const auto span = [extent](int p, int q) {
        // Blocks start half a block before the path and end a block later; one cut at 0
        // moves inward and so ends at `extent` at the latest.
        const qint64 first = std::max<qint64>(qint64(std::min(p, q)) - extent / 2 - 1, 0);
        const qint64 last = std::max<qint64>(qint64(std::max(p, q)) + extent + 1, extent);
        return std::pair(bounded(first), bounded(last));
    };
    const auto [left, right] = span(a.x(), b.x());
    const auto [top, bottom] = span(a.y(), b.y());
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect textBounds(QPoint at, const QRect& picture)
{
    // Empty when `at` lies right of or below the picture.
    return QRect(at, picture.bottomRight());
}

void drawText(QImage& picture, QPoint at, const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return;
    // A size in points means the height the font has on screen, measured in picture pixels.
    QFont pictureFont(font);
    if (font.pixelSize() <= 0 && font.pointSizeF() > 0)
        pictureFont.setPixelSize(std::max(1, qRound(font.pointSizeF() * screenDpi() / 72.0)));
    QPainter painter(&picture);
    prepareAntialiased(painter);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(pictureFont);
    painter.setPen(QColor::fromRgba(0xFF000000));
    // Room enough for any picture: nothing wraps, the picture edge cuts the text off.
    constexpr qreal kUnbounded = 1 << 24;
    painter.drawText(QRectF(at.x(), at.y(), kUnbounded, kUnbounded), Qt::AlignLeft | Qt::AlignTop, text);
}

} // namespace klvr::draw

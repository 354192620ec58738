#include "document/PrintPage.h"

#include "common/CaptionFont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace klvr {

PageMetrics PageMetrics::of(const QPaintDevice& device)
{
    return {device.width(), device.height(), device.logicalDpiX(), device.logicalDpiY()};
}

namespace {

// `natural` scaled down, aspect kept, until it fits `cell`; never scaled up. Exact integer
// arithmetic, so the limiting side takes the cell's whole length.
QSize fitInto(QSize natural, QSize cell)
{
    if (natural.isEmpty() || cell.isEmpty())
        return {0, 0};
    if (natural.width() <= cell.width() && natural.height() <= cell.height())
        return natural;
    const qint64 w = natural.width();
    const qint64 h = natural.height();
    if (w * cell.height() >= h * cell.width())
        return {cell.width(), int(h * cell.width() / w)};
    return {int(w * cell.height() / h), cell.height()};
}

qint64 areaOf(QSize size)
{
    return qint64(size.width()) * size.height();
}

} // namespace

PageFit fitPrintedPictures(QSize natural, QSize area, int captionLine, int gap)
{
    // Above each other: each picture gets half the height left by the two caption lines.
    const PageFit stacked{PageArrangement::Stacked,
                          fitInto(natural, {area.width(), (area.height() - 2 * captionLine) / 2})};
    if (area.width() <= area.height())
        return stacked;
    // Side by side: each gets half the width left by the gap, under one caption line.
    const PageFit sideBySide{PageArrangement::SideBySide,
                             fitInto(natural, {(area.width() - gap) / 2, area.height() - captionLine})};
    return areaOf(sideBySide.picture) > areaOf(stacked.picture) ? sideBySide : stacked;
}

QRectF PrintLayout::onDevice(const QRectF& rect, const PageMetrics& page) const
{
    if (unitsPerInch <= 0)
        return rect;
    const double sx = page.dpiX / unitsPerInch;
    const double sy = page.dpiY / unitsPerInch;
    return {rect.x() * sx, rect.y() * sy, rect.width() * sx, rect.height() * sy};
}

PrintLayout layoutPrintPage(const QPaintDevice& device, PageSurface surface, QSize picture)
{
    const PageMetrics page = PageMetrics::of(device);

    PrintLayout layout;
    layout.surface = surface;
    // The caption's em size, the printable area and the picture at 72 pixels per inch, all in
    // the surface's unit; 11-point captions either way, so paper shows what the preview shows.
    double fontSize = 0;
    QSize area(page.width, page.height);
    QSize natural;
    if (surface == PageSurface::Preview || page.dpiX <= 0 || page.dpiY <= 0) {
        fontSize = page.dpiX * 11 / 72;
        natural = {picture.width() * page.dpiX / 72, picture.height() * page.dpiY / 72};
    } else {
        layout.unitsPerInch = kPaperUnitsPerInch;
        fontSize = kCaptionPoints * kPaperUnitsPerInch / 72.0;
        area = {int(qint64(page.width) * kPaperUnitsPerInch / page.dpiX),
                int(qint64(page.height) * kPaperUnitsPerInch / page.dpiY)};
        natural = {picture.width() * kPaperUnitsPerInch / 72, picture.height() * kPaperUnitsPerInch / 72};
    }

    QFont font = BoldTahoma();
    font.setItalic(true);
    // Fonts are sized in points against the device's resolution; this gives `fontSize` units.
    const int fontDpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 72;
    font.setPointSizeF(std::max(1.0, fontSize) * 72.0 / fontDpi);
    layout.captionFont = font;
    layout.lineHeight = QFontMetricsF(font, const_cast<QPaintDevice*>(&device)).lineSpacing();
    const int line = int(std::ceil(layout.lineHeight));
    layout.captionLine = line;

    // Side by side, the columns stand a caption line apart.
    const PageFit fit = fitPrintedPictures(natural, area, line, line);
    layout.arrangement = fit.arrangement;
    const int w = fit.picture.width();
    const int h = fit.picture.height();
    if (fit.arrangement == PageArrangement::Stacked) {
        layout.firstCaption = {0, 0, area.width(), line};
        layout.firstPicture = {0, line, w, h};
        layout.secondCaption = {0, line + h, area.width(), line};
        layout.secondPicture = {0, 2 * line + h, w, h};
    } else {
        const int second = w + line;
        layout.firstCaption = {0, 0, w, line};
        layout.firstPicture = {0, line, w, h};
        layout.secondCaption = {second, 0, area.width() - second, line};
        layout.secondPicture = {second, line, w, h};
    }
    return layout;
}

namespace {

// Left- and top-aligned in its line, on one line, shortened to the line's width. An italic
// letter leans out of its advance: the text moves right by what its first letter leans out
// to the left, and keeps room on the right for what its last letter leans out there.
void drawCaption(QPainter& painter, const QRect& line, const QString& text)
{
    if (text.isEmpty())
        return;
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double lean = metrics.height() * 0.25;
    QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0.0, line.width() - lean));
    const double left = std::max(0.0, -metrics.tightBoundingRect(shown).left());
    if (left > 0)
        shown = metrics.elidedText(text, Qt::ElideRight, std::max(0.0, line.width() - lean - left));
    painter.drawText(QRectF(QPointF(line.left() + left, line.top()), QSizeF()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, shown);
}

} // namespace

void drawPrintPage(QPainter& painter, PageSurface surface, const QImage& original, const QImage& edited,
                   const QString& topLeft, const QString& topRight)
{
    const QPaintDevice& device = *painter.device();
    const PrintLayout layout = layoutPrintPage(device, surface, edited.size());
    const PageMetrics page = PageMetrics::of(device);

    painter.save();
    if (layout.unitsPerInch > 0)
        painter.scale(page.dpiX / layout.unitsPerInch, page.dpiY / layout.unitsPerInch);
    // Bilinear, as the graphics library draws scaled pictures unless told otherwise.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QColor(0, 0, 0));
    painter.setFont(layout.captionFont);

    drawCaption(painter, layout.firstCaption, topLeft);
    painter.drawImage(QRectF(layout.firstPicture), original, QRectF(original.rect()));
    drawCaption(painter, layout.secondCaption, topRight);
    painter.drawImage(QRectF(layout.secondPicture), edited, QRectF(edited.rect()));
    painter.restore();
}

} // namespace klvr

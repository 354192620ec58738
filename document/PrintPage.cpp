#include "document/PrintPage.h"

#include "common/CaptionFont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

namespace klvr {

PageMetrics PageMetrics::of(const QPaintDevice& device)
{
    return {device.width(), device.height(), device.logicalDpiX(), device.logicalDpiY()};
}

QSize fitPrintedPicture(QSize picture, const PageMetrics& page)
{
    // The picture at 72 pixels per inch.
    int w = picture.width() * page.dpiX / 72;
    int h = picture.height() * page.dpiY / 72;

    // The longer side becomes the printable width.
    if (w > page.width) {
        const double r = double(w) / double(h);
        if (r > 1) {
            w = page.width;
            h = int(page.width / r);
        } else if (r < 1) {
            w = int(page.width * r);
            h = page.width;
        } else {
            w = h = page.width;
        }
    }
    // Two pictures above each other: the longer side becomes half the printable height.
    if (2 * h > page.height) {
        const int half = page.height / 2;
        const double r2 = double(h) / double(w);
        if (r2 > 1) {
            h = half;
            w = int(half / r2);
        } else if (r2 < 1) {
            h = int(half * r2);
            w = half;
        } else {
            w = h = half;
        }
    }
    return {w, h};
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
    const QSize fitted = fitPrintedPicture(picture, page);

    PrintLayout layout;
    layout.surface = surface;
    // The caption's em size in the surface's unit: 11 points either way, so paper shows what
    // the preview shows.
    double fontSize = 0;
    int w = fitted.width();
    int h = fitted.height();
    if (surface == PageSurface::Preview) {
        fontSize = page.dpiX * 11 / 72;
    } else {
        layout.unitsPerInch = kPaperUnitsPerInch;
        fontSize = kCaptionPoints * kPaperUnitsPerInch / 72.0;
        w = w * kPaperUnitsPerInch / page.dpiX;
        h = h * kPaperUnitsPerInch / page.dpiY;
    }

    QFont font = BoldTahoma();
    font.setItalic(true);
    // Fonts are sized in points against the device's resolution; this gives `fontSize` units.
    const int fontDpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 72;
    font.setPointSizeF(fontSize * 72.0 / fontDpi);
    layout.captionFont = font;
    layout.lineHeight = QFontMetricsF(font, const_cast<QPaintDevice*>(&device)).lineSpacing();

    const double f = layout.lineHeight;
    const int fi = int(f);
    layout.firstCaption = {0, 0};
    layout.firstPicture = {0, fi, w, h};
    layout.secondCaption = {0, h + f};
    layout.secondPicture = {0, h + 2 * fi, w, h};
    return layout;
}

namespace {

// Left- and top-aligned at `origin`, on one line, unclipped.
void drawCaption(QPainter& painter, QPointF origin, const QString& text)
{
    if (!text.isEmpty())
        painter.drawText(QRectF(origin, QSizeF()), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, text);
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

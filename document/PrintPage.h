// The printed page of a job: the original picture above the edited picture, each under a
// caption line, sized from the device's printable area and resolution. The same drawing serves
// the print preview (in device pixels), paper (in 1/300 inch) and PDF files written without a
// printer.
#pragma once

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

class QImage;
class QPainter;
class QPaintDevice;

namespace klvr {

// What a page is drawn on: the printable area in device pixels and the device's resolution.
struct PageMetrics {
    int width = 0;  // PW
    int height = 0; // PH
    int dpiX = 0;   // DX
    int dpiY = 0;   // DY

    static PageMetrics of(const QPaintDevice& device);
};

// Where the page is drawn: the preview keeps device pixels, paper works in 1/300 inch.
enum class PageSurface { Preview, Paper };

// The size of each picture on the page in device pixels: the picture at 72 pixels per inch,
// fitted to the printable width and then to half the printable height.
QSize fitPrintedPicture(QSize picture, const PageMetrics& page);

// The page's geometry in the surface's own unit (device pixels or 1/300 inch).
struct PrintLayout {
    PageSurface surface = PageSurface::Preview;
    double unitsPerInch = 0; // 0 when the unit is the device pixel
    QFont captionFont;       // sized in the surface's unit
    double lineHeight = 0;   // F: the caption font's line height on the surface
    QPointF firstCaption;    // top-left of the caption above the original
    QRect firstPicture;
    QPointF secondCaption;   // top-left of the caption above the edited picture
    QRect secondPicture;

    // A rectangle of the layout in device pixels of a device with the given metrics.
    QRectF onDevice(const QRectF& rect, const PageMetrics& page) const;
};

// Captions are 11 points on either surface.
constexpr double kCaptionPoints = 11.0;
// The paper surface's unit: 1/300 inch.
constexpr int kPaperUnitsPerInch = 300;

// Lays the page out for pictures of `picture` size on `device`.
PrintLayout layoutPrintPage(const QPaintDevice& device, PageSurface surface, QSize picture);

// Draws the page with `painter` (active on the page's device, untransformed): `topLeft` above
// the original and `topRight` above the edited picture; an empty caption draws nothing but
// keeps its line.
void drawPrintPage(QPainter& painter, PageSurface surface, const QImage& original, const QImage& edited,
                   const QString& topLeft, const QString& topRight);

} // namespace klvr

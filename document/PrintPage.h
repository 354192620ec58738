// The printed page of a job: the original picture and the edited picture, each under a
// caption line, sized from the device's printable area and resolution. The same drawing serves
// the print preview (in device pixels), paper (in 1/300 inch) and PDF files written without a
// printer.
#pragma once

#include <QFont>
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

// How the two pictures stand: the original above the edited picture, or (on a page wider
// than tall, where that makes them larger) left of it.
enum class PageArrangement { Stacked, SideBySide };

// The size both pictures take on a page, and how they stand.
struct PageFit {
    PageArrangement arrangement = PageArrangement::Stacked;
    QSize picture;
};

// Fits two pictures of `natural` size (a picture at 72 pixels per inch) with a caption line
// of `captionLine` above each into `area`, all in one unit: never larger than natural, the
// picture's aspect kept (truncated to whole units), every line and picture inside the area.
// Side by side the two columns stand `gap` apart; that arrangement is taken only on an area
// wider than tall and only when it gives the larger pictures.
PageFit fitPrintedPictures(QSize natural, QSize area, int captionLine, int gap);

// The page's geometry in the surface's own unit (device pixels or 1/300 inch), relative to
// the top-left corner of the printable area.
struct PrintLayout {
    PageSurface surface = PageSurface::Preview;
    PageArrangement arrangement = PageArrangement::Stacked;
    double unitsPerInch = 0; // 0 when the unit is the device pixel
    QFont captionFont;       // sized in the surface's unit
    double lineHeight = 0;   // the caption font's line spacing on the surface
    int captionLine = 0;     // the room a caption line takes: lineHeight rounded up
    QRect firstCaption;      // the line above the original; its text is cut to its width
    QRect firstPicture;
    QRect secondCaption;     // the line above the edited picture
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
// keeps its line, and a caption wider than its line is shortened with an ellipsis.
void drawPrintPage(QPainter& painter, PageSurface surface, const QImage& original, const QImage& edited,
                   const QString& topLeft, const QString& topRight);

} // namespace klvr

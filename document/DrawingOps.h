// What the drawing tools do to a picture, in picture pixels. The canvas turns mouse input
// into these calls; they know nothing of widgets.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

class QFont;
class QPainter;
class QPen;

namespace klvr::draw {

enum class Shape { Line, Rectangle, FilledRectangle, Ellipse, FilledEllipse };

// Brush: round dabs of diameter `size` one picture pixel apart from a toward b (b itself
// is left to the next call); a == b gives one dab at a. Anti-aliased.
void paintStroke(QImage& picture, QPoint a, QPoint b, int size, QRgb color);

// The finished shape between p and q (either order) with a pen of width `size`, or filled.
void shapeCommit(QImage& picture, Shape shape, QPoint p, QPoint q, int size, QRgb color);

// The overlay rectangle of a rubber band between frame points p and q:
// (min x, min y, |dx| + 2, |dy| + 2).
QRect shapeOverlayRect(QPoint p, QPoint q);
// Draws the rubber band (filled shapes as their outline) into an overlay whose top-left is
// shapeOverlayRect(p, q).topLeft(), with the outline pen dashed 8, 4.
void shapePreview(QPainter& overlay, Shape shape, QPoint p, QPoint q, const QPen& outlinePen);

// Eraser: restores square blocks of `original` into `target` from a toward b (one block at
// a when a == b); blocks are clipped inside the picture: cut at the left or top edge a block
// keeps its size and moves inward, at the right or bottom edge it reaches the last pixel.
void eraseStroke(QImage& target, const QImage& original, QPoint a, QPoint b, int size);

// Text tool: draws `text` (lines as typed) in opaque black with its top-left at `at`, cut off
// at the picture edge. A font sized in points is drawn at the pixel height it has on screen
// (the primary screen's logical dots per inch, 96 without a screen).
void drawText(QImage& picture, QPoint at, const QString& text, const QFont& font);

// The pixels an operation may change, for announcing them (not clipped to the picture):
// brush dabs between a and b of diameter `size`,
QRect strokeBounds(QPoint a, QPoint b, int size);
// a shape between p and q with a pen of width `size` (mitred corners reach further),
QRect shapeBounds(QPoint p, QPoint q, int size);
// eraser blocks from a toward b (a block cut at the left or top edge moves inward),
QRect eraseBounds(QPoint a, QPoint b, int size);
// and text drawn at `at` in `picture`: everything right of and below it.
QRect textBounds(QPoint at, const QRect& picture);

} // namespace klvr::draw

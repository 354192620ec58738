// A tool of the editing canvas. The canvas runs the common steps of a stroke (read-only
// check, capture, anchor, repaint, modified flag) and forwards the raw mouse events to the
// current tool, which reaches the canvas only through ToolCanvas. A tool turns input into
// the document's operations; the document changes its pictures and announces the changed
// rectangle, which the views repaint.
#pragma once

#include "canvas/ToolCursors.h"
#include "document/DrawingOps.h"
#include "warp/WarpTypes.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>

class QPainter;
class QPen;

namespace klvr {

class UiPrompt;

// What a tool may ask of the canvas. Points are canvas client coordinates unless named
// otherwise; pictures may be missing (then the tool does nothing).
class ToolCanvas {
public:
    virtual ~ToolCanvas() = default;

    virtual QPoint ToPicture(QPoint p) const = 0;
    virtual QPoint ToFrame(QPoint p) const = 0;
    // The button-down point of the stroke (the timed tools advance it after every tick).
    virtual QPoint anchor() const = 0;

    virtual int brushSize() const = 0;
    virtual QRgb color() const = 0;
    virtual void setColor(QRgb color) = 0;
    virtual const QPen& outlinePen() const = 0;

    // The document's operations with the current brush size and colour, at canvas points.
    // The undo snapshot, taken before an edit.
    virtual void TakeUndoSnapshot() = 0;
    // One warp-library step from a to b.
    virtual void warp(QPoint a, QPoint b, DistortType kind) = 0;
    virtual void paintStroke(QPoint a, QPoint b) = 0;
    virtual void drawShape(draw::Shape shape, QPoint a, QPoint b) = 0;
    // Eraser blocks into the edited picture, or into the warp source.
    virtual void eraseStroke(QPoint a, QPoint b, bool warpSource) = 0;
    virtual void drawText(QPoint at, const QString& text, const QFont& font) = 0;
    // The shown picture's pixel under `p`; false outside the picture.
    virtual bool pixelAt(QPoint p, QRgb& pixel) const = 0;
    // Marks the document modified (the stroke changed it).
    virtual void SetModifiedFlag() = 0;
    virtual void UpdateColorSwatch() = 0;

    // A new overlay over `frameRect` (frame coordinates) painted by `paint` in overlay
    // coordinates.
    virtual void drawOverlay(const QRect& frameRect, const std::function<void(QPainter&)>& paint) = 0;

    // The stroke timer of the timed warp tools.
    virtual void startTimedStroke(DistortType kind) = 0;
    virtual void stopTimedStroke() = 0;

    virtual void PanBoth(QPoint previous, QPoint current) = 0;
    virtual void setToolCursor(ToolCursor cursor) = 0;
    // The seam through which dialogs run, and the window they belong to.
    virtual UiPrompt& prompt() const = 0;
    virtual QWidget* dialogParent() = 0;
};

class CanvasTool {
public:
    enum class Press {
        Stroke, // the stroke begins: capture, anchor, repaint, modified flag follow
        Done,   // the tool acted at once; no stroke
    };
    enum class Outline { None, Ellipse, Square };

    explicit CanvasTool(ToolCanvas& canvas) : m_canvas(canvas) {}
    virtual ~CanvasTool() = default;
    CanvasTool(const CanvasTool&) = delete;
    CanvasTool& operator=(const CanvasTool&) = delete;

    virtual Press press(QPoint p) = 0;
    // A move with the button held, from the previous event's point.
    virtual void move(QPoint last, QPoint p) { (void)last, (void)p; }
    virtual void release(QPoint last, QPoint p) { (void)last, (void)p; }
    // The stroke was abandoned (Escape); the canvas has already stopped the timer.
    virtual void cancel() {}

    // The only tool a read-only canvas accepts.
    virtual bool worksReadOnly() const { return false; }
    virtual ToolCursor cursor(bool buttonDown) const = 0;
    virtual Outline outline() const { return Outline::None; }

protected:
    ToolCanvas& canvas() const { return m_canvas; }

private:
    ToolCanvas& m_canvas;
};

} // namespace klvr

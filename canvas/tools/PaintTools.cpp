#include "canvas/tools/PaintTools.h"

#include "canvas/PictureOps.h"

#include <QPainter>

namespace klvr {

namespace {
// Filled shapes show the outline of their shape while dragged.
draw::Shape outlineOf(draw::Shape shape)
{
    switch (shape) {
    case draw::Shape::FilledRectangle: return draw::Shape::Rectangle;
    case draw::Shape::FilledEllipse: return draw::Shape::Ellipse;
    default: return shape;
    }
}
} // namespace

CanvasTool::Press BrushTool::press(QPoint p)
{
    canvas().TakeUndoSnapshot();
    paint(p, p);
    return Press::Stroke;
}

void BrushTool::move(QPoint last, QPoint p)
{
    paint(last, p);
    canvas().renderBackBuffer();
}

void BrushTool::release(QPoint last, QPoint p)
{
    paint(last, p);
}

void BrushTool::paint(QPoint a, QPoint b)
{
    if (QImage* shown = canvas().shownPicture())
        canvas().ops().paintStroke(*shown, canvas().ToPicture(a), canvas().ToPicture(b),
                                   canvas().brushSize(), canvas().color());
}

CanvasTool::Press ShapeTool::press(QPoint)
{
    return Press::Stroke;
}

void ShapeTool::move(QPoint, QPoint p)
{
    const QPoint from = canvas().ToFrame(canvas().anchor());
    const QPoint to = canvas().ToFrame(p);
    const draw::Shape shape = outlineOf(m_shape);
    canvas().drawOverlay(draw::shapeOverlayRect(from, to), [&](QPainter& painter) {
        canvas().ops().shapePreview(painter, shape, from, to, canvas().outlinePen());
    });
}

void ShapeTool::release(QPoint, QPoint p)
{
    canvas().TakeUndoSnapshot();
    if (QImage* shown = canvas().shownPicture())
        canvas().ops().shapeCommit(*shown, m_shape, canvas().ToPicture(canvas().anchor()),
                                   canvas().ToPicture(p), canvas().brushSize(), canvas().color());
}

CanvasTool::Press EraserTool::press(QPoint p)
{
    canvas().TakeUndoSnapshot();
    // The first block goes into the second picture (the warp source), so that a later warp
    // does not bring the erased content back.
    erase(canvas().secondPicture(), p, p);
    return Press::Stroke;
}

void EraserTool::move(QPoint last, QPoint p)
{
    erase(canvas().shownPicture(), last, p);
    canvas().renderBackBuffer();
}

void EraserTool::release(QPoint last, QPoint p)
{
    erase(canvas().shownPicture(), last, p);
}

void EraserTool::erase(QImage* target, QPoint a, QPoint b)
{
    const QImage* original = canvas().originalPicture();
    if (target && original)
        canvas().ops().eraseStroke(*target, *original, canvas().ToPicture(a), canvas().ToPicture(b),
                                   canvas().brushSize());
}

} // namespace klvr

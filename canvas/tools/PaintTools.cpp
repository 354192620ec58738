#include "canvas/tools/PaintTools.h"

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
    canvas().paintStroke(p, p);
    return Press::Stroke;
}

void BrushTool::move(QPoint last, QPoint p)
{
    canvas().paintStroke(last, p);
}

void BrushTool::release(QPoint last, QPoint p)
{
    canvas().paintStroke(last, p);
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
        draw::shapePreview(painter, shape, from, to, canvas().outlinePen());
    });
}

void ShapeTool::release(QPoint, QPoint p)
{
    canvas().TakeUndoSnapshot();
    canvas().drawShape(m_shape, canvas().anchor(), p);
}

CanvasTool::Press EraserTool::press(QPoint p)
{
    canvas().TakeUndoSnapshot();
    // The first block goes into the second picture (the warp source), so that a later warp
    // does not bring the erased content back.
    canvas().eraseStroke(p, p, true);
    return Press::Stroke;
}

void EraserTool::move(QPoint last, QPoint p)
{
    canvas().eraseStroke(last, p, false);
}

void EraserTool::release(QPoint last, QPoint p)
{
    canvas().eraseStroke(last, p, false);
}

} // namespace klvr

#include "canvas/tools/WarpTools.h"

namespace klvr {

CanvasTool::Press DragTool::press(QPoint)
{
    canvas().TakeUndoSnapshot();
    return Press::Stroke;
}

void DragTool::move(QPoint last, QPoint p)
{
    canvas().warp(last, p, DistortDrag);
}

void DragTool::release(QPoint, QPoint)
{
    canvas().stopTimedStroke();
}

CanvasTool::Press TimedWarpTool::press(QPoint p)
{
    canvas().TakeUndoSnapshot();
    // The first step comes at once, so that the picture answers the button without
    // waiting a timer period; the timer carries on from there.
    canvas().warp(p, p, m_kind);
    canvas().startTimedStroke(m_kind);
    return Press::Stroke;
}

void TimedWarpTool::release(QPoint, QPoint)
{
    canvas().stopTimedStroke();
}

CanvasTool::Press ProtectTool::press(QPoint p)
{
    canvas().TakeUndoSnapshot();
    canvas().warp(p, p, m_kind);
    return Press::Stroke;
}

void ProtectTool::move(QPoint last, QPoint p)
{
    canvas().warp(last, p, m_kind);
}

void ProtectTool::release(QPoint last, QPoint p)
{
    canvas().warp(last, p, m_kind);
}

} // namespace klvr

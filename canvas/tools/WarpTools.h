// The tools that deform the picture through the warp library: Drag (one step per mouse
// move), the timed tools Grow, Shrink and Reconstruct (one step on button-down, then one per
// timer tick), and Protect and Delete protected area (one step per event).
#pragma once

#include "canvas/tools/CanvasTool.h"

namespace klvr {

class DragTool : public CanvasTool {
public:
    using CanvasTool::CanvasTool;
    Press press(QPoint p) override;
    void move(QPoint last, QPoint p) override;
    void release(QPoint last, QPoint p) override;
    ToolCursor cursor(bool) const override { return ToolCursor::Warp; }
    Outline outline() const override { return Outline::Ellipse; }
};

class TimedWarpTool : public CanvasTool {
public:
    TimedWarpTool(ToolCanvas& canvas, DistortType kind) : CanvasTool(canvas), m_kind(kind) {}
    Press press(QPoint p) override;
    void release(QPoint last, QPoint p) override;
    ToolCursor cursor(bool) const override { return ToolCursor::Warp; }
    Outline outline() const override { return Outline::Ellipse; }

private:
    DistortType m_kind;
};

class ProtectTool : public CanvasTool {
public:
    ProtectTool(ToolCanvas& canvas, DistortType kind) : CanvasTool(canvas), m_kind(kind) {}
    Press press(QPoint p) override;
    void move(QPoint last, QPoint p) override;
    void release(QPoint last, QPoint p) override;
    ToolCursor cursor(bool) const override { return ToolCursor::Warp; }
    Outline outline() const override { return Outline::Ellipse; }

private:
    DistortType m_kind;
};

} // namespace klvr

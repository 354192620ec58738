// The tools that paint into the shown picture: Brush, the shapes with their rubber bands,
// and the Eraser, which restores the original picture. The pixel work is the document's.
#pragma once

#include "document/DrawingOps.h"
#include "canvas/tools/CanvasTool.h"

namespace klvr {

class BrushTool : public CanvasTool {
public:
    using CanvasTool::CanvasTool;
    Press press(QPoint p) override;
    void move(QPoint last, QPoint p) override;
    void release(QPoint last, QPoint p) override;
    ToolCursor cursor(bool) const override { return ToolCursor::Warp; }
    Outline outline() const override { return Outline::Ellipse; }
};

class ShapeTool : public CanvasTool {
public:
    ShapeTool(ToolCanvas& canvas, draw::Shape shape) : CanvasTool(canvas), m_shape(shape) {}
    Press press(QPoint p) override;
    void move(QPoint last, QPoint p) override;
    void release(QPoint last, QPoint p) override;
    ToolCursor cursor(bool) const override { return ToolCursor::Shape; }

private:
    draw::Shape m_shape;
};

class EraserTool : public CanvasTool {
public:
    using CanvasTool::CanvasTool;
    Press press(QPoint p) override;
    void move(QPoint last, QPoint p) override;
    void release(QPoint last, QPoint p) override;
    ToolCursor cursor(bool) const override { return ToolCursor::Warp; }
    Outline outline() const override { return Outline::Square; }
};

} // namespace klvr

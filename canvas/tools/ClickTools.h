// Tools that do not paint strokes: Pick and Text act once at button-down; Hand pans both
// canvases of the view.
#pragma once

#include "canvas/tools/CanvasTool.h"

namespace klvr {

class PickTool : public CanvasTool {
public:
    using CanvasTool::CanvasTool;
    Press press(QPoint p) override;
    ToolCursor cursor(bool) const override { return ToolCursor::Pick; }
};

class TextTool : public CanvasTool {
public:
    using CanvasTool::CanvasTool;
    Press press(QPoint p) override;
    ToolCursor cursor(bool) const override { return ToolCursor::Text; }
};

class HandTool : public CanvasTool {
public:
    using CanvasTool::CanvasTool;
    Press press(QPoint p) override;
    void move(QPoint last, QPoint p) override;
    bool worksReadOnly() const override { return true; }
    ToolCursor cursor(bool buttonDown) const override
    {
        return buttonDown ? ToolCursor::HandClosed : ToolCursor::HandOpen;
    }
};

} // namespace klvr

/*
 * Builds the canvas's full set of tools up front and hands them out by command id. The constructor
 * gives each tool the same canvas and stores it in an array slot worked out from its id, and
 * lookup repeats that sum. Several ids share a class and differ only in the distortion or shape
 * passed in. The box owns the tools, so a pointer it returns is good only as long as the box
 * lives.
 */
#include "canvas/tools/ToolBox.h"

#include "common/CommandIds.h"
#include "canvas/tools/ClickTools.h"
#include "canvas/tools/PaintTools.h"
#include "canvas/tools/WarpTools.h"

namespace klvr {

ToolBox::ToolBox(ToolCanvas& canvas)
{
    // The slot is the id's distance from tool::Drag, so Drag takes slot 0 and an id may lie at
    // most 15 above it.
    const auto put = [this](int id, std::unique_ptr<CanvasTool> tool) {
        m_tools[static_cast<std::size_t>(id - tool::Drag)] = std::move(tool);
    };
    put(tool::Drag, std::make_unique<DragTool>(canvas));
    put(tool::Grow, std::make_unique<TimedWarpTool>(canvas, DistortGrow));
    put(tool::Shrink, std::make_unique<TimedWarpTool>(canvas, DistortShrink));
    put(tool::Reconstruct, std::make_unique<TimedWarpTool>(canvas, DistortReconstruct));
    put(tool::Protect, std::make_unique<ProtectTool>(canvas, DistortProtect));
    put(tool::Unprotect, std::make_unique<ProtectTool>(canvas, DistortUnprotect));
    put(tool::Brush, std::make_unique<BrushTool>(canvas));
    put(tool::Line, std::make_unique<ShapeTool>(canvas, draw::Shape::Line));
    put(tool::Rectangle, std::make_unique<ShapeTool>(canvas, draw::Shape::Rectangle));
    put(tool::FilledRectangle, std::make_unique<ShapeTool>(canvas, draw::Shape::FilledRectangle));
    put(tool::Ellipse, std::make_unique<ShapeTool>(canvas, draw::Shape::Ellipse));
    put(tool::FilledEllipse, std::make_unique<ShapeTool>(canvas, draw::Shape::FilledEllipse));
    put(tool::Pick, std::make_unique<PickTool>(canvas));
    put(tool::Text, std::make_unique<TextTool>(canvas));
    put(tool::Eraser, std::make_unique<EraserTool>(canvas));
    put(tool::Hand, std::make_unique<HandTool>(canvas));
}

ToolBox::~ToolBox() = default;

CanvasTool* ToolBox::tool(int id) const
{
    // This must come before the subtraction: an id below tool::Drag would wrap to a huge index.
    if (!tool::isTool(id))
        return nullptr;
    return m_tools[static_cast<std::size_t>(id - tool::Drag)].get();
}

} // namespace klvr

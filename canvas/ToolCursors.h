// The canvas's mouse cursor for each tool: the shared cursor pictures where the program has
// them (eyedropper, hands), the rest drawn in code after the shapes the tools are known by.
#pragma once

#include <QCursor>

namespace klvr {

enum class ToolCursor {
    Warp,       // dashed cross-hair: warp tools, Brush, Eraser
    Shape,      // cross-hair with a ring: Line, rectangles, ellipses
    Pick,       // eyedropper
    Text,       // arrow with a capital T
    HandOpen,   // Hand, button up
    HandClosed, // Hand, button down
    Arrow,      // outside the picture, or an unknown tool
};

QCursor toolCursor(ToolCursor which);

} // namespace klvr

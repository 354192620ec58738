// The canvas's mouse cursors, drawn in code after the shapes the tools are known by.
#pragma once

#include <QCursor>

namespace klvr {

enum class CanvasCursor {
    Warp,       // dashed cross-hair: warp tools, Brush, Eraser
    Shape,      // cross-hair with a ring: Line, rectangles, ellipses
    Pick,       // eyedropper
    Text,       // arrow with a capital T
    HandOpen,   // Hand, button up
    HandClosed, // Hand, button down
    Arrow,      // outside the picture, or an unknown tool
};

QCursor canvasCursor(CanvasCursor which);

} // namespace klvr

// The main frame's block at the end of a workspace file: the three watermark texts, the
// tool, the colour, the brush-size slider's maximum and position, a placement record and a
// visibility word for each of the nine bars, and the main window's placement record.
#pragma once

#include "common/WindowPlacement.h"

#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>

namespace klvr {

class Archive;

struct FrameStateBlock {
    // The bars in the order of their records.
    enum Bar { ColorBar, CustomSizeBar, PreviewBar, SizeBar, StatusBar, FileBar, ToolsBar, ZoomBar, CaptureBar };
    static constexpr int kBarCount = 9;

    struct BarRecord {
        WindowPlacement placement;
        std::int32_t visible = 1;
        friend bool operator==(const BarRecord&, const BarRecord&) = default;
    };

    // The fields in file order; reading reports how many of them came in whole.
    enum Field { TopLeft, TopRight, BottomCenter, Tool, Color, BrushMax, BrushSize, FirstBar,
                 FramePlacement = FirstBar + kBarCount, FieldCount };

    QString wmTopLeft;
    QString wmTopRight;
    QString wmBottomCenter;
    std::int32_t tool = 40000;
    QRgb color = 0xFF000000;
    std::int32_t brushMax = 1;
    std::int32_t brushSize = 1;
    std::array<BarRecord, kBarCount> bars{};
    WindowPlacement frame;

    void write(Archive& ar) const;
    // Reads the fields in order until the archive fails; returns the number read completely
    // (FieldCount for a whole block).
    int read(Archive& ar);

    friend bool operator==(const FrameStateBlock&, const FrameStateBlock&) = default;
};

} // namespace klvr

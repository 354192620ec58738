// What an editing canvas needs from the view that owns it.
#pragma once

#include <QPoint>

class CKelvaraDoc;

namespace klvr {

class FrameState;
class UiPrompt;

// Scroll-bar notification codes: the thumb released at a position, the thumb being dragged.
constexpr int kThumbPosition = 4;
constexpr int kThumbTrack = 5;

class CanvasHost {
public:
    virtual ~CanvasHost() = default;

    virtual CKelvaraDoc& document() const = 0;
    virtual FrameState& frameState() const = 0;
    virtual UiPrompt& prompt() const = 0;

    // Scroll-bar notifications of a canvas (code 4 thumb position, 5 thumb track, others
    // ignored); they scroll both canvases.
    virtual void SyncScrollX(int code, int position, bool redraw) = 0;
    virtual void SyncScrollY(int code, int position, bool redraw) = 0;
    // A Hand drag step, in the canvas's client coordinates.
    virtual void PanBoth(QPoint previous, QPoint current) = 0;
    // Ctrl + mouse wheel: one zoom step, as the Zoom in / Zoom out commands.
    virtual void zoomByWheel(bool in) = 0;
    // The Before/After divider: its x in picture pixels while the editable canvas shows it,
    // negative otherwise; moving it (clamped into the picture) repaints the canvas.
    virtual double dividerX() const { return -1; }
    virtual void setDividerX(double) {}
};

} // namespace klvr

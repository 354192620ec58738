// What the document view asks of each of its canvases: the pictures it shows, its zoom, its
// caption and its repaints. The view reaches a canvas only through this and through its
// place as a widget (geometry, scroll bars), never through the canvas's picture control.
#pragma once

#include <QRect>
#include <QSize>

class QImage;

namespace klvr {

class OffsetMesh;

class ViewCanvas {
public:
    virtual ~ViewCanvas() = default;

    // Shows `shown` (with `second`, the picture warp steps read, and the job's mesh) at the
    // current zoom, and lays itself out for it.
    virtual void showPictures(const QImage* shown, const QImage* second, const OffsetMesh* mesh) = 0;
    // Whether these are the pictures it shows.
    virtual bool showsPictures(const QImage* shown, const OffsetMesh* mesh) const = 0;

    virtual int zoom() const = 0;
    // One step up or down the zoom ladder (none past its ends), repainted.
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    // The picture's size at the current zoom.
    virtual QSize zoomedSize() const = 0;

    // The watermark caption: shown or not, and which text (0 top left, 1 top right).
    virtual void setCaption(bool on, int selector) = 0;
    virtual void showCaption(bool on) = 0;

    // Renders and presents everything afresh.
    virtual void Redraw() = 0;
    // Puts what is rendered back on the screen, with the overlay and the mirror axis as they
    // are now (no pixel changed).
    virtual void Present() = 0;
    // Picture pixels `rect` changed: repaints their part.
    virtual void Redraw(const QRect& rect) = 0;
};

} // namespace klvr

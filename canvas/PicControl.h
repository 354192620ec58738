// The window that shows one picture inside a canvas: it is as large as the zoomed picture
// (the canvas moves it to scroll), renders only the visible part into a back buffer, and lays
// a transparent overlay (brush outline, rubber band) over it when presenting.
#pragma once

#include "document/WarpAdapter.h"

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace klvr {
class OffsetMesh;

// What the picture control asks of its canvas.
class PicControlHost {
public:
    virtual ~PicControlHost() = default;
    // x, y: the canvas's scroll position; size: that of the visible picture (ViewRect).
    virtual QRect ViewRect() const = 0;
    // Where the picture is visible, in screen coordinates.
    virtual QRect visibleScreenRect() const = 0;
    virtual bool isReadOnly() const = 0;
    // The watermark text printed as the caption (selector 0: top left, 1: top right).
    virtual QString captionText(int selector) const = 0;
    // Whether protected areas are tinted (an editable canvas while a warp tool is current).
    virtual bool showsProtection() const = 0;
    // Where the mirror axis of mirrored strokes is drawn, in picture pixels; negative: not shown.
    virtual double mirrorAxisX() const { return -1; }
    // The Before/After divider, in picture pixels (negative: none): left of it the control
    // shows `beforePicture()` in place of its own picture.
    virtual double dividerX() const { return -1; }
    virtual const QImage* beforePicture() const { return nullptr; }
    // The face's landmarks drawn over the picture, in picture pixels; none: nothing drawn.
    virtual std::vector<QPointF> facePoints() const { return {}; }
};
} // namespace klvr

class CPicControl : public QWidget {
    Q_OBJECT
public:
    explicit CPicControl(klvr::PicControlHost& host, QWidget* parent = nullptr);
    ~CPicControl() override;

    void BindPictures(const QImage* shown, const QImage* second, const klvr::OffsetMesh* mesh);
    const QImage* shown() const { return m_pShown; }
    const QImage* second() const { return m_pSecond; }
    const klvr::OffsetMesh* mesh() const { return m_pMesh; }

    int zoom() const { return m_nZoom; }
    // Picture size x zoom / 100 in whole pixels; empty without a picture.
    QSize zoomedSize() const;
    void FitToZoom();
    void ZoomIn();
    void ZoomOut();

    void setCaption(bool on);
    bool caption() const { return m_bCaption; }
    void setCaptionSelector(int selector);
    int captionSelector() const { return m_nCaptionSelector; }

    // Scales the visible part of the shown picture into the back buffer.
    void RenderBackBuffer();
    // Puts back buffer and overlay on the screen.
    void Present();
    // RenderBackBuffer and Present; a hidden control renders when it is next painted.
    void Redraw();
    // Picture pixels `changed` changed: renders and presents only their part of the back
    // buffer (everything when the back buffer is out of date anyway).
    void Redraw(const QRect& changed);
    const QImage& backBuffer() const { return *m_pBackBuffer; }
    // The protection tint of the back buffer no longer matches the current tool.
    bool tintOutdated() const { return m_host.showsProtection() != m_bTinted; }
    int renderCount() const { return m_nRenders; }
    // The mark of a face landmark at picture point `p`, in the control's coordinates.
    static constexpr int kFacePointRadius = 3;
    QRect facePointMark(QPointF p) const;
    // The divider's grip, in the control's coordinates; empty when no divider shows.
    QRect dividerHandle() const;

    // A new, transparent overlay covering (x, y, width, height) of the frame. Only the part
    // inside the visible frame is kept in memory; paintOverlay draws in overlay coordinates.
    void SetOverlay(int x, int y, int width, int height);
    void paintOverlay(const std::function<void(QPainter&)>& paint);
    void ClearOverlay();
    QRect overlayRect() const { return m_rcOverlay; }
    // The overlay as presented: its image and its place in the frame.
    const QImage& overlay() const { return *m_pOverlay; }
    QPoint overlayOrigin() const { return m_overlayClip.topLeft(); }
    bool isWatching() const { return m_watcher.isActive(); }

    // The query behind the protection tint; the warp library's by default.
    void setProtectionQuery(klvr::ProtectionQuery query);
    // The tint is asked for again at the next render. It is also asked for again whenever
    // the mesh's protection changed (its revision); other steps keep it, which spares a query
    // of the whole visible region at every tick.
    void invalidateProtection() { m_tint.valid = false; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The control's column where the divider at picture x `divider` runs.
    int dividerColumn(double divider) const;
    static constexpr QSize kDividerGrip{12, 30};
    // The picture pixels the back buffer shows for `view` at the current zoom.
    QRect sourceOf(const QRect& view) const;
    // Renders the part `part` (back-buffer pixels) of the back buffer made for m_renderedView.
    void renderPart(const QRect& part);
    void printCaption(const QRect& view, const QRect& part);
    void tintProtection(const QRect& source, const QRect& view, const QRect& part);
    void watchOverlay();

    klvr::PicControlHost& m_host;
    int m_nZoom = 100;
    const QImage* m_pShown = nullptr;
    const QImage* m_pSecond = nullptr;
    const klvr::OffsetMesh* m_pMesh = nullptr;
    bool m_bCaption = false;
    int m_nCaptionSelector = 0;
    std::unique_ptr<QImage> m_pBackBuffer = std::make_unique<QImage>(); // owned, never null
    QRect m_renderedView;     // the ViewRect the back buffer was made for
    bool m_bStale = true;     // picture or caption changed while hidden
    bool m_bTinted = false;   // the back buffer was made with the protection tint
    int m_nRenders = 0;
    std::unique_ptr<QImage> m_pOverlay = std::make_unique<QImage>(); // owned, never null
    QRect m_rcOverlay;        // the whole overlay, frame coordinates
    QRect m_overlayClip;      // the part of it kept in m_pOverlay
    QTimer m_watcher;
    klvr::ProtectionQuery m_protectionQuery = ::WarpProtectionMask;
    struct Tint {
        bool valid = false;
        QRect source;  // picture pixels the tint covers
        unsigned revision = 0; // the mesh's protection revision it was made from
        QImage image;  // null when nothing there is protected
    } m_tint;
};

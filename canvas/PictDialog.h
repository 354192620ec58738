// The editing canvas: shows one picture of a job through its picture control, owns the two
// scroll bars, maps mouse positions to picture pixels, and runs the tool state machine (the
// tools themselves live in canvas/tools). The Before canvas is read-only: it accepts only Hand.
#pragma once

#include "canvas/LRTimer.h"
#include "canvas/PicControl.h"
#include "canvas/ViewCanvas.h"
#include "canvas/tools/CanvasTool.h"
#include "canvas/tools/ToolBox.h"

#include <QPen>
#include <QWidget>

class QScrollBar;

namespace klvr {
class CanvasHost;
}

class CPictDialog : public QWidget,
                    public klvr::ViewCanvas,
                    private klvr::PicControlHost,
                    private klvr::ToolCanvas {
    Q_OBJECT
public:
    // One scroll bar as the canvas keeps it: range 0 .. max with a page; the largest usable
    // position is max - page. A hidden bar keeps the range and page it last had.
    struct ScrollInfo {
        int max = 0;
        int page = 0;
        int pos = 0;
        bool visible = false;
    };

    explicit CPictDialog(klvr::CanvasHost& host, QWidget* parent = nullptr);
    ~CPictDialog() override;

    // The picture control, for tests and benchmarks; the view uses ViewCanvas.
    CPicControl& picture() const { return *m_picture; }
    void setReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool isReadOnly() const override { return m_bReadOnly; }

    // Places the picture control (centred when it fits, else at the scroll origin) and sets
    // both scroll bars; the view calls it after every move, resize or zoom step.
    void Relayout();

    QPoint ToPicture(QPoint p) const override;
    QPoint ToFrame(QPoint p) const override;
    QRect VisiblePictureRect() const;
    QRect ViewRect() const override;
    QRect visibleScreenRect() const override;
    // The client area: the window without the scroll bars that are shown. Layout, pages,
    // centring and the visible picture all work in it.
    QRect clientRect() const;

    ScrollInfo scrollInfo(Qt::Orientation orientation) const;
    // Sets the bar's position (clamped to its usable range) and moves the picture with it.
    void ScrollTo(Qt::Orientation orientation, int position);
    bool NeedsScrollX() const;
    bool NeedsScrollY() const;
    QScrollBar* scrollBar(Qt::Orientation orientation) const;

    // ViewCanvas
    void showPictures(const QImage* shown, const QImage* second, const klvr::OffsetMesh* mesh) override;
    bool showsPictures(const QImage* shown, const klvr::OffsetMesh* mesh) const override;
    int zoom() const override { return m_picture->zoom(); }
    void ZoomIn() override { m_picture->ZoomIn(); }
    void ZoomOut() override { m_picture->ZoomOut(); }
    QSize zoomedSize() const override { return m_picture->zoomedSize(); }
    void setCaption(bool on, int selector) override;
    void showCaption(bool on) override { m_picture->setCaption(on); }
    void Redraw() override { m_picture->Redraw(); }
    void Present() override { m_picture->Present(); }
    void showToolChange() override
    {
        if (m_picture->tintOutdated())
            m_picture->Redraw();
    }
    void Redraw(const QRect& rect) override { m_picture->Redraw(rect); }

    // The face's points changed or were shown or hidden: repaints their old and new marks.
    void refreshFacePoints();
    // The landmark being dragged; -1 when none.
    int draggedFacePoint() const { return m_nPointDrag; }

    // One tick of a timed tool: a warp step from the previous tick's point to the pointer.
    void OnStrokeTick(unsigned tick);
    // Escape: ends the stroke without the tool's final step.
    void OnCancel();

    bool isStroking() const { return m_bButtonDown; }
    QPoint anchor() const override { return m_ptAnchor; }
    QPoint lastPoint() const { return m_ptLast; }
    DistortType timedMode() const { return m_nTimedMode; }
    klvr::LRTimer& strokeTimer() { return m_timer; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnLButtonDown(QPoint p);
    void OnMouseMove(QPoint p);
    void OnLButtonUp(QPoint p, bool abort);
    klvr::CanvasTool* currentTool() const;
    bool accepts(const klvr::CanvasTool* tool) const;
    // `p` held inside the visible picture during a stroke; confined() also moves the pointer there.
    QPoint held(QPoint p) const;
    QPoint confined(QPoint p) const;
    void showOutline(klvr::CanvasTool::Outline outline, QPoint p);
    int barExtent() const;
    void applyScrollInfo();
    void scrollBarAction(Qt::Orientation orientation, int action);
    void sync(Qt::Orientation orientation, int code, int position);

    // PicControlHost
    QString captionText(int selector) const override;
    bool showsProtection() const override;
    double mirrorAxisX() const override;
    // Whether a press at `p` (canvas coordinates) with `modifiers` takes the mirror axis
    // instead of starting a stroke: Shift held, the axis shown, `p` on the visible picture.
    bool movesMirrorAxis(QPoint p, Qt::KeyboardModifiers modifiers) const;
    // Puts the mirror axis under `p`.
    void moveMirrorAxis(QPoint p);
    // The cursor over the canvas once Shift went down or up.
    void showAxisCursor(Qt::KeyboardModifiers modifiers);
    double dividerX() const override;
    const QImage* beforePicture() const override;
    std::vector<QPointF> facePoints() const override;
    // The picture point under `p` (canvas coordinates), not rounded.
    QPointF toPictureF(QPoint p) const;
    // The shown landmark whose mark is under `p` (canvas coordinates); -1 when none.
    int facePointAt(QPoint p) const;
    // Ctrl and a press inside another found face's box pick that face; false (the press is
    // the tool's) otherwise.
    bool pickFaceAt(QPoint p, Qt::KeyboardModifiers modifiers);
    // Whether `p` (canvas coordinates) lies on the divider's grip, which alone moves it.
    bool onDividerHandle(QPoint p) const;
    // Has the document finish the history step of the edit just made, once the event is done.
    void finishHistoryStepLater();

    // ToolCanvas
    int brushSize() const override;
    QRgb color() const override;
    void setColor(QRgb color) override;
    const QPen& outlinePen() const override { return m_outlinePen; }
    void TakeUndoSnapshot() override;
    void warp(QPoint a, QPoint b, DistortType kind) override;
    void paintStroke(QPoint a, QPoint b) override;
    void drawShape(klvr::draw::Shape shape, QPoint a, QPoint b) override;
    void eraseStroke(QPoint a, QPoint b, bool warpSource) override;
    void drawText(QPoint at, const QString& text, const QFont& font) override;
    bool pixelAt(QPoint p, QRgb& pixel) const override;
    void SetModifiedFlag() override;
    void UpdateColorSwatch() override;
    void drawOverlay(const QRect& frameRect, const std::function<void(QPainter&)>& paint) override;
    void startTimedStroke(DistortType kind) override;
    void stopTimedStroke() override;
    void PanBoth(QPoint previous, QPoint current) override;
    void setToolCursor(klvr::ToolCursor cursor) override;
    klvr::UiPrompt& prompt() const override;
    QWidget* dialogParent() override { return this; }

    klvr::CanvasHost& m_host;
    CPicControl* m_picture = nullptr; // child window
    QScrollBar* m_horizontalBar = nullptr;
    QScrollBar* m_verticalBar = nullptr;
    QWidget* m_corner = nullptr; // fills the square between two shown bars
    ScrollInfo m_horizontalInfo;
    ScrollInfo m_verticalInfo;
    bool m_bReadOnly = true;
    bool m_bButtonDown = false;
    bool m_bAxisDrag = false; // the mirror axis follows the pointer
    bool m_bDividerDrag = false; // the Before/After divider follows the pointer
    int m_nPointDrag = -1; // the face landmark that follows the pointer
    std::vector<QPointF> m_drawnFacePoints; // the landmarks' marks as last shown
    QPoint m_ptAnchor;
    QPoint m_ptLast;
    QRect m_confine; // screen rectangle the pointer is held in during a stroke
    DistortType m_nTimedMode = DistortReconstruct;
    QPen m_outlinePen;
    int m_wheelZoom = 0; // Ctrl + wheel delta not yet turned into zoom steps
    klvr::ToolBox m_tools;
    // Last, so that its thread is joined before anything else of the canvas goes.
    klvr::LRTimer m_timer;
};

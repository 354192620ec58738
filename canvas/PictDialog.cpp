#include "canvas/PictDialog.h"

#include "common/CommandIds.h"
#include "common/FrameState.h"
#include "canvas/CanvasHost.h"
#include "canvas/TickDelivery.h"
#include "document/KelvaraDoc.h"
#include "ui/UiPrompt.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <vector>

namespace {

// A 1-pixel black/white checker: stays visible on any picture.
QPen checkerPen()
{
    QImage checker(2, 2, QImage::Format_RGB32);
    checker.setPixel(0, 0, qRgb(255, 255, 255));
    checker.setPixel(1, 1, qRgb(255, 255, 255));
    checker.setPixel(1, 0, qRgb(0, 0, 0));
    checker.setPixel(0, 1, qRgb(0, 0, 0));
    return QPen(QBrush(checker), 1.0);
}

constexpr int kWheelStep = 120;

// The canvas's timer callback, on the timer thread: one tick at a time, handled on the GUI
// thread; the wait ends early when the run is stopped, so stopping never waits for the GUI.
void strokeTimerCallback(unsigned tick, void* userData, std::stop_token stop)
{
    auto* canvas = static_cast<CPictDialog*>(userData);
    if (stop.stop_requested())
        return;
    klvr::invokeAndWait(canvas, [canvas, tick] { canvas->OnStrokeTick(tick); }, stop);
    klvr::sleepUnlessStopped(std::chrono::milliseconds(10), stop);
}

} // namespace

CPictDialog::CPictDialog(klvr::CanvasHost& host, QWidget* parent)
    : QWidget(parent),
      m_host(host),
      m_outlinePen(checkerPen()),
      m_tools(*this),
      m_timer(strokeTimerCallback, this, 1000)
{
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    m_picture = new CPicControl(*this, this);
    m_horizontalBar = new QScrollBar(Qt::Horizontal, this);
    m_verticalBar = new QScrollBar(Qt::Vertical, this);
    m_corner = new QWidget(this);
    m_corner->setAutoFillBackground(true);
    m_corner->hide();
    for (QScrollBar* bar : {m_horizontalBar, m_verticalBar}) {
        const Qt::Orientation orientation = bar->orientation();
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setSingleStep(20);
        connect(bar, &QScrollBar::actionTriggered, this,
                [this, orientation](int action) { scrollBarAction(orientation, action); });
        connect(bar, &QScrollBar::sliderReleased, this, [this, bar, orientation] {
            sync(orientation, klvr::kThumbPosition, bar->sliderPosition());
        });
    }
    m_picture->show();
}

CPictDialog::~CPictDialog()
{
    m_timer.Stop();
}

// ---- layout and coordinates ----------------------------------------------------------

int CPictDialog::barExtent() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_verticalBar);
}

void CPictDialog::Relayout()
{
    if (!m_picture->shown())
        return;
    const QSize zoomed = m_picture->zoomedSize();
    // The bars take their room from the client area, as the platform's window bars do. A bar
    // shows only where the picture does not fit: a picture that fits has nothing to scroll,
    // and one a pixel too large would otherwise lose that pixel.
    const auto needsHBar = [&](int clientWidth) { return clientWidth < zoomed.width(); };
    const auto needsVBar = [&](int clientHeight) { return clientHeight < zoomed.height(); };
    const int extent = barExtent();
    // One bar can make the other necessary; both only ever get added, so this settles.
    bool hBar = false;
    bool vBar = false;
    for (bool changed = true; changed;) {
        const bool h = needsHBar(width() - (vBar ? extent : 0));
        const bool v = needsVBar(height() - (h ? extent : 0));
        changed = h != hBar || v != vBar;
        hBar = h;
        vBar = v;
    }
    const int clientWidth = width() - (vBar ? extent : 0);
    const int clientHeight = height() - (hBar ? extent : 0);
    int x = (clientWidth - zoomed.width()) / 2;
    int y = (clientHeight - zoomed.height()) / 2;
    if (!hBar) {
        m_horizontalInfo.visible = false;
        m_horizontalInfo.pos = 0;
    } else {
        // A scrolled picture starts one pixel in, so it scrolls over one pixel more than its
        // width: scrolled fully right, its last column is still in the client area.
        m_horizontalInfo = {zoomed.width() + 1, clientWidth, 0, true};
        x = 1;
    }
    if (!vBar) {
        m_verticalInfo.visible = false;
        m_verticalInfo.pos = 0;
    } else {
        m_verticalInfo = {zoomed.height(), clientHeight, 0, true};
        y = 0;
    }
    applyScrollInfo();
    m_picture->setGeometry(x, y, zoomed.width(), zoomed.height());
}

void CPictDialog::applyScrollInfo()
{
    const int extent = barExtent();
    const auto apply = [](QScrollBar* bar, const ScrollInfo& info) {
        const QSignalBlocker block(bar);
        const int usable = std::max(0, info.max - info.page);
        bar->setRange(0, usable);
        bar->setPageStep(std::max(1, info.page));
        bar->setValue(info.pos);
        bar->setEnabled(usable > 0);
        bar->setVisible(info.visible);
    };
    apply(m_horizontalBar, m_horizontalInfo);
    apply(m_verticalBar, m_verticalInfo);
    m_horizontalBar->setGeometry(0, height() - extent, width() - (m_verticalInfo.visible ? extent : 0), extent);
    m_verticalBar->setGeometry(width() - extent, 0, extent, height() - (m_horizontalInfo.visible ? extent : 0));
    m_corner->setGeometry(width() - extent, height() - extent, extent, extent);
    m_corner->setVisible(m_horizontalInfo.visible && m_verticalInfo.visible);
    m_horizontalBar->raise();
    m_verticalBar->raise();
    m_corner->raise();
}

QRect CPictDialog::clientRect() const
{
    const int extent = barExtent();
    return {0, 0, width() - (m_verticalInfo.visible ? extent : 0), height() - (m_horizontalInfo.visible ? extent : 0)};
}

QPoint CPictDialog::ToPicture(QPoint p) const
{
    const QPoint origin = m_picture->pos();
    const int z = m_picture->zoom();
    return {(p.x() - origin.x()) * 100 / z, (p.y() - origin.y()) * 100 / z};
}

QPoint CPictDialog::ToFrame(QPoint p) const
{
    const QPoint origin = m_picture->pos();
    return {p.x() - m_horizontalInfo.pos - origin.x(), p.y() - m_verticalInfo.pos - origin.y()};
}

QRect CPictDialog::VisiblePictureRect() const
{
    const QSize zoomed = m_picture->zoomedSize();
    const QRect client = clientRect();
    QRect visible(QPoint(0, 0), zoomed);
    visible.translate((client.width() - zoomed.width()) / 2, (client.height() - zoomed.height()) / 2);
    visible &= client;
    visible &= QRect(QPoint(0, 0), window()->size());
    return visible;
}

QRect CPictDialog::ViewRect() const
{
    return {QPoint(m_horizontalInfo.pos, m_verticalInfo.pos), VisiblePictureRect().size()};
}

QRect CPictDialog::visibleScreenRect() const
{
    const QRect visible = VisiblePictureRect();
    return {mapToGlobal(visible.topLeft()), visible.size()};
}

CPictDialog::ScrollInfo CPictDialog::scrollInfo(Qt::Orientation orientation) const
{
    return orientation == Qt::Horizontal ? m_horizontalInfo : m_verticalInfo;
}

QScrollBar* CPictDialog::scrollBar(Qt::Orientation orientation) const
{
    return orientation == Qt::Horizontal ? m_horizontalBar : m_verticalBar;
}

void CPictDialog::ScrollTo(Qt::Orientation orientation, int position)
{
    ScrollInfo& info = orientation == Qt::Horizontal ? m_horizontalInfo : m_verticalInfo;
    // Kept inside the usable range so the bar and the picture never disagree.
    const int usable = info.visible ? std::max(0, info.max - info.page) : 0;
    const int target = std::clamp(position, 0, usable);
    const int shift = info.pos - target;
    info.pos = target;
    QScrollBar* bar = scrollBar(orientation);
    {
        const QSignalBlocker block(bar);
        bar->setValue(target);
    }
    if (shift != 0)
        m_picture->move(m_picture->pos()
                        + (orientation == Qt::Horizontal ? QPoint(shift, 0) : QPoint(0, shift)));
}

bool CPictDialog::NeedsScrollX() const
{
    return clientRect().width() < m_picture->zoomedSize().width();
}

bool CPictDialog::NeedsScrollY() const
{
    return clientRect().height() < m_picture->zoomedSize().height();
}

void CPictDialog::scrollBarAction(Qt::Orientation orientation, int action)
{
    QScrollBar* bar = scrollBar(orientation);
    if (action == QAbstractSlider::SliderMove) {
        sync(orientation, klvr::kThumbTrack, bar->sliderPosition());
        return;
    }
    // Arrows and page areas move nothing: only the thumb scrolls.
    bar->setSliderPosition(bar->value());
}

void CPictDialog::sync(Qt::Orientation orientation, int code, int position)
{
    if (orientation == Qt::Horizontal)
        m_host.SyncScrollX(code, position, true);
    else
        m_host.SyncScrollY(code, position, true);
}

void CPictDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyScrollInfo();
}

// ---- what the view asks ----------------------------------------------------------------

void CPictDialog::showPictures(const QImage* shown, const QImage* second, const klvr::OffsetMesh* mesh)
{
    Relayout();
    m_picture->BindPictures(shown, second, mesh);
    m_picture->FitToZoom();
    Relayout();
}

bool CPictDialog::showsPictures(const QImage* shown, const klvr::OffsetMesh* mesh) const
{
    return m_picture->shown() == shown && m_picture->mesh() == mesh;
}

void CPictDialog::setCaption(bool on, int selector)
{
    m_picture->setCaption(on);
    m_picture->setCaptionSelector(selector);
}

// ---- the tool state machine ------------------------------------------------------------

klvr::CanvasTool* CPictDialog::currentTool() const
{
    return m_tools.tool(m_host.frameState().tool());
}

bool CPictDialog::accepts(const klvr::CanvasTool* tool) const
{
    return !m_bReadOnly || (tool && tool->worksReadOnly());
}

void CPictDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    if (movesMirrorAxis(p, event->modifiers())) {
        m_bAxisDrag = true;
        moveMirrorAxis(p);
        return;
    }
    if (onDividerHandle(p)) {
        m_bDividerDrag = true;
        return;
    }
    if (const int point = facePointAt(p); point >= 0) {
        // A face edit like a slider's: one Undo step from press to release.
        m_nPointDrag = point;
        m_host.document().beginFaceEdit();
        return;
    }
    if (pickFaceAt(p, event->modifiers()))
        return;
    OnLButtonDown(p);
}

void CPictDialog::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_bAxisDrag) {
        moveMirrorAxis(p);
        return;
    }
    if (m_bDividerDrag) {
        m_host.setDividerX((p.x() - m_picture->pos().x()) * 100.0 / m_picture->zoom());
        return;
    }
    if (m_nPointDrag >= 0) {
        m_host.document().moveFacePoint(m_nPointDrag, toPictureF(p));
        return;
    }
    OnMouseMove(p);
    if (!m_bButtonDown && (movesMirrorAxis(p, event->modifiers()) || onDividerHandle(p)))
        setCursor(Qt::SplitHCursor);
    else if (!m_bButtonDown && facePointAt(p) >= 0)
        setCursor(Qt::SizeAllCursor);
}

void CPictDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_bDividerDrag) {
        m_bDividerDrag = false;
        return;
    }
    if (m_bAxisDrag) {
        m_bAxisDrag = false;
        return;
    }
    if (m_nPointDrag >= 0) {
        m_nPointDrag = -1;
        m_host.document().finishFaceEdit();
        finishHistoryStepLater();
        return;
    }
    OnLButtonUp(event->position().toPoint(), false);
}

void CPictDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        OnCancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // the canvas never closes itself
    case Qt::Key_Shift:
        showAxisCursor(event->modifiers());
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CPictDialog::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift)
        showAxisCursor(event->modifiers());
    QWidget::keyReleaseEvent(event);
}

void CPictDialog::showAxisCursor(Qt::KeyboardModifiers modifiers)
{
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (m_bButtonDown || m_bAxisDrag || !rect().contains(p))
        return;
    if (movesMirrorAxis(p, modifiers))
        setCursor(Qt::SplitHCursor);
    else
        OnMouseMove(p); // the tool's cursor and outline again
}

void CPictDialog::hideEvent(QHideEvent* event)
{
    // A hidden canvas gets no button-up: its stroke (and timer) ends here.
    if (m_bButtonDown)
        OnCancel();
    if (m_nPointDrag >= 0) {
        m_nPointDrag = -1;
        m_host.document().finishFaceEdit();
        finishHistoryStepLater();
    }
    QWidget::hideEvent(event);
}

void CPictDialog::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        m_wheelZoom += event->angleDelta().y();
        while (std::abs(m_wheelZoom) >= kWheelStep) {
            const bool in = m_wheelZoom > 0;
            m_wheelZoom += in ? -kWheelStep : kWheelStep;
            m_host.zoomByWheel(in);
        }
        event->accept();
        return;
    }
    // The scroll bars turn the wheel into thumb moves, which scroll both canvases.
    const bool horizontal = event->angleDelta().x() != 0 || !m_verticalInfo.visible;
    QScrollBar* bar = horizontal ? m_horizontalBar : m_verticalBar;
    if (bar->isVisible() && bar->isEnabled())
        QCoreApplication::sendEvent(bar, event);
    event->accept();
}

void CPictDialog::OnLButtonDown(QPoint p)
{
    klvr::CanvasTool* tool = currentTool();
    if (!accepts(tool) || !tool)
        return;
    const QRect confine = visibleScreenRect();
    if (tool->press(p) == klvr::CanvasTool::Press::Done) {
        finishHistoryStepLater();
        return;
    }
    m_confine = confine;
    setFocus(Qt::MouseFocusReason);
    m_ptAnchor = m_ptLast = p;
    m_bButtonDown = true;
    // The press's own changes are on the screen already; a tool chosen since the last render
    // changes the tint.
    if (m_picture->tintOutdated())
        m_picture->Redraw();
    else
        m_picture->Present();
    SetModifiedFlag();
}

QPoint CPictDialog::held(QPoint p) const
{
    if (!m_bButtonDown || m_confine.isEmpty())
        return p;
    const QPoint global = mapToGlobal(p);
    return mapFromGlobal(QPoint(std::clamp(global.x(), m_confine.left(), m_confine.right()),
                                std::clamp(global.y(), m_confine.top(), m_confine.bottom())));
}

QPoint CPictDialog::confined(QPoint p) const
{
    const QPoint inside = held(p);
    if (inside != p)
        QCursor::setPos(mapToGlobal(inside));
    return inside;
}

void CPictDialog::OnMouseMove(QPoint eventPoint)
{
    const QPoint p = confined(eventPoint);
    m_picture->ClearOverlay();
    if (m_picture->tintOutdated()) // another tool was chosen since the last render
        m_picture->Redraw();
    klvr::CanvasTool* tool = currentTool();
    if (!accepts(tool)) {
        // No cursor of another tool (the Hand's) may linger over a canvas that ignores this one.
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (visibleScreenRect().contains(mapToGlobal(p))) {
        setCursor(klvr::toolCursor(tool ? tool->cursor(m_bButtonDown) : klvr::ToolCursor::Arrow));
        if (tool)
            showOutline(tool->outline(), p);
    } else {
        setCursor(Qt::ArrowCursor);
        m_picture->Redraw();
    }
    if (!m_bButtonDown)
        return;
    if (tool)
        tool->move(m_ptLast, p);
    m_ptLast = p;
    m_picture->Present();
    SetModifiedFlag();
}

void CPictDialog::showOutline(klvr::CanvasTool::Outline outline, QPoint p)
{
    if (outline == klvr::CanvasTool::Outline::None)
        return;
    const int d = brushSize() * m_picture->zoom() / 100;
    const QPoint f = ToFrame(p);
    const auto box = [d](QPoint centre) { return QRect(centre.x() - d / 2, centre.y() - d / 2, d + 2, d + 2); };
    std::vector<QRect> outlines{box(f)};
    // A mirrored stroke acts at the pointer's mirror image too: its outline shows there.
    const double axis = mirrorAxisX();
    if (axis >= 0 && klvr::tool::isWarpTool(m_host.frameState().tool()))
        outlines.push_back(box({static_cast<int>(std::lround(2 * axis * m_picture->zoom() / 100.0)) - f.x(), f.y()}));
    QRect overlay;
    for (const QRect& r : outlines)
        overlay |= r;
    drawOverlay(overlay, [&](QPainter& painter) {
        painter.setPen(m_outlinePen);
        painter.setBrush(Qt::NoBrush);
        for (const QRect& r : outlines) {
            const QRectF at(r.x() - overlay.x(), r.y() - overlay.y(), d, d);
            if (outline == klvr::CanvasTool::Outline::Ellipse)
                painter.drawEllipse(at);
            else
                painter.drawRect(at);
        }
    });
    // During a stroke the move's own presentation follows at once.
    if (!m_bButtonDown)
        m_picture->Present();
}

void CPictDialog::OnCancel()
{
    OnLButtonUp(QPoint(0, 0), true);
}

void CPictDialog::OnLButtonUp(QPoint p, bool abort)
{
    klvr::CanvasTool* tool = currentTool();
    if (!accepts(tool) || !m_bButtonDown)
        return;
    // The stroke ends where the moves could reach: inside the visible picture.
    p = held(p);
    m_bButtonDown = false;
    m_confine = QRect();
    m_picture->ClearOverlay();
    if (abort) {
        m_timer.Stop();
        if (tool)
            tool->cancel();
        m_host.document().finishWarpStroke();
        m_picture->Present(); // without the overlay: the picture's changes were announced
        finishHistoryStepLater();
        return;
    }
    if (tool)
        tool->release(m_ptLast, p);
    // Whatever the tool is now, a stroke never leaves its timer running.
    m_timer.Stop();
    // Every change of the stroke, the sharp redraw included, was announced and repainted where
    // it happened; only the overlay's removal is left to show.
    m_host.document().finishWarpStroke();
    m_picture->Present();
    SetModifiedFlag();
    finishHistoryStepLater();
}

void CPictDialog::finishHistoryStepLater()
{
    // Packing the step's changes waits until the event that ended the stroke is done, so
    // that the end of a stroke answers at once.
    CKelvaraDoc* doc = &m_host.document();
    QTimer::singleShot(0, doc, [doc] { doc->closeHistoryStep(); });
}

void CPictDialog::OnStrokeTick(unsigned)
{
    // The document announces the step's rectangle; the views repaint it.
    warp(m_ptAnchor, m_ptLast, m_nTimedMode);
    m_ptAnchor = m_ptLast;
    // A tick already on its way when the button went up is drawn sharp like the rest.
    if (!m_bButtonDown)
        m_host.document().finishWarpStroke();
}

// ---- PicControlHost ----------------------------------------------------------------------

QString CPictDialog::captionText(int selector) const
{
    const klvr::FrameState& frame = m_host.frameState();
    return selector == 0 ? frame.wmTopLeft() : frame.wmTopRight();
}

bool CPictDialog::showsProtection() const
{
    return !m_bReadOnly && klvr::tool::isWarpTool(m_host.frameState().tool());
}

double CPictDialog::mirrorAxisX() const
{
    const CKelvaraDoc& doc = m_host.document();
    if (m_bReadOnly || !m_host.frameState().mirrorStrokes() || !doc.isLoaded())
        return -1;
    return doc.mirrorAxisTwice() / 2.0;
}

double CPictDialog::dividerX() const
{
    return m_bReadOnly ? -1 : m_host.dividerX();
}

const QImage* CPictDialog::beforePicture() const
{
    return m_host.document().original();
}

std::vector<QPointF> CPictDialog::facePoints() const
{
    const CKelvaraDoc& doc = m_host.document();
    if (m_bReadOnly || !m_host.frameState().showsFacePoints() || !doc.isLoaded())
        return {};
    return doc.shownFacePoints();
}

void CPictDialog::refreshFacePoints()
{
    std::vector<QPointF> now = facePoints();
    QRegion stale;
    for (std::size_t i = 0; i < std::max(now.size(), m_drawnFacePoints.size()); ++i) {
        const bool had = i < m_drawnFacePoints.size(), has = i < now.size();
        if (had && has && m_picture->facePointMark(m_drawnFacePoints[i]) == m_picture->facePointMark(now[i]))
            continue;
        if (had)
            stale += m_picture->facePointMark(m_drawnFacePoints[i]);
        if (has)
            stale += m_picture->facePointMark(now[i]);
    }
    m_drawnFacePoints = std::move(now);
    if (!stale.isEmpty())
        m_picture->update(stale);
}

QPointF CPictDialog::toPictureF(QPoint p) const
{
    const QPoint origin = m_picture->pos();
    const double z = m_picture->zoom();
    return {(p.x() - origin.x()) * 100.0 / z, (p.y() - origin.y()) * 100.0 / z};
}

int CPictDialog::facePointAt(QPoint p) const
{
    if (m_bButtonDown || !visibleScreenRect().contains(mapToGlobal(p)))
        return -1;
    const std::vector<QPointF> points = facePoints();
    // The nearest mark within reach; a little more reach than the mark itself.
    int best = -1;
    double bestDistance = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QRect mark = m_picture->facePointMark(points[i]).translated(m_picture->pos());
        if (!mark.adjusted(-2, -2, 2, 2).contains(p))
            continue;
        const QPointF d = QRectF(mark).center() - QPointF(p) - QPointF(0.5, 0.5);
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (best < 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

bool CPictDialog::pickFaceAt(QPoint p, Qt::KeyboardModifiers modifiers)
{
    CKelvaraDoc& doc = m_host.document();
    if (!(modifiers & Qt::ControlModifier) || m_bReadOnly || doc.faces().size() < 2
        || !visibleScreenRect().contains(mapToGlobal(p)))
        return false;
    const QPointF at = toPictureF(p);
    // The smallest box under the pointer, so that a face inside another's box can be picked.
    int best = -1;
    for (std::size_t i = 0; i < doc.faces().size(); ++i) {
        const QRectF& box = doc.faces()[i].box;
        if (box.contains(at) && (best < 0 || box.width() * box.height() < doc.faces()[std::size_t(best)].box.width()
                                                                               * doc.faces()[std::size_t(best)].box.height()))
            best = int(i);
    }
    return best >= 0 && doc.pickFace(best);
}

bool CPictDialog::onDividerHandle(QPoint p) const
{
    if (m_bButtonDown)
        return false;
    const QRect grip = m_picture->dividerHandle();
    return !grip.isEmpty() && grip.translated(m_picture->pos()).contains(p) && visibleScreenRect().contains(mapToGlobal(p));
}

bool CPictDialog::movesMirrorAxis(QPoint p, Qt::KeyboardModifiers modifiers) const
{
    // No stroke is made with Shift held, so Shift and a press anywhere on the picture take the
    // axis, and a stroke started on the axis is a stroke like any other.
    if (!(modifiers & Qt::ShiftModifier) || mirrorAxisX() < 0 || m_bButtonDown)
        return false;
    return QRect(m_picture->pos(), m_picture->zoomedSize()).contains(p) && visibleScreenRect().contains(mapToGlobal(p));
}

void CPictDialog::moveMirrorAxis(QPoint p)
{
    // The axis stays on a pixel edge or a pixel's middle; the document tells the views.
    const double x = (p.x() - m_picture->pos().x()) * 100.0 / m_picture->zoom();
    m_host.document().setMirrorAxisTwice(static_cast<int>(std::lround(2 * x)));
}

// ---- ToolCanvas ------------------------------------------------------------------------------

int CPictDialog::brushSize() const
{
    return m_host.frameState().brushSize();
}

QRgb CPictDialog::color() const
{
    return m_host.frameState().color();
}

void CPictDialog::setColor(QRgb color)
{
    m_host.frameState().setColor(color);
}

void CPictDialog::TakeUndoSnapshot()
{
    m_host.document().TakeUndoSnapshot();
}

void CPictDialog::warp(QPoint a, QPoint b, DistortType kind)
{
    m_host.document().warp(ToPicture(a), ToPicture(b), brushSize(), kind);
}

void CPictDialog::paintStroke(QPoint a, QPoint b)
{
    m_host.document().paintStroke(ToPicture(a), ToPicture(b), brushSize(), color());
}

void CPictDialog::drawShape(klvr::draw::Shape shape, QPoint a, QPoint b)
{
    m_host.document().drawShape(shape, ToPicture(a), ToPicture(b), brushSize(), color());
}

void CPictDialog::eraseStroke(QPoint a, QPoint b, bool warpSource)
{
    using Target = CKelvaraDoc::EraseTarget;
    m_host.document().eraseStroke(warpSource ? Target::WarpSource : Target::Edited, ToPicture(a), ToPicture(b),
                                  brushSize());
}

void CPictDialog::drawText(QPoint at, const QString& text, const QFont& font)
{
    m_host.document().drawText(ToPicture(at), text, font);
}

bool CPictDialog::pixelAt(QPoint p, QRgb& pixel) const
{
    const std::optional<QRgb> found = m_host.document().pixelAt(ToPicture(p));
    if (found)
        pixel = *found;
    return found.has_value();
}

void CPictDialog::SetModifiedFlag()
{
    m_host.document().SetModifiedFlag(true);
}

void CPictDialog::UpdateColorSwatch()
{
    m_host.frameState().UpdateColorSwatch();
}

void CPictDialog::drawOverlay(const QRect& frameRect, const std::function<void(QPainter&)>& paint)
{
    m_picture->SetOverlay(frameRect.x(), frameRect.y(), frameRect.width(), frameRect.height());
    m_picture->paintOverlay(paint);
}

void CPictDialog::startTimedStroke(DistortType kind)
{
    m_nTimedMode = kind;
    m_timer.setPeriod(50);
    m_timer.Start();
}

void CPictDialog::stopTimedStroke()
{
    m_timer.Stop();
}

void CPictDialog::PanBoth(QPoint previous, QPoint current)
{
    m_host.PanBoth(previous, current);
}

void CPictDialog::setToolCursor(klvr::ToolCursor cursor)
{
    setCursor(klvr::toolCursor(cursor));
}

klvr::UiPrompt& CPictDialog::prompt() const
{
    return m_host.prompt();
}

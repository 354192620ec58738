/*
 * Shows a document's original and edited pictures on two canvases, one at a time or side by side
 * by the tab chosen, and sends zoom steps and scrolling to both. The canvases are made when the
 * view is first shown with a loaded document; until then canvasesExist() turns zooming, scrolling
 * and redrawing away. Before and After share one remembered zoom and scroll position and Combined
 * has its own. rememberedPos() and rememberedZoom() pick between them by m_nDisplayMode, so the
 * mode must be set before either is called.
 */
#include "view/KelvaraView.h"

#include "common/CommandIds.h"
#include "common/FrameState.h"
#include "ui/UiPrompt.h"
#include "canvas/PictDialog.h"
#include "document/KelvaraDoc.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include <algorithm>

namespace {
// The canvases start at this height and the tab bar is never made taller than it, so the two do
// not overlap.
constexpr int kCanvasTop = 23;
} // namespace

CKelvaraView::CKelvaraView(CKelvaraDoc& doc, klvr::FrameState& frame, klvr::UiPrompt& prompt, QPrinter* printer,
                           QWidget* parent)
    : QWidget(parent), m_doc(doc), m_frame(frame), m_prompt(prompt), m_printer(printer)
{
    setCursor(Qt::ArrowCursor);
    m_tab = new QTabBar(this);
    m_tab->setExpanding(false);
    m_tab->setDrawBase(false);
    m_tab->hide();
    connect(m_tab, &QTabBar::currentChanged, this, &CKelvaraView::OnTabChanged);
    connect(&m_doc, &CKelvaraDoc::contentsChanged, this, &CKelvaraView::OnDocumentChanged);
    connect(&m_doc, &CKelvaraDoc::mirrorAxisChanged, this, [this] {
        if (canvasesExist())
            m_pAfter->Present();
    });
    connect(&m_doc, &CKelvaraDoc::faceChanged, this, &CKelvaraView::showFacePointsChange);
    const auto hasCanvases = [this] { return canvasesExist(); };
    // Zooming needs the canvases; printing and the film export need only a loaded document, so
    // they do not wait for the view to be shown.
    m_commands = {
        {klvr::cmd::ZoomIn, [this](int) { OnZoom(ZoomStep::In); }, hasCanvases},
        {klvr::cmd::ZoomOut, [this](int) { OnZoom(ZoomStep::Out); }, hasCanvases},
        {klvr::cmd::Print, [this](int) { OnFilePrint(); }, [this] { return m_doc.isLoaded(); }},
        {klvr::cmd::PrintDirect,
         [this](int) {
             // An empty result with a reason is a failure the user is told about; an empty result
             // without one passes in silence.
             QString reason;
             if (OnFilePrintDirect({}, &reason).isEmpty() && !reason.isEmpty())
                 m_prompt.message(klvr::Prompt::Icon::Error, reason);
         },
         [this] { return m_doc.isLoaded(); }},
        {klvr::cmd::PrintPreview, [this](int) { OnFilePrintPreview(); }, [this] { return m_doc.isLoaded(); }},
        {klvr::cmd::ExportFilm, [this](int) { OnExportFilm(); }, [this] { return m_doc.isLoaded(); }},
        {klvr::cmd::BeforeAfterDivider, [this](int) { OnBeforeAfterDivider(); },
         [this] { return canvasesExist() && m_doc.isLoaded() && m_nDisplayMode == ModeAfter; },
         [this](int) { return showsDivider(); }},
    };
}

CKelvaraView::~CKelvaraView()
{
    // A stroke ends here, while the view is whole: ending it later, from QWidget's teardown
    // of the canvases, would call back into a view already destroyed.
    for (CPictDialog* canvas : {m_pAfter, m_pBefore}) {
        if (canvas && canvas->isStroking())
            canvas->OnCancel();
    }
}

// ---- initial update ----------------------------------------------------------------------

void CKelvaraView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_bInitialUpdateDone)
        OnInitialUpdate();
}

void CKelvaraView::OnInitialUpdate()
{
    if (m_bInitialUpdateDone)
        return;
    // Set first, so the set-up runs once at most; the document has to be loaded before the view is
    // first shown.
    m_bInitialUpdateDone = true;
    if (!m_doc.isLoaded())
        return;
    // A window the frame has maximised keeps the whole area.
    if (auto* frameWindow = qobject_cast<QMdiSubWindow*>(parentWidget()); frameWindow && !frameWindow->isMaximized())
        frameWindow->resize(876, 369);

    {
        // Adding the first tab makes it current, which would call OnTabChanged() before there is a
        // canvas.
        const QSignalBlocker block(m_tab);
        // A tab's position is also its display mode: OnTabChanged() compares the index with
        // ModeBefore, ModeAfter and ModeCombined. The order of these calls must follow those
        // values.
        m_tab->addTab(klvr::loadString(klvr::str::BeforeTab));
        m_tab->addTab(klvr::loadString(klvr::str::AfterTab));
        m_tab->addTab(klvr::loadString(klvr::str::CombinedTab));
    }
    m_tab->setGeometry(0, 0, width(), std::min(m_tab->sizeHint().height(), kCanvasTop));
    m_tab->show();

    m_pBefore = new CPictDialog(*this, this);
    m_pBefore->setGeometry(1, kCanvasTop, width() - 8, height() - 30);
    m_pBefore->hide();
    m_pBefore->setReadOnly(true);
    m_pAfter = new CPictDialog(*this, this);
    m_pAfter->setGeometry(1, kCanvasTop, width() - 8, height() - 30);
    m_pAfter->show();
    m_pAfter->setReadOnly(false);
    bindPictures();
    m_pBefore->setCaption(false, 0);
    m_pAfter->setCaption(false, 1);

    m_nDisplayMode = ModeAfter;
    const QSignalBlocker block(m_tab); // selecting directly sends no tab-change notification
    m_tab->setCurrentIndex(ModeAfter);
}

QRect CKelvaraView::combinedRect(QSize view, bool right)
{
    // For a view 876 x 369, half is 438: the left canvas covers x 1 to 434 and the right one 438
    // to 871, both 343 high, with three pixels between them.
    const int half = view.width() / 2;
    return {right ? half : 1, kCanvasTop, half - 4, view.height() - 26};
}

void CKelvaraView::bindPictures()
{
    // The Before canvas gets the original in both places, where the After canvas gets the edited
    // picture and its warp source.
    m_pBefore->showPictures(m_doc.original(), m_doc.original(), m_doc.mesh());
    m_pAfter->showPictures(m_doc.edited(), m_doc.warpSource(), m_doc.mesh());
}

// ---- tabs --------------------------------------------------------------------------------

void CKelvaraView::OnTabChanged(int index)
{
    if (!canvasesExist())
        return;
    // Hides both canvases, lays one out and shows it last, so the steps between are not seen. The
    // mode changes first because ZoomAndRestore() looks up the scroll position by it.
    const auto single = [&](CPictDialog& canvas, int mode) {
        m_nDisplayMode = mode;
        m_pBefore->hide();
        m_pAfter->hide();
        canvas.setGeometry(1, kCanvasTop, width() - 8, height() - 30);
        canvas.Relayout();
        canvas.showCaption(false);
        stepZoomTo(canvas, m_nZoom);
        ZoomAndRestore(ZoomStep::None);
        canvas.show();
    };
    switch (index) {
    case ModeBefore:
        single(*m_pBefore, ModeBefore);
        break;
    case ModeAfter:
        single(*m_pAfter, ModeAfter);
        break;
    case ModeCombined: {
        m_nDisplayMode = ModeCombined;
        m_pBefore->hide();
        m_pAfter->hide();
        // The same layout a resize gives, so the first one is already the settled one.
        m_pBefore->setGeometry(combinedRect(size(), false));
        m_pBefore->Relayout();
        m_pBefore->showCaption(true);
        m_pAfter->setGeometry(combinedRect(size(), true));
        m_pAfter->Relayout();
        m_pAfter->showCaption(true);
        // Both canvases are brought to the zoom remembered for this tab before the scroll position
        // is restored, since the scroll range depends on the zoom.
        stepZoomTo(*m_pAfter, m_nCombinedZoom);
        stepZoomTo(*m_pBefore, m_nCombinedZoom);
        ZoomAndRestore(ZoomStep::None);
        m_pAfter->show();
        m_pBefore->show();
        break;
    }
    default:
        break;
    }
    // The divider shows on the After tab only.
    if (m_bDivider)
        m_pAfter->picture().Redraw();
    update();
}

void CKelvaraView::OnBeforeAfterDivider()
{
    if (!canvasesExist() || !m_doc.isLoaded())
        return;
    m_bDivider = !m_bDivider;
    // The divider is measured in pixels of the original. A position outside it is replaced by the
    // middle: 900 on a picture 640 wide becomes 320. A position still inside is kept, so switching
    // the divider off and on does not move it.
    if (m_dDividerX < 0 || m_dDividerX > m_doc.original()->width())
        m_dDividerX = m_doc.original()->width() / 2.0;
    m_pAfter->picture().Redraw();
}

double CKelvaraView::dividerX() const
{
    return showsDivider() && m_doc.isLoaded() ? m_dDividerX : -1;
}

void CKelvaraView::setDividerX(double x)
{
    if (!showsDivider() || !m_doc.isLoaded())
        return;
    m_dDividerX = std::clamp(x, 0.0, double(m_doc.original()->width()));
    m_pAfter->picture().Redraw();
}

void CKelvaraView::zoomStep(CPictDialog& canvas, ZoomStep step)
{
    if (step == ZoomStep::In)
        canvas.ZoomIn();
    else if (step == ZoomStep::Out)
        canvas.ZoomOut();
    canvas.Relayout();
    update();
}

void CKelvaraView::stepZoomTo(CPictDialog& canvas, int zoom)
{
    // Stops as soon as a step changes nothing, so a target off the ladder cannot loop.
    for (int before = -1; canvas.zoom() < zoom && canvas.zoom() != before;) {
        before = canvas.zoom();
        zoomStep(canvas, ZoomStep::In);
    }
    // Steps back if the loop above went past the target. With steps at 100 and 150, a target of
    // 120 goes in to 150, then out to 100.
    for (int before = -1; canvas.zoom() > zoom && canvas.zoom() != before;) {
        before = canvas.zoom();
        zoomStep(canvas, ZoomStep::Out);
    }
}

// ---- zoom ----------------------------------------------------------------------------------

bool CKelvaraView::onCommand(int id)
{
    return m_commands.run(id);
}

bool CKelvaraView::onUpdateCommand(int id, klvr::CommandState& state)
{
    return m_commands.update(id, state);
}

void CKelvaraView::zoomByWheel(bool in)
{
    onCommand(in ? klvr::cmd::ZoomIn : klvr::cmd::ZoomOut);
}

void CKelvaraView::OnZoom(ZoomStep step)
{
    if (!canvasesExist())
        return;
    // Both canvases take the step, including one the tab does not show, and stay hidden until the
    // scroll position is restored.
    m_pBefore->hide();
    m_pAfter->hide();
    ZoomAndRestore(step);
    if (m_nDisplayMode == ModeAfter || m_nDisplayMode == ModeCombined)
        m_pAfter->show();
    if (m_nDisplayMode == ModeBefore || m_nDisplayMode == ModeCombined)
        m_pBefore->show();
}

void CKelvaraView::ZoomAndRestore(ZoomStep step)
{
    if (!canvasesExist())
        return;
    CPictDialog& reference = *m_pAfter;
    // These values must be read before the step changes the zoom.
    const CPictDialog::ScrollInfo oldX = reference.scrollInfo(Qt::Horizontal);
    const CPictDialog::ScrollInfo oldY = reference.scrollInfo(Qt::Vertical);
    const int z0 = reference.zoom();
    if (step != ZoomStep::None) {
        zoomStep(*m_pAfter, step);
        zoomStep(*m_pBefore, step);
    }
    const int z1 = reference.zoom();
    // With no step the ratio is 1, so the remembered position is put back, clamped to the range.
    const double r = step == ZoomStep::None ? 1.0 : double(z1) / double(z0);

    const auto restore = [&](Qt::Orientation orientation, bool needed, int oldPage) {
        int& remembered = rememberedPos(orientation);
        // When the picture fits, a single tab forgets its position, while Combined keeps its own
        // for later.
        if (!needed) {
            if (m_nDisplayMode != ModeCombined)
                remembered = 0;
            return;
        }
        // The visible centre X + P/2 becomes (X + P/2) * r; this puts it back in the middle.
        const CPictDialog::ScrollInfo now = reference.scrollInfo(orientation);
        // Page 400, position 100 and a step from 100 to 200 give r = 2 and 400 * 1 * 0.5 + 100 * 2
        // = 400. The old centre 300 is now at 600, which is 400 plus half a page.
        const int x = static_cast<int>(oldPage * (r - 1.0) * 0.5 + remembered * r);
        // std::max keeps the upper bound from falling below 0, which std::clamp does not allow.
        const int position = std::clamp(x, 0, std::max(0, now.max - now.page));
        m_pAfter->ScrollTo(orientation, position);
        m_pBefore->ScrollTo(orientation, position);
        remembered = position;
    };
    restore(Qt::Horizontal, reference.NeedsScrollX(), oldX.page);
    restore(Qt::Vertical, reference.NeedsScrollY(), oldY.page);
    rememberedZoom() = z1;
}

// ---- resize --------------------------------------------------------------------------------

void CKelvaraView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resize events can also arrive before the canvases are made, for instance from the resize in
    // OnInitialUpdate().
    if (!canvasesExist())
        return;
    m_tab->resize(event->size().width(), m_tab->height());
    CPictDialog* reference = nullptr;
    switch (m_nDisplayMode) {
    case ModeCombined: {
        m_pBefore->setGeometry(combinedRect(event->size(), false));
        m_pBefore->Relayout();
        m_pAfter->setGeometry(combinedRect(event->size(), true));
        m_pAfter->Relayout();
        reference = m_pAfter;
        break;
    }
    case ModeAfter:
    case ModeBefore:
        reference = m_nDisplayMode == ModeAfter ? m_pAfter : m_pBefore;
        reference->setGeometry(1, kCanvasTop, event->size().width() - 4, event->size().height() - 26);
        reference->Relayout();
        break;
    default:
        return;
    }
    clampAndApply(*reference, Qt::Horizontal);
    clampAndApply(*reference, Qt::Vertical);
}

void CKelvaraView::clampAndApply(const CPictDialog& reference, Qt::Orientation orientation)
{
    const CPictDialog::ScrollInfo info = reference.scrollInfo(orientation);
    if (!info.visible)
        return;
    int& remembered = rememberedPos(orientation);
    // A bar shown with nothing to scroll has no usable range; the position never goes below 0.
    remembered = std::max(0, std::min(remembered, info.max - info.page));
    // With a maximum of 800, a page of 400 and a position of 500, both canvases go to 400. The
    // lower value is stored, so enlarging the window again does not bring 500 back.
    m_pAfter->ScrollTo(orientation, remembered);
    m_pBefore->ScrollTo(orientation, remembered);
}

// ---- scrolling and panning -----------------------------------------------------------------

void CKelvaraView::SyncScrollX(int code, int position, bool redraw)
{
    syncScroll(Qt::Horizontal, code, position, redraw);
}

void CKelvaraView::SyncScrollY(int code, int position, bool redraw)
{
    syncScroll(Qt::Vertical, code, position, redraw);
}

void CKelvaraView::syncScroll(Qt::Orientation orientation, int code, int position, bool redraw)
{
    // Only the thumb moves the pictures; arrows and page clicks do not.
    if ((code != klvr::kThumbPosition && code != klvr::kThumbTrack) || !canvasesExist())
        return;
    // Both move, whichever canvas the event came from, and so does a hidden one.
    for (CPictDialog* canvas : {m_pAfter, m_pBefore}) {
        canvas->ScrollTo(orientation, position);
        if (redraw)
            canvas->Redraw();
    }
    rememberedPos(orientation) = position;
}

void CKelvaraView::PanBoth(QPoint previous, QPoint current)
{
    if (!canvasesExist())
        return;
    const QSize scaled = m_pBefore->zoomedSize();
    for (CPictDialog* canvas : {m_pAfter, m_pBefore}) {
        bool moved = false;
        // An axis moves only when the whole step fits; there is no clamping to the edge.
        const auto pan = [&](Qt::Orientation orientation, int delta, int clientSize, int scaledSize) {
            const CPictDialog::ScrollInfo info = canvas->scrollInfo(orientation);
            // Dragging 10 to the right gives a delta of -10, so the picture follows the pointer.
            // From position 5 that would be -5, and the axis stays at 5. Each axis is tested
            // alone, so one can move while the other is held.
            const int position = info.pos + delta;
            // The last test refuses a picture that fits the canvas. Integer division rounds toward
            // 0, so one wider by a single pixel, 401 against 400, counts as fitting.
            if (position < 0 || position > info.max - info.page || (clientSize - scaledSize) / 2 >= 0)
                return;
            canvas->ScrollTo(orientation, position);
            rememberedPos(orientation) = position;
            moved = true;
        };
        const QSize client = canvas->clientRect().size();
        pan(Qt::Horizontal, previous.x() - current.x(), client.width(), scaled.width());
        pan(Qt::Vertical, previous.y() - current.y(), client.height(), scaled.height());
        const bool hiddenInMode = (canvas == m_pAfter && m_nDisplayMode == ModeBefore)
                                  || (canvas == m_pBefore && m_nDisplayMode == ModeAfter);
        if (moved && !hiddenInMode)
            canvas->Redraw();
    }
}

int& CKelvaraView::rememberedPos(Qt::Orientation orientation)
{
    // Callers assign through the returned reference, so a wrong mode here would overwrite the
    // other layout's position.
    const bool combined = m_nDisplayMode == ModeCombined;
    if (orientation == Qt::Horizontal)
        return combined ? m_nCombinedScrollX : m_nScrollX;
    return combined ? m_nCombinedScrollY : m_nScrollY;
}

int& CKelvaraView::rememberedZoom()
{
    return m_nDisplayMode == ModeCombined ? m_nCombinedZoom : m_nZoom;
}

QPoint CKelvaraView::rememberedScroll(bool combined) const
{
    return combined ? QPoint(m_nCombinedScrollX, m_nCombinedScrollY) : QPoint(m_nScrollX, m_nScrollY);
}

int CKelvaraView::rememberedZoom(bool combined) const
{
    return combined ? m_nCombinedZoom : m_nZoom;
}

// ---- document and activation ---------------------------------------------------------------

void CKelvaraView::OnDocumentChanged(const QRect& rect)
{
    if (!canvasesExist())
        return;
    // A document that replaced its pictures gets them bound afresh.
    if (!m_pAfter->showsPictures(m_doc.edited(), m_doc.mesh())
        || !m_pBefore->showsPictures(m_doc.original(), m_doc.mesh())) {
        // The rectangle belongs to an edit of pictures already shown, so after a rebind both
        // canvases are redrawn whole.
        bindPictures();
        for (CPictDialog* canvas : {m_pAfter, m_pBefore})
            canvas->Redraw();
        return;
    }
    // Edits change the edited picture and the mesh, never the original the Before canvas shows.
    m_pAfter->Redraw(rect);
}

void CKelvaraView::Redraw()
{
    if (!canvasesExist())
        return;
    for (CPictDialog* canvas : {m_pAfter, m_pBefore})
        canvas->Redraw();
}

void CKelvaraView::showToolChange()
{
    if (!canvasesExist())
        return;
    for (CPictDialog* canvas : {m_pAfter, m_pBefore})
        canvas->showToolChange();
}

void CKelvaraView::showFacePointsChange()
{
    if (canvasesExist())
        m_pAfter->refreshFacePoints();
}

void CKelvaraView::activate(bool active)
{
    m_frame.UpdatePreview(m_doc.edited(), !active);
    // The original's width is the upper limit of the brush, passed on activation only; with no
    // original the limit is left alone.
    if (active && m_doc.original())
        m_frame.SetBrushSizeMax(m_doc.original()->width());
}

void CKelvaraView::paintEvent(QPaintEvent*)
{
    if (!canvasesExist())
        return;
    // The pane under the canvases, as a tab control draws it.
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The pane starts one pixel above the bottom of the tab bar, so the two overlap: a bar 23 high
    // puts its top at 22.
    frame.rect = rect().adjusted(0, m_tab->height() - 1, 0, 0);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

// The window of one document: a tab bar with "Before", "After" and "Combined" over two
// editing canvases (the read-only Before canvas and the editable After canvas). The view
// decides which canvas shows where, keeps both at the same zoom and scroll position, and
// steps the zoom while keeping the visible centre in place.
#pragma once

#include "common/CommandTable.h"
#include "canvas/CanvasHost.h"
#include "film/FilmTiming.h"

#include <QWidget>

#include <memory>

class CKelvaraDoc;
class CPictDialog;
class QPainter;
class QPrinter;
class QTabBar;

namespace klvr {
class FrameState;
class UiPrompt;
} // namespace klvr

class CKelvaraView : public QWidget, public klvr::CommandTarget, public klvr::CanvasHost {
    Q_OBJECT
public:
    enum DisplayMode { ModeBefore = 0, ModeAfter = 1, ModeCombined = 2 };
    enum class ZoomStep { In, Out, None };

    // `printer` is the application's, kept for the whole run; a view made without one keeps
    // its own.
    CKelvaraView(CKelvaraDoc& doc, klvr::FrameState& frame, klvr::UiPrompt& prompt, QPrinter* printer = nullptr,
                 QWidget* parent = nullptr);
    ~CKelvaraView() override;

    CKelvaraDoc& document() const override { return m_doc; }
    klvr::FrameState& frameState() const override { return m_frame; }
    klvr::UiPrompt& prompt() const override { return m_prompt; }

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, klvr::CommandState& state) override;

    // Called when the view becomes, or stops being, the active view.
    void activate(bool active);

    // Creates the tabs and the canvases; runs once, at the first show.
    void OnInitialUpdate();

    QTabBar* tabBar() const { return m_tab; }
    CPictDialog* beforeCanvas() const { return m_pBefore; }
    CPictDialog* afterCanvas() const { return m_pAfter; }
    int displayMode() const { return m_nDisplayMode; }
    // The remembered scroll position and zoom of the Before/After tabs or of the Combined tab.
    QPoint rememberedScroll(bool combined) const;
    int rememberedZoom(bool combined) const;

    // Steps both canvases' zoom (or not) and scrolls so the visible centre stays in place.
    void ZoomAndRestore(ZoomStep step);

    void SyncScrollX(int code, int position, bool redraw) override;
    void SyncScrollY(int code, int position, bool redraw) override;
    void PanBoth(QPoint previous, QPoint current) override;
    void zoomByWheel(bool in) override;
    double dividerX() const override;
    void setDividerX(double x) override;
    // View > Before/After Divider: on the After tab, the Before picture left of a line.
    void OnBeforeAfterDivider();
    bool showsDivider() const { return m_bDivider && m_nDisplayMode == ModeAfter; }
    // Renders both canvases afresh (the captions changed).
    void Redraw();
    // Another tool was chosen: the canvases render again where their tint depends on it.
    void showToolChange();
    // The face's points changed, or were shown or hidden: the After canvas repaints their marks.
    void showFacePointsChange();

    // Print: the print dialog (page 1 only), then the page on the chosen printer.
    void OnFilePrint();
    // Print without a dialog on the kept printer (the default printer unless Print Setup chose
    // another); where there is no printer, into a new PDF file in `pdfFolder`. Returns where
    // the page went (the printer's name or the PDF file's path); empty when it could not be printed.
    QString OnFilePrintDirect(const QString& pdfFolder = {}, QString* reason = nullptr);
    // Print Preview: the preview window over the same printer.
    void OnFilePrintPreview();
    // File > "Export Film..." (KelvaraViewFilm.cpp).
    void OnExportFilm();
    // Draws the one page: the original and the edited picture under the frame's top-left and
    // top-right texts, in device pixels when previewing and in 1/300 inch on paper.
    void OnPrint(QPainter& painter, bool preview);
    QPrinter& printer();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnTabChanged(int index);
    void OnZoom(ZoomStep step);
    void OnDocumentChanged(const QRect& rect);
    // Where the left or `right` canvas of the Combined tab lies in a view of `view`'s size;
    // the tab's first layout and every resize take it from here.
    static QRect combinedRect(QSize view, bool right);
    void bindPictures();
    void stepZoomTo(CPictDialog& canvas, int zoom);
    void zoomStep(CPictDialog& canvas, ZoomStep step);
    void syncScroll(Qt::Orientation orientation, int code, int position, bool redraw);
    // Resize: keeps the remembered position inside the reference canvas's range and applies it.
    void clampAndApply(const CPictDialog& reference, Qt::Orientation orientation);
    int& rememberedPos(Qt::Orientation orientation);
    int& rememberedZoom();
    bool canvasesExist() const { return m_pBefore && m_pAfter; }

    CKelvaraDoc& m_doc;
    klvr::FrameState& m_frame;
    klvr::UiPrompt& m_prompt;
    klvr::film::FilmOptions m_filmOptions; // the film's choices, kept for the next film
    QTabBar* m_tab = nullptr;
    CPictDialog* m_pBefore = nullptr; // child windows, made at the initial update
    CPictDialog* m_pAfter = nullptr;
    bool m_bInitialUpdateDone = false;
    int m_nDisplayMode = ModeAfter;
    bool m_bDivider = false;   // the Before/After divider is on (it shows on the After tab)
    double m_dDividerX = -1;   // its x in picture pixels; the middle until first placed
    int m_nScrollX = 0;
    int m_nScrollY = 0;
    int m_nZoom = 100;
    int m_nCombinedScrollX = 0;
    int m_nCombinedScrollY = 0;
    int m_nCombinedZoom = 100;
    klvr::CommandTable m_commands;
    QPrinter* m_printer = nullptr;
    std::unique_ptr<QPrinter> m_ownPrinter;
};

// The view's printing: Print, Print Preview and the one page they draw.
#include "view/KelvaraView.h"

#include "app/UiPrompt.h"
#include "common/FrameState.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "document/KelvaraDoc.h"
#include "document/PrintPage.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// The preview window paints into a recording engine; printing from it paints on the printer.
bool isPreviewPainter(const QPainter& painter)
{
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Picture;
}

} // namespace

QPrinter& CKelvaraView::printer()
{
    if (m_printer)
        return *m_printer;
    if (!m_ownPrinter)
        m_ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_ownPrinter;
}

void CKelvaraView::OnFilePrint()
{
    QPrinter& target = printer();
    QPrintDialog dialog(&target, this);
    // The job has one page.
    dialog.setMinMax(1, 1);
    dialog.setFromTo(1, 1);
    if (m_prompt.exec(dialog) != QDialog::Accepted)
        return;
    QPainter painter;
    // A printer that cannot start the job leaves nothing to draw on; one that fails while it
    // prints says so only afterwards. Either way the user is told.
    bool printed = painter.begin(&target);
    if (printed) {
        OnPrint(painter, false);
        printed = painter.end() && target.printerState() != QPrinter::Error;
    }
    if (!printed) {
        const QString name = target.outputFileName().isEmpty() ? target.printerName() : target.outputFileName();
        m_prompt.message(klvr::Prompt::Icon::Error,
                         klvr::formatString(klvr::loadString(klvr::str::PrintFailed), name));
    }
}

void CKelvaraView::OnFilePrintPreview()
{
    QPrintPreviewDialog dialog(&printer(), this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        QPainter painter;
        if (painter.begin(target))
            OnPrint(painter, isPreviewPainter(painter));
    });
    m_prompt.exec(dialog);
}

void CKelvaraView::OnPrint(QPainter& painter, bool preview)
{
    if (!m_doc.isLoaded())
        return;
    // The texts as they are now; the bottom-centre text is never printed.
    klvr::drawPrintPage(painter, preview ? klvr::PageSurface::Preview : klvr::PageSurface::Paper, *m_doc.original(),
                        *m_doc.edited(), m_frame.wmTopLeft(), m_frame.wmTopRight());
}

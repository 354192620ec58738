// The view's printing: Print, Print Preview and the one page they draw.
#include "view/KelvaraView.h"

#include "ui/UiPrompt.h"
#include "common/FrameState.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "document/KelvaraDoc.h"
#include "common/StagedFile.h"
#include "document/PdfFile.h"
#include "document/PrintPage.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLayout>
#include <QLineEdit>
#include <QDir>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QPushButton>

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

namespace {

// A name for a new PDF file of the job in `folder`: its title's base name, numbered when taken.
QString newPdfPath(const QString& folder, const QString& title)
{
    QString base = QFileInfo(title).completeBaseName();
    // Characters a file name cannot hold become "_".
    base.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (base.isEmpty())
        base = QStringLiteral("page");
    const QDir dir(folder);
    QString path = dir.filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
    return path;
}

// Where a page goes when the system has no printer: the documents folder, else home.
QString defaultPdfFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

void CKelvaraView::OnFilePrint()
{
    QPrinter& target = printer();
    // The job's name is the print queue's job name and the PDF's title, as in the direct print.
    target.setDocName(m_doc.title());
    QPrintDialog dialog(&target, this);
    // Printing to a file offers a new file named after the job, as the direct print writes it,
    // in the folder of the last file printed to (else the documents folder).
    if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) {
        const QString earlier = target.outputFormat() == QPrinter::PdfFormat ? target.outputFileName() : QString();
        file->setText(newPdfPath(earlier.isEmpty() ? defaultPdfFolder() : QFileInfo(earlier).absolutePath(), m_doc.title()));
    }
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

QString CKelvaraView::OnFilePrintDirect(const QString& pdfFolder, QString* reason)
{
    if (!m_doc.isLoaded())
        return {};
    QPrinter& kept = printer();
    if (kept.outputFormat() == QPrinter::NativeFormat && !kept.printerName().isEmpty()) {
        kept.setDocName(m_doc.title());
        kept.setFromTo(1, 1);
        QPainter painter;
        if (!painter.begin(&kept)) {
            if (reason)
                *reason = klvr::formatString(klvr::loadString(klvr::str::PrintFailed), kept.printerName());
            return {};
        }
        OnPrint(painter, false);
        painter.end();
        return kept.printerName();
    }
    // A file the printer was already set to write, or with no printer at all a new PDF file
    // on the kept printer's paper. Either is written as every file is: staged, checked, and
    // in place only once whole, never over a device or pipe.
    const QString where = kept.outputFormat() == QPrinter::PdfFormat && !kept.outputFileName().isEmpty()
        ? kept.outputFileName()
        : newPdfPath(pdfFolder.isEmpty() ? defaultPdfFolder() : pdfFolder, m_doc.title());
    klvr::StagedFile file(where);
    QString why;
    klvr::PdfPageSettings settings;
    settings.layout = kept.pageLayout();
    settings.dpi = kept.resolution();
    settings.title = m_doc.title();
    settings.creator = QStringLiteral("Kelvara Software - KLVR");
    const auto draw = [this](QPainter& painter) { OnPrint(painter, false); };
    const bool written = file.open() ? klvr::writePdfPage(file, settings, draw, &why) && file.commit() : false;
    if (!written) {
        if (why.isEmpty())
            why = file.errorString();
        if (reason)
            *reason = QStringLiteral("%1: %2").arg(where, why);
        return {};
    }
    return where;
}

void CKelvaraView::OnFilePrintPreview()
{
    QPrintPreviewDialog dialog(&printer(), this);
    // A Close button under the page, where a narrow window cannot push it out of sight: the
    // window is left without printing.
    if (dialog.layout()) {
        auto* buttons = new QDialogButtonBox(&dialog);
        QPushButton* close = buttons->addButton(QCoreApplication::translate("klvr", "Close"), QDialogButtonBox::RejectRole);
        close->setObjectName(QStringLiteral("closePreview"));
        close->setAutoDefault(false);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        dialog.layout()->addWidget(buttons);
    }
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

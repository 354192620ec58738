// Print, Print Preview and Print Setup on the real dialogs: the page range, the captions from
// the frame's texts, printing to a PDF file through the print dialog, the preview window, and
// the application's kept printer carrying the Print Setup choice into the next print.
#include "app/CommandRouter.h"
#include "app/DocumentManager.h"
#include "app/KelvaraApp.h"
#include "app/MainFrame.h"
#include "common/CommandIds.h"
#include "document/PrintPage.h"
#include "support/DocAccess.h"
#include "support/CanvasTestSupport.h"
#include "support/Fixtures.h"
#include "support/PdfPage.h"
#include "support/PrintedPage.h"
#include "support/NoDevices.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QFileInfo>
#include <QDir>
#include <QStandardPaths>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using klvr::test::boundsWhere;
using klvr::test::isBlue;
using klvr::test::isDark;
using klvr::test::isRed;
using klvr::test::Job;
using klvr::test::NoDevices;
using klvr::test::ScriptedPrompt;

namespace {

// A job whose original is red and whose edited picture is blue.
void paintEdited(CKelvaraDoc& doc)
{
    // The pages carry a red and a blue picture, so the checks can find each one by its pixels
    // alone.
    klvr::test::editedOf(doc).fill(Qt::blue);
}

// A blank white page that stands in for a paint device. QImage keeps its resolution in dots per
// metre, so dpi is divided by 0.0254: 144 dpi becomes 5669, and the 600 by 1100 pixels then stand
// for about 4.2 by 7.6 inches.
QImage previewPage(int dpi)
{
    QImage image(600, 1100, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

// A failed QVERIFY returns from this helper only, not from the test that called it; the test is
// still marked as failed.
void clickButton(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(box);
    QPushButton* button = box->button(which);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Chooses "Print to File (PDF)" in the shown print dialog, names the file and prints.
void printToFile(QDialog& dialog, const QString& path)
{
    // The widgets are found by the object names that Qt's own Unix print dialog gives them, so
    // this helper is tied to that dialog.
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    QVERIFY(printers);
    const int pdf = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
    QVERIFY(pdf >= 0);
    // The PDF entry has to be chosen before the file name is typed, because the check below
    // expects the name field to be enabled by then.
    printers->setCurrentIndex(pdf);
    auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    QVERIFY(fileName && fileName->isEnabled());
    // The dialog may already offer a name, and typed keys would be added to it, so the field is
    // emptied first.
    fileName->clear();
    QTest::keyClicks(fileName, path);
    clickButton(dialog, QDialogButtonBox::Ok);
}

// Each edge of `got` within `slack` pixels of `want`.
bool near(const QRect& got, const QRectF& want, double slack)
{
    // QRect::right() and bottom() give the last pixel inside, while QRectF gives the edge itself.
    // With x 10 and width 300, QRect says 309 and QRectF says 310, so the far edges are built from
    // x plus width and y plus height.
    return std::abs(got.left() - want.left()) <= slack && std::abs(got.top() - want.top()) <= slack
           && std::abs(got.x() + got.width() - want.right()) <= slack
           && std::abs(got.y() + got.height() - want.bottom()) <= slack;
}

// Checks a PDF printed from `printer`: both pictures where the page layout puts them, whole,
// equal and inside the printable area, and an 11-point caption above each.
void checkPrintedPage(const QString& pdf, QPrinter& printer, QSize picture)
{
    // The resolution at which the PDF is turned into pixels. It is independent of the printer's
    // own resolution, so every expected length below is converted to it.
    constexpr int kDpi = 150;
    const QImage page = klvr::test::renderPdfPage(pdf, kDpi);
    QVERIFY(!page.isNull());
    // The page size is in points, 72 to the inch. A4 is 595 points wide, which makes 595 * 150 /
    // 72 = 1239.6 pixels; the one pixel of slack takes up the rounding.
    const QSizeF paper = printer.pageLayout().fullRectPoints().size();
    QVERIFY(std::abs(page.width() - paper.width() * kDpi / 72) <= 1);
    QVERIFY(std::abs(page.height() - paper.height() * kDpi / 72) <= 1);

    // The expected places are worked out from the printer's present page layout, so the printer
    // must be passed in as the print left it. Changing its paper or orientation before this call
    // would move the expected pictures.
    const klvr::PrintLayout layout = klvr::layoutPrintPage(printer, klvr::PageSurface::Paper, picture);
    const QRect paintRect = printer.pageLayout().paintRectPixels(printer.resolution());
    const klvr::PageMetrics metrics = klvr::PageMetrics::of(printer);
    const double scale = double(kDpi) / printer.resolution();
    // Takes a rectangle of the layout to pixels of the rendered page: first to device pixels
    // inside the printable area, then shifted by that area's corner so it counts from the paper's
    // edge, then scaled. At a printer resolution of 1200 the scale is 150 / 1200 = 0.125, so
    // device pixel 800 lands on 100.
    const auto onPage = [&](const QRect& rect) {
        const QRectF device = layout.onDevice(rect, metrics).translated(paintRect.topLeft());
        return QRectF(device.x() * scale, device.y() * scale, device.width() * scale, device.height() * scale);
    };
    const QRectF printable = printer.pageLayout().paintRectPoints().toRectF();
    // The expectation is in rendered pixels too: the printable area goes from points to pixels by
    // 150 / 72, and the 11-point caption becomes about 22.9 pixels.
    klvr::test::PrintedPageExpectation want{QRectF(printable.topLeft() * kDpi / 72, printable.size() * kDpi / 72),
                                            picture, isRed, isBlue, false, true, true, 11.0 * kDpi / 72};
    QString failure;
    const klvr::test::PrintedPictures found = klvr::test::checkPrintedPage(page, want, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Two pixels at 150 dpi are about a third of a millimetre on paper.
    QVERIFY(near(found.first, onPage(layout.firstPicture), 2));
    QVERIFY(near(found.second, onPage(layout.secondPicture), 2));
    QCOMPARE(found.sideBySide, layout.arrangement == klvr::PageArrangement::SideBySide);
}

} // namespace

// The tests drive modal dialogs through the scripted prompt: a handler is set first, then the
// command is run, and the handler acts while the command is still waiting for its dialog. Handlers
// store what they see in local variables, which are compared once the command has returned.
class TestPrinting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printDialogOffersPageOneOnly();
    void pageTakesTheFrameTexts_data();
    void pageTakesTheFrameTexts();
    void printsToAPdfFileThroughTheDialog();
    void printDialogOffersAFileNamedAfterTheJob();
    void everyPaperThroughTheDialog_data();
    void everyPaperThroughTheDialog();
    void printThatCannotStartSaysSo();
    void previewShowsTheOnePage();
    void previewHasACloseButton();
    void printSetupChoiceReachesTheNextPrint();

private:
    // Shared by all tests of the run, so each test, and each data row, needs file names of its
    // own. Otherwise a check that a file exists could be met by an earlier print.
    QTemporaryDir m_dir;
    QTemporaryDir m_config;
};

void TestPrinting::initTestCase()
{
    // Qt Test calls initTestCase before the other tests, so configuration looked up through this
    // variable from then on comes from an empty temporary folder and not from the user's own.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

void TestPrinting::printDialogOffersPageOneOnly()
{
    Job job(klvr::test::filled(300, 400, Qt::red));
    const QString pdf = m_dir.filePath(QStringLiteral("cancelled.pdf"));
    // The output file is named before the dialog opens, so that a print started in spite of Cancel
    // would leave a file for the last check to find.
    job.view->printer().setOutputFileName(pdf);
    // No page number is -1, so the comparisons below fail if the dialog never appears or is not a
    // QPrintDialog.
    int minPage = -1, maxPage = -1, fromPage = -1, toPage = -1, spinMax = -1;
    QString dialogClass;
    job.prompt.onShown = [&](QDialog& dialog) {
        dialogClass = QString::fromLatin1(dialog.metaObject()->className());
        if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
            minPage = print->minPage();
            maxPage = print->maxPage();
            fromPage = print->fromPage();
            toPage = print->toPage();
            // The range is also read from the visible spin box, since that is what limits the
            // user's typing.
            if (auto* to = dialog.findChild<QSpinBox*>(QStringLiteral("to")))
                spinMax = to->maximum();
        }
        clickButton(dialog, QDialogButtonBox::Cancel);
    };
    QVERIFY(job.view->onCommand(klvr::cmd::Print));
    QCOMPARE(job.prompt.dialogsRun, 1);
    QVERIFY2(dialogClass.contains(QLatin1String("PrintDialog")), qPrintable(dialogClass));
    QCOMPARE(minPage, 1);
    QCOMPARE(maxPage, 1);
    QCOMPARE(fromPage, 1);
    QCOMPARE(toPage, 1);
    QCOMPARE(spinMax, 1);
    // Cancelled: nothing printed.
    QVERIFY(!QFile::exists(pdf));
}

void TestPrinting::pageTakesTheFrameTexts_data()
{
    QTest::addColumn<QString>("topLeft");
    QTest::addColumn<QString>("topRight");
    QTest::addColumn<QString>("bottom");
    QTest::newRow("defaults") << "BEFORE" << "AFTER" << "";
    QTest::newRow("own texts, bottom set") << "vorher" << "nachher" << "Dr. Example";
    // With empty captions, the bottom text is the only one that could leave dark pixels above the
    // picture.
    QTest::newRow("empty captions") << "" << "" << "only the bottom";
}

void TestPrinting::pageTakesTheFrameTexts()
{
    QFETCH(QString, topLeft);
    QFETCH(QString, topRight);
    QFETCH(QString, bottom);
    Job job(klvr::test::filled(300, 400, Qt::red));
    paintEdited(*job.doc);
    job.frame.setWatermarks(topLeft, topRight, bottom);

    for (const bool preview : {true, false}) {
        // The block around each painter ends it before its image is compared, so that all drawing
        // is finished by then.
        QImage byView = previewPage(144);
        {
            QPainter painter(&byView);
            job.view->OnPrint(painter, preview);
        }
        // The view draws the frame's top texts and nothing of the bottom one.
        QImage wanted = previewPage(144);
        {
            QPainter painter(&wanted);
            klvr::drawPrintPage(painter, preview ? klvr::PageSurface::Preview : klvr::PageSurface::Paper,
                                *job.doc->original(), *job.doc->edited(), topLeft, topRight);
        }
        QCOMPARE(byView, wanted);
        // A second page with changed texts must differ. Without this check, the comparison above
        // would also pass if the captions were not drawn at all.
        QImage otherTexts = previewPage(144);
        {
            QPainter painter(&otherTexts);
            klvr::drawPrintPage(painter, preview ? klvr::PageSurface::Preview : klvr::PageSurface::Paper,
                                *job.doc->original(), *job.doc->edited(), topLeft + "X", topRight + "X");
        }
        QVERIFY(byView != otherTexts);
        const QRect red = boundsWhere(byView, isRed);
        QVERIFY(!red.isEmpty());
        // The searched area has red.top() rows, so it stops just above the red picture. Dark
        // pixels must be there exactly when the top left text is not empty.
        QCOMPARE(boundsWhere(byView, isDark, QRect(0, 0, byView.width(), red.top())).isEmpty(), topLeft.isEmpty());
    }
}

void TestPrinting::printsToAPdfFileThroughTheDialog()
{
    Job job(klvr::test::filled(300, 400, Qt::red));
    paintEdited(*job.doc);
    const QString pdf = m_dir.filePath(QStringLiteral("through the dialog.pdf"));
    job.prompt.onShown = [&](QDialog& dialog) { printToFile(dialog, pdf); };
    QVERIFY(job.view->onCommand(klvr::cmd::Print));
    QCOMPARE(job.prompt.lastResult, int(QDialog::Accepted));
    QVERIFY(QFile::exists(pdf));
    checkPrintedPage(pdf, job.view->printer(), QSize(300, 400));
}

void TestPrinting::printDialogOffersAFileNamedAfterTheJob()
{
    // Print to File offers a new file named after the job (as the direct print writes it),
    // first in the documents folder, then where the last file went; the PDF's title is the job's.
    Job job(klvr::test::filled(300, 400, Qt::red));
    const QString title = job.doc->title();
    QVERIFY(!title.isEmpty());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be unset or may not exist on the machine running the tests; the
    // home folder is then the expected place.
    const QString home = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    QStringList offered;
    QString into;
    // The handler holds `into` by reference, so the same handler serves both prints: it types
    // whichever path was set last.
    job.prompt.onShown = [&](QDialog& dialog) {
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        QVERIFY(printers);
        printers->setCurrentIndex(printers->findText(QStringLiteral("PDF"), Qt::MatchContains));
        auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(fileName);
        offered << fileName->text();
        fileName->clear();
        QTest::keyClicks(fileName, into);
        clickButton(dialog, QDialogButtonBox::Ok);
    };
    into = m_dir.filePath(QStringLiteral("first.pdf"));
    QVERIFY(job.view->onCommand(klvr::cmd::Print));
    into = m_dir.filePath(QStringLiteral("second.pdf"));
    QVERIFY(job.view->onCommand(klvr::cmd::Print));
    // The first offer lies in the documents or home folder, the second in the folder of first.pdf,
    // but under the job's name again and not as "first". completeBaseName drops only the last
    // suffix: "a.b.png" gives "a.b".
    QCOMPARE(offered, QStringList({QDir(home).filePath(QFileInfo(title).completeBaseName() + ".pdf"),
                                   m_dir.filePath(QFileInfo(title).completeBaseName() + ".pdf")}));
    // The title as the PDF writer stores it: UTF-16, big-endian, with its byte order mark.
    QByteArray utf16("/Title (\xFE\xFF");
    // Each QChar is one UTF-16 unit, written high byte first: "A" becomes 00 41. A character
    // outside the basic plane is already two units, so it needs no special case.
    for (const QChar c : title)
        utf16 += char(c.unicode() >> 8), utf16 += char(c.unicode() & 0xFF);
    for (const char* name : {"first.pdf", "second.pdf"})
        QVERIFY2(klvr::test::readBytes(m_dir.filePath(QLatin1String(name))).contains(utf16), name);
}

void TestPrinting::everyPaperThroughTheDialog_data()
{
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::addColumn<QSize>("photo");
    // Three papers, two orientations and two photo shapes make twelve rows.
    for (const auto& [paper, name] : {std::pair{QPageSize::A4, "A4"}, std::pair{QPageSize::Letter, "Letter"},
                                      std::pair{QPageSize::A5, "A5"}}) {
        for (const auto& [orientation, side] : {std::pair{QPageLayout::Portrait, "portrait"},
                                                std::pair{QPageLayout::Landscape, "landscape"}}) {
            QTest::addRow("%s %s paper, portrait photo", name, side) << paper << orientation << QSize(300, 400);
            QTest::addRow("%s %s paper, landscape photo", name, side) << paper << orientation << QSize(400, 300);
        }
    }
}

void TestPrinting::everyPaperThroughTheDialog()
{
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(QPageLayout::Orientation, orientation);
    QFETCH(QSize, photo);
    Job job(klvr::test::filled(photo.width(), photo.height(), Qt::red));
    paintEdited(*job.doc);
    // A reference, so the paper set here is what the view prints with, and the checks after the
    // print see anything the dialog changed.
    QPrinter& printer = job.view->printer();
    printer.setPageSize(QPageSize(paper));
    printer.setPageOrientation(orientation);
    // The row's name becomes the file name, for example "A5 landscape paper, portrait photo.pdf",
    // so each row writes its own file.
    const QString pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    job.prompt.onShown = [&](QDialog& dialog) { printToFile(dialog, pdf); };
    QVERIFY(job.view->onCommand(klvr::cmd::Print));
    QVERIFY(QFile::exists(pdf));
    // Going through the dialog must leave the paper and orientation as they were. The page check
    // alone could not show this, because it takes its expectations from the same printer.
    QCOMPARE(printer.pageLayout().pageSize().id(), paper);
    QCOMPARE(printer.pageLayout().orientation(), orientation);
    checkPrintedPage(pdf, printer, photo);
}

void TestPrinting::printThatCannotStartSaysSo()
{
    Job job(klvr::test::filled(30, 40, Qt::red));
    const QString pdf = m_dir.filePath(QStringLiteral("no such folder/page.pdf"));
    // onExec answers in the dialog's place, so the dialog's own controls play no part. The handler
    // points the printer at a folder that does not exist and reports OK, which leaves the start of
    // the print to fail.
    job.prompt.onExec = [&](QDialog&) {
        job.view->printer().setOutputFormat(QPrinter::PdfFormat);
        job.view->printer().setOutputFileName(pdf);
        return int(QDialog::Accepted);
    };
    QVERIFY(job.view->onCommand(klvr::cmd::Print));
    QCOMPARE(int(job.prompt.messages.size()), 1);
    QCOMPARE(job.prompt.messages[0].icon, klvr::Prompt::Icon::Error);
    // The output path takes the printer's place in the message, as the job goes to a file.
    QCOMPARE(job.prompt.messages[0].text, QStringLiteral("Unable to print on the printer '%1'.").arg(pdf));
    QVERIFY(!QFile::exists(pdf));
}

void TestPrinting::previewShowsTheOnePage()
{
    Job job(klvr::test::filled(300, 400, Qt::red));
    paintEdited(*job.doc);
    int pages = -1;
    QImage shown;
    job.prompt.onShown = [&](QDialog& dialog) {
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        QVERIFY(preview);
        pages = preview->pageCount();
        // qWait keeps the event loop running, which gives the preview time to lay out and paint
        // its page before it is grabbed.
        QTest::qWait(50);
        shown = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QVERIFY(job.view->onCommand(klvr::cmd::PrintPreview));
    QCOMPARE(pages, 1);
    // The page shows the original above the edited picture, at the same size.
    const QRect red = boundsWhere(shown, isRed);
    const QRect blue = boundsWhere(shown, isBlue);
    QVERIFY(!red.isEmpty() && !blue.isEmpty());
    // QRect::bottom() is the last row inside, so a strict "less than" means that the pictures
    // share no row.
    QVERIFY(red.bottom() < blue.top());
    QVERIFY(std::abs(red.width() - blue.width()) <= 1);
    QCOMPARE(red.left(), blue.left());
}

void TestPrinting::previewHasACloseButton()
{
    Job job(klvr::test::filled(300, 400, Qt::red));
    bool closed = false;
    job.prompt.onShown = [&](QDialog& dialog) {
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("closePreview"));
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Close"));
        QTest::mouseClick(button, Qt::LeftButton);
        // Read directly after the click and inside the handler, so it is the button that closed
        // the window and not the end of the command.
        closed = !dialog.isVisible();
    };
    QVERIFY(job.view->onCommand(klvr::cmd::PrintPreview));
    QVERIFY(closed);
    QCOMPARE(job.prompt.lastResult, int(QDialog::Rejected));
}

void TestPrinting::printSetupChoiceReachesTheNextPrint()
{
    const QString photo = m_dir.filePath(QStringLiteral("photo.png"));
    QVERIFY(klvr::test::writePicture(klvr::test::filled(300, 400, Qt::red), photo, "png"));
    ScriptedPrompt prompt;
    NoDevices devices;
    CKelvaraApp app(prompt, devices);
    // The photo's path follows the program name as on a command line, and the application opens it
    // as the active document.
    QVERIFY(app.InitInstance({QStringLiteral("klvr"), photo}));
    CKelvaraDoc* doc = app.documents()->activeDocument();
    QVERIFY(doc);
    paintEdited(*doc);

    // Print Setup: A5 chosen and confirmed. The dialog runs its own modal loop, since it
    // hands the choice to the printer only when that loop ends with OK.
    QStringList dialogs;
    prompt.onExec = [&](QDialog& dialog) {
        dialogs << QString::fromLatin1(dialog.metaObject()->className());
        // exec() blocks, so the clicks are queued beforehand and run once the dialog's loop has
        // started. The dialog is also the timer's context, so nothing is called if it is gone by
        // then.
        QTimer::singleShot(0, &dialog, [&dialog] {
            auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            QVERIFY(sizes);
            const int a5 = sizes->findText(QStringLiteral("A5"));
            QVERIFY(a5 >= 0);
            sizes->setCurrentIndex(a5);
            clickButton(dialog, QDialogButtonBox::Ok);
        });
        return dialog.exec();
    };
    QVERIFY(app.router()->execute(klvr::cmd::PrintSetup));
    // Comparing the whole list also shows that exactly one dialog was run.
    QCOMPARE(dialogs, QStringList{QStringLiteral("QPageSetupDialog")});
    QCOMPARE(app.printer().pageLayout().pageSize().id(), QPageSize::A5);

    // The preview starts from the same printer.
    QPrinter* previewed = nullptr;
    // This handler returns an int, and QVERIFY would return without a value, so it only records
    // the printer and the check waits until the command is done.
    prompt.onExec = [&](QDialog& dialog) {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog))
            previewed = preview->printer();
        return int(QDialog::Rejected);
    };
    QVERIFY(app.router()->execute(klvr::cmd::PrintPreview));
    // The addresses are compared: the preview must use the application's printer itself, not a
    // copy with equal settings.
    QCOMPARE(previewed, &app.printer());

    // Ctrl+P prints on A5 paper.
    const QString pdf = m_dir.filePath(QStringLiteral("a5.pdf"));
    // Starts as a size other than A5, so the comparison below fails if the shortcut opens no
    // dialog.
    QPageSize::PageSizeId inDialog = QPageSize::Custom;
    // Emptied so that the previous handler cannot go on answering with Rejected.
    prompt.onExec = {};
    prompt.onShown = [&](QDialog& dialog) {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        QVERIFY(print);
        inDialog = print->printer()->pageLayout().pageSize().id();
        printToFile(dialog, pdf);
    };
    app.mainFrame()->activateWindow();
    // Qt matches a shortcut only in the active window, so the key must wait until the main frame
    // is active.
    QVERIFY(QTest::qWaitForWindowActive(app.mainFrame()));
    // The print dialog is modal, so keyClick returns only after the handler has printed, and the
    // file can be checked at once.
    QTest::keyClick(app.mainFrame(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(inDialog, QPageSize::A5);
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(app.printer().pageLayout().pageSize().id(), QPageSize::A5);
    checkPrintedPage(pdf, app.printer(), QSize(300, 400));
}

// QTEST_MAIN creates the QApplication that the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPrinting)
#include "test_printing.moc"

// `klvr-tool print INPUT OUT.pdf [--paper A4|Letter|A5] [--orientation portrait|landscape]
// [--dpi N]`: the printed page of a job as a PDF file, drawn as on paper.
#include "common/StagedFile.h"
#include "document/KelvaraDoc.h"
#include "document/PdfFile.h"
#include "document/PrintPage.h"
#include "tool/ToolCommand.h"
#include "tool/ToolJob.h"

#include <QCommandLineParser>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>

namespace klvr::tool {
namespace {

// The limits feed both the help text and the check in runPrint, so a change here keeps the two in
// step.
constexpr int kDefaultDpi = 300;
constexpr int kMinDpi = 72;
constexpr int kMaxDpi = 9600;

// Matches without regard to case, so "letter" and "LETTER" both work. *size is written only on a
// match. A new paper must also be added to the option's help text and to the error message in
// runPrint.
bool paperNamed(const QString& name, QPageSize* size)
{
    if (name.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
        *size = QPageSize(QPageSize::A4);
    else if (name.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
        *size = QPageSize(QPageSize::Letter);
    else if (name.compare(QLatin1String("A5"), Qt::CaseInsensitive) == 0)
        *size = QPageSize(QPageSize::A5);
    else
        return false;
    return true;
}

// Works like paperNamed: case is ignored, and an unknown name returns false with *orientation left
// as it was.
bool orientationNamed(const QString& name, QPageLayout::Orientation* orientation)
{
    if (name.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
        *orientation = QPageLayout::Portrait;
    else if (name.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
        *orientation = QPageLayout::Landscape;
    else
        return false;
    return true;
}

} // namespace

// Runs in a fixed order: options first, then the input, then the output. A wrong option thus ends
// with kExitUsage before any file is opened, and an unreadable input ends the run before the
// output is staged. The command table marks this command as needing a QGuiApplication, which
// painting text requires.
int runPrint(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the printed page of INPUT (a workspace, an image-set folder or a picture file) as a PDF file."));
    parser.addHelpOption();
    // The default is given to the parser, so value() returns "A4" when the option is absent and
    // passes through the same check as a typed name. The other two options work alike.
    const QCommandLineOption paperOption(QStringLiteral("paper"), QStringLiteral("The paper: A4 (default), Letter or A5."),
                                         QStringLiteral("A4|Letter|A5"), QStringLiteral("A4"));
    const QCommandLineOption orientationOption(QStringLiteral("orientation"),
                                               QStringLiteral("The paper's orientation: portrait (default) or landscape."),
                                               QStringLiteral("portrait|landscape"), QStringLiteral("portrait"));
    const QCommandLineOption dpiOption(QStringLiteral("dpi"),
                                       QStringLiteral("The page's resolution in dots per inch (%1 to %2, default %3).")
                                           .arg(kMinDpi).arg(kMaxDpi).arg(kDefaultDpi),
                                       QStringLiteral("N"), QString::number(kDefaultDpi));
    parser.addOption(paperOption);
    parser.addOption(orientationOption);
    parser.addOption(dpiOption);
    parser.addPositionalArgument(QStringLiteral("input"), QStringLiteral("The job to print."), QStringLiteral("INPUT"));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The PDF file to write."), QStringLiteral("OUT.pdf"));
    // Past this point there are exactly two positional arguments, so at(0) and at(1) below are in
    // range.
    if (const auto done = parseCommandLine(parser, QStringLiteral("print"), arguments, 2,
                                           QStringLiteral("print takes an input and a PDF file (klvr-tool print INPUT OUT.pdf)")))
        return *done;
    QPageSize paper;
    if (!paperNamed(parser.value(paperOption), &paper)) {
        reportError(QStringLiteral("unknown paper '%1' (A4, Letter or A5)").arg(parser.value(paperOption)));
        return kExitUsage;
    }
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    if (!orientationNamed(parser.value(orientationOption), &orientation)) {
        reportError(QStringLiteral("unknown orientation '%1' (portrait or landscape)").arg(parser.value(orientationOption)));
        return kExitUsage;
    }
    // toInt clears the flag for text such as "abc" or "300.5". Both limits are allowed: 72 and
    // 9600 pass, 71 and 9601 do not.
    bool isNumber = false;
    const int dpi = parser.value(dpiOption).toInt(&isNumber);
    if (!isNumber || dpi < kMinDpi || dpi > kMaxDpi) {
        // The user's text is filled in last, because a "%1" inside it would otherwise be taken for
        // a placeholder by a later arg().
        reportError(QStringLiteral("--dpi takes a whole number from %1 to %2, not '%3'").arg(kMinDpi).arg(kMaxDpi).arg(parser.value(dpiOption)));
        return kExitUsage;
    }
    const QString input = parser.positionalArguments().at(0);
    const QString output = parser.positionalArguments().at(1);

    // Declared before everything that refers to it: doc and the draw function below point into
    // this job. open() has already reported the reason when it fails, so no second message is
    // written.
    ToolJob job;
    if (!job.open(input))
        return kExitBadFile;

    // The old file is replaced only by a whole page that reached the disk.
    StagedFile file(output);
    if (!file.open()) {
        reportError(QStringLiteral("%1: %2").arg(output, file.errorString()));
        return kExitBadFile;
    }
    const CKelvaraDoc& doc = job.document();
    // Captures by reference, so it may run only while job and doc live, as they do during
    // writePdfPage. The pictures can be dereferenced because open() returns true only for a loaded
    // document. Of the frame's texts just the two top ones are handed to the page.
    const auto draw = [&](QPainter& painter) {
        drawPrintPage(painter, PageSurface::Paper, *doc.original(), *doc.edited(), job.frame().wmTopLeft(),
                      job.frame().wmTopRight());
    };
    QString reason;
    PdfPageSettings settings;
    settings.paper = paper;
    settings.dpi = dpi;
    settings.orientation = orientation;
    settings.title = doc.title();
    settings.creator = QStringLiteral("Kelvara Software - KLVR");
    // Leaving here skips commit(), which is what keeps a half-written page from taking the place
    // of an existing file.
    if (!writePdfPage(file, settings, draw, &reason)) {
        reportError(QStringLiteral("%1: %2").arg(output, reason));
        return kExitBadFile;
    }
    // Must come last, after the page is fully written. Its failure is also reported, since without
    // a successful commit the run has produced no PDF; the text comes from the file, not from
    // reason.
    if (!file.commit()) {
        reportError(QStringLiteral("%1: %2").arg(output, file.errorString()));
        return kExitBadFile;
    }
    return kExitOk;
}

} // namespace klvr::tool

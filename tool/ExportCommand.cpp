#include "tool/ExportCommand.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "document/CombinedPicture.h"
#include "document/ImageSet.h"
#include "document/KelvaraDoc.h"
#include "document/WorkspaceFile.h"
#include "tool/ToolCommand.h"
#include "tool/ToolJob.h"

#include <QCommandLineParser>
#include <QDir>
#include <QRegularExpression>

#include <optional>

namespace klvr::tool {
namespace {

// "WxH" with two positive numbers.
std::optional<QSize> parseSize(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})[xX]([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    if (size.isEmpty())
        return std::nullopt;
    return size;
}

// The largest sizes the Save dialog offers: the working size and the combined size. No job is
// larger than kMaxSide a side, so larger sizes are refused before any job is opened.
QSize largestSize(QSize working, bool combined)
{
    return combined ? combinedSize(working) : working;
}

std::optional<QString> beyondLimit(const QCommandLineOption& option, QSize chosen, QSize limit, const QString& what)
{
    if (chosen.width() <= limit.width() && chosen.height() <= limit.height())
        return std::nullopt;
    return QStringLiteral("--%1 %2x%3 is larger than %4 (%5x%6)")
        .arg(option.names().constFirst())
        .arg(chosen.width())
        .arg(chosen.height())
        .arg(what)
        .arg(limit.width())
        .arg(limit.height());
}

} // namespace

int runExport(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes before-N, after-N and combined-N (JPEG, quality 100) into OUTDIR, as \"Save image as\" does.\n"
        "INPUT is a workspace, an image set folder or a picture file. The watermark texts come from the\n"
        "workspace, else from the settings. Sizes default to the working size."));
    parser.addHelpOption();
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Size of the before and after pictures."),
                                  QStringLiteral("WxH"));
    const QCommandLineOption combined(QStringLiteral("combined-size"), QStringLiteral("Size of the combined picture."),
                                      QStringLiteral("WxH"));
    parser.addOptions({size, combined});
    parser.addPositionalArgument(QStringLiteral("input"), QStringLiteral("Workspace, set folder or picture."),
                                 QStringLiteral("INPUT"));
    parser.addPositionalArgument(QStringLiteral("outdir"), QStringLiteral("Folder of the set (made if missing)."),
                                 QStringLiteral("OUTDIR"));
    if (const auto done = parseCommandLine(parser, QStringLiteral("export"), arguments, 2,
                                           QStringLiteral("export takes an input and a folder (klvr-tool export INPUT OUTDIR)")))
        return *done;
    std::optional<QSize> chosenSize;
    std::optional<QSize> chosenCombined;
    for (const auto& [option, chosen] : {std::pair{&size, &chosenSize}, std::pair{&combined, &chosenCombined}}) {
        if (!parser.isSet(*option))
            continue;
        *chosen = parseSize(parser.value(*option));
        if (!*chosen) {
            reportError(QStringLiteral("--%1 wants WIDTHxHEIGHT, both above 0 (not '%2')")
                            .arg(option->names().constFirst(), parser.value(*option)));
            return kExitUsage;
        }
        const QSize anyJob(workspace::kMaxSide, workspace::kMaxSide);
        if (const auto message = beyondLimit(*option, **chosen, largestSize(anyJob, option == &combined),
                                             QStringLiteral("any job can be"))) {
            reportError(*message);
            return kExitUsage;
        }
    }

    const QString input = parser.positionalArguments().at(0);
    const QString outDir = parser.positionalArguments().at(1);
    ToolJob job;
    if (!job.open(input))
        return kExitBadFile;
    // As in the Save dialog: never larger than the working size and the combined size.
    const QSize working = job.document().original()->size();
    for (const auto& [option, chosen] : {std::pair{&size, &chosenSize}, std::pair{&combined, &chosenCombined}}) {
        if (!*chosen)
            continue;
        const bool isCombined = option == &combined;
        if (const auto message = beyondLimit(*option, **chosen, largestSize(working, isCombined),
                                             isCombined ? QStringLiteral("the combined size")
                                                        : QStringLiteral("the working size"))) {
            reportError(*message);
            return kExitUsage;
        }
    }
    if (!QDir().mkpath(outDir)) {
        reportError(formatString(loadString(str::CannotCreateFolder), outDir));
        return kExitBadFile;
    }
    // The same pictures, name and texts as "Save image as" writes for this job.
    const CKelvaraDoc& doc = job.document();
    const imageset::WriteResult result = imageset::writeSet(
        outDir, imageset::namePart(doc.name()),
        {*doc.original(), *doc.edited(), doc.BuildCombinedPicture(), chosenSize.value_or(QSize()),
         chosenCombined.value_or(QSize())});
    if (!result.ok()) {
        QStringList failures;
        for (const auto& failure : result.failures)
            failures << QStringLiteral("%1: %2").arg(failure.file, failure.reason);
        reportError(failures.join(QStringLiteral("; ")));
        return kExitBadFile;
    }
    QString listing;
    for (const QString& file : result.files)
        listing += escapeControls(file) + QLatin1Char('\n');
    writeOut(listing);
    return kExitOk;
}

} // namespace klvr::tool

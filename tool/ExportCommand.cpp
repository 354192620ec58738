#include "tool/ExportCommand.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "document/ImageSet.h"
#include "document/KelvaraDoc.h"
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
    }

    const QString input = parser.positionalArguments().at(0);
    const QString outDir = parser.positionalArguments().at(1);
    ToolJob job;
    if (!job.open(input))
        return kExitBadFile;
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
    writeOut(result.files.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return kExitOk;
}

} // namespace klvr::tool

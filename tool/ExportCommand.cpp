#include "tool/ExportCommand.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "document/CombinedPicture.h"
#include "document/ImageSet.h"
#include "document/KelvaraDoc.h"
#include "document/WorkspaceFile.h"
#include "face/DlibFaceFinder.h"
#include "face/FaceSliders.h"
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

// The --face values set on top of the job's own: the named features only.
face::FaceSliders withValues(face::FaceSliders sliders, const face::FaceSliders& given, const QString& text)
{
    for (const QString& item : text.split(QLatin1Char(','))) {
        const auto s = face::sliderFromName(item.section(QLatin1Char('='), 0, 0).trimmed());
        if (!s)
            continue;
        sliders.setLinked(*s, true);
        sliders.setValue(*s, given.value(*s));
    }
    return sliders;
}

// Finds the face unless the job brings one, and applies the sliders. False (after reporting
// why) when there is no face to apply them to.
bool applyFace(CKelvaraDoc& doc, const QString& input, const face::FaceSliders& given, const QString& text)
{
    if (!doc.faceState().face) {
        face::FinderLoad load = face::makeDlibFaceFinder(face::faceModelPath());
        if (!load.finder) {
            reportError(face::finderErrorMessage(load.error, load.modelPath));
            return false;
        }
        doc.setFaces(load.finder->find(*doc.original()));
        if (!doc.faceState().face) {
            reportError(QStringLiteral("%1: no face was found, so --face cannot be applied").arg(input));
            return false;
        }
    }
    doc.applyFaceSliders(withValues(doc.faceState().sliders, given, text));
    return true;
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
    const QCommandLineOption faceOption(
        QStringLiteral("face"),
        QStringLiteral("Face sliders applied before writing, -100 to 100 each: eye-size, eye-width, eye-height,\n"
                       "eye-distance, eye-tilt, nose-width, nose-height, mouth-width, smile, upper-lip, lower-lip,\n"
                       "face-width, jawline, chin-height, forehead (both sides of a feature alike). The face is\n"
                       "found on the picture unless the workspace keeps one."),
        QStringLiteral("name=value,..."));
    parser.addOptions({size, combined, faceOption});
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

    std::optional<face::FaceSliders> faceValues;
    if (parser.isSet(faceOption)) {
        QString why;
        faceValues = face::FaceSliders::parse(parser.value(faceOption), &why);
        if (!faceValues) {
            reportError(QStringLiteral("--face: %1").arg(why));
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
    if (faceValues && !applyFace(job.document(), input, *faceValues, parser.value(faceOption)))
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
    QString listing;
    for (const QString& file : result.files)
        listing += escapeControls(file) + QLatin1Char('\n');
    writeOut(listing);
    return kExitOk;
}

} // namespace klvr::tool

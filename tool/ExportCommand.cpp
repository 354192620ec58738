/*
 * Turns a job into three JPEG pictures on disk and prints the names of the files written. All
 * options are parsed and bounded first, so a usage error is reported before the input is opened.
 * The job then becomes one SetSource by either of two routes: read straight from a workspace file,
 * or taken from an opened document, which is the route whenever face sliders are to be applied.
 * From there on the code no longer cares which route was used. The sizes are checked a second time
 * against the real picture, and only then is the folder made and the set written.
 */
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

#include "common/Archive.h"
#include "common/FrameState.h"
#include "common/RegularFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace klvr::tool {
namespace {

// "WxH" with two positive numbers.
std::optional<QSize> parseSize(const QString& text)
{
    // At most five digits a side keeps both numbers at 99999 or less, so toInt cannot overflow on
    // text that matched. "1200x800" and "1200X800" both give QSize(1200, 800); a sign, a space or
    // a missing side gives nullopt.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})[xX]([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    // "0x600" passes the pattern; isEmpty catches it, being true when either side is 0 or less.
    if (size.isEmpty())
        return std::nullopt;
    return size;
}

// The largest sizes the Save dialog offers: the working size and the combined size. No job is
// larger than kMaxSide a side, so larger sizes are refused before any job is opened.
QSize largestSize(QSize working, bool combined)
{
    // Called once with the largest square of any job and once with the job's real size, so both
    // checks follow the same rule.
    return combined ? combinedSize(working) : working;
}

// Returns the message to report, or nullopt when the size fits. Each side is compared by itself
// and equality is allowed: against a limit of 1000x1200, 1000x1200 passes but 900x1300 is refused
// for its height alone.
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

// What a set is made of.
struct SetSource {
    QString name;
    // Its size serves as the working size when runExport checks the chosen sizes.
    QImage original;
    QImage edited;
    // Top left, top right, bottom centre: both functions that build a SetSource fill the texts by
    // position, so their order has to stay in step with WatermarkTexts.
    WatermarkTexts texts;
};

// The set's parts straight from a workspace file; nothing when `path` is no workspace or does
// not read whole.
std::optional<SetSource> workspaceSetSource(const QString& path)
{
    const QFileInfo info(path);
    // The extension is compared without regard to case. A folder whose name ends in .klvr fails
    // isFile and is left to the document route.
    if (!path.endsWith(QLatin1String(".klvr"), Qt::CaseInsensitive) || !info.isFile())
        return std::nullopt;
    QFile file(path);
    if (!openRegularFile(file))
        return std::nullopt;
    Archive ar(&file, Archive::Load);
    WorkspaceContent content;
    // Nothing is reported here. The half-filled content is dropped, and runExport opens the same
    // path through ToolJob, which can still succeed or give the reason.
    if (!readWorkspaceSet(ar, content))
        return std::nullopt;
    // A reference into content, so content has to outlive the return statement below. That
    // statement moves only the two pictures out, which leaves the texts intact.
    const FrameStateBlock& frame = content.frame;
    return SetSource{content.name, std::move(content.original), std::move(content.edited),
                     {frame.wmTopLeft, frame.wmTopRight, frame.wmBottomCenter}};
}

// Both pictures are dereferenced without a check, so the document has to hold them: call this only
// after the job has opened. QImage copies share their pixels until one is changed, so taking them
// is cheap.
SetSource documentSetSource(const CKelvaraDoc& doc)
{
    const FrameState& frame = doc.frame();
    return {doc.name(), *doc.original(), *doc.edited(), {frame.wmTopLeft(), frame.wmTopRight(), frame.wmBottomCenter()}};
}

// The --face values set on top of the job's own: the named features only.
face::FaceSliders withValues(face::FaceSliders sliders, const face::FaceSliders& given, const QString& text)
{
    // The text is split again because the parsed sliders alone do not tell which features were
    // named. With "smile=20,jawline=-10" only those two are copied from `given`; the others keep
    // what the job had.
    for (const QString& item : text.split(QLatin1Char(','))) {
        const auto s = face::sliderFromName(item.section(QLatin1Char('='), 0, 0).trimmed());
        if (!s)
            continue;
        // The link is set before the value, as one --face number stands for both sides of a
        // feature.
        sliders.setLinked(*s, true);
        sliders.setValue(*s, given.value(*s));
    }
    return sliders;
}

// Finds the face unless the job brings one, and applies the sliders. The exit status: a
// failure (after reporting why) when the model is missing or there is no face.
int applyFace(CKelvaraDoc& doc, const QString& input, const face::FaceSliders& given, const QString& text)
{
    // A job that already has a face skips the finder altogether, so it needs no model file.
    if (!doc.faceState().face) {
        face::FinderLoad load = face::makeDlibFaceFinder(face::faceModelPath());
        if (!load.finder) {
            reportError(face::finderErrorMessage(load.error, load.modelPath));
            return kExitNoModel;
        }
        // The search runs on the original picture, not the edited one. An empty result leaves the
        // document without a face, which the next test turns into an error.
        doc.setFaces(load.finder->find(*doc.original()));
        if (!doc.faceState().face) {
            reportError(QStringLiteral("%1: no face was found, so --face cannot be applied").arg(input));
            return kExitBadFile;
        }
    }
    // The sliders are read from the document only now, after setFaces may have changed its face
    // state.
    doc.applyFaceSliders(withValues(doc.faceState().sliders, given, text));
    return kExitOk;
}

} // namespace

// Returns the exit status of the process: kExitUsage for a bad option, kExitBadFile for trouble
// with the input, the folder or the writing, kExitNoModel when the face model cannot be loaded.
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
                       "found on the picture unless the workspace keeps one; without the face model (package\n"
                       "libdlib-data) the exit status is 3."),
        QStringLiteral("name=value,..."));
    parser.addOptions({size, combined, faceOption});
    parser.addPositionalArgument(QStringLiteral("input"), QStringLiteral("Workspace, set folder or picture."),
                                 QStringLiteral("INPUT"));
    parser.addPositionalArgument(QStringLiteral("outdir"), QStringLiteral("Folder of the set (made if missing)."),
                                 QStringLiteral("OUTDIR"));
    // A value here means the command is already finished and is its exit status. Past this point
    // both positional arguments are present, which the at(0) and at(1) below rely on.
    if (const auto done = parseCommandLine(parser, QStringLiteral("export"), arguments, 2,
                                           QStringLiteral("export takes an input and a folder (klvr-tool export INPUT OUTDIR)")))
        return *done;
    std::optional<QSize> chosenSize;
    std::optional<QSize> chosenCombined;
    // Each pair joins an option to the variable it fills, both by address. So *chosen is the
    // optional, **chosen the size in it, and comparing `option` with &combined tells which of the
    // two is at hand.
    for (const auto& [option, chosen] : {std::pair{&size, &chosenSize}, std::pair{&combined, &chosenCombined}}) {
        if (!parser.isSet(*option))
            continue;
        *chosen = parseSize(parser.value(*option));
        if (!*chosen) {
            reportError(QStringLiteral("--%1 wants WIDTHxHEIGHT, both above 0 (not '%2')")
                            .arg(option->names().constFirst(), parser.value(*option)));
            return kExitUsage;
        }
        // Only an upper bound that holds for every job; the real limits are known once the
        // pictures are loaded, and the second loop below applies them.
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
        // Whether faceValues is set, not what it holds, decides the route below: "smile=0" still
        // opens the whole job and applies the sliders.
        faceValues = face::FaceSliders::parse(parser.value(faceOption), &why);
        if (!faceValues) {
            reportError(QStringLiteral("--face: %1").arg(why));
            return kExitUsage;
        }
    }

    const QString input = parser.positionalArguments().at(0);
    const QString outDir = parser.positionalArguments().at(1);
    // A workspace gives only what the set needs: its name, the two pictures and the texts.
    // Anything else, or a workspace that does not read, goes the way the program opens it
    // (which also words the reason).
    // Face sliders need the whole job.
    std::optional<SetSource> source;
    if (!faceValues)
        source = workspaceSetSource(input);
    ToolJob job;
    if (!source) {
        if (!job.open(input))
            return kExitBadFile;
        if (faceValues) {
            if (const int status = applyFace(job.document(), input, *faceValues, parser.value(faceOption)); status != kExitOk)
                return status;
        }
        // Taken after applyFace, so that the edited picture includes the new sliders.
        source = documentSetSource(job.document());
    }
    // As in the Save dialog: never larger than the working size and the combined size.
    const QSize working = source->original.size();
    // With a working size of 800x600, --size 1000x500 passed the first loop if kMaxSide allows it,
    // but is refused here for its width.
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
    // mkpath makes missing parents too and succeeds when the folder already exists. It comes after
    // the size checks so that a refused command leaves no new folder behind.
    if (!QDir().mkpath(outDir)) {
        reportError(formatString(loadString(str::CannotCreateFolder), outDir));
        return kExitBadFile;
    }
    // The same pictures, name and texts as "Save image as" writes for this job.
    const QImage combinedPicture = BuildCombinedPicture(source->original, source->edited, source->texts);
    // The combined picture has to be built before this call, which moves both source pictures
    // away. An empty QSize() stands for a size that was not given.
    const imageset::WriteResult result = imageset::writeSet(
        outDir, imageset::namePart(source->name),
        {std::move(source->original), std::move(source->edited), combinedPicture, chosenSize.value_or(QSize()),
         chosenCombined.value_or(QSize())});
    // One failure is enough for kExitBadFile. All failures go into a single message, and the
    // listing of files is then not printed, even if some were written.
    if (!result.ok()) {
        QStringList failures;
        for (const auto& failure : result.failures)
            failures << QStringLiteral("%1: %2").arg(failure.file, failure.reason);
        reportError(failures.join(QStringLiteral("; ")));
        return kExitBadFile;
    }
    QString listing;
    // One name a line; control characters are escaped first, since a line break inside a name
    // would otherwise look like two files.
    for (const QString& file : result.files)
        listing += escapeControls(file) + QLatin1Char('\n');
    writeOut(listing);
    return kExitOk;
}

} // namespace klvr::tool

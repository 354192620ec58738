#include "tool/ExportCommand.h"

#include "common/Archive.h"
#include "common/Settings.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "document/CombinedPicture.h"
#include "document/ImageSet.h"
#include "document/PictureLoader.h"
#include "document/WorkspaceFile.h"
#include "tool/ToolCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace klvr::tool {
namespace {

// The job an export writes: its two pictures, its name and its watermark texts.
struct Job {
    QImage original;
    QImage edited;
    QString name;
    WatermarkTexts texts;
};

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

// Reads the input as the program opens it; empty `reason` on success.
Job readJob(const QString& path, QString& reason)
{
    Job job;
    const QFileInfo info(path);
    const Settings settings;
    job.texts = settings.watermarks();
    if (!info.exists()) {
        reason = formatString(loadString(str::PathNotFound), path);
    } else if (info.isDir()) {
        imageset::ReadResult set = imageset::readSet(path, settings.maxImageSize());
        switch (set.error) {
        case imageset::ReadResult::Error::None: break;
        case imageset::ReadResult::Error::NoBefore: reason = formatString(loadString(str::NoBeforeImage), path); break;
        case imageset::ReadResult::Error::NoAfter: reason = formatString(loadString(str::NoAfterImage), path); break;
        case imageset::ReadResult::Error::Undecodable: reason = formatString(loadString(str::LoadFailed), path); break;
        }
        job = {set.original, set.edited, set.name, job.texts};
    } else if (path.endsWith(QLatin1String(".klvr"), Qt::CaseInsensitive)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            reason = QStringLiteral("%1: %2").arg(path, file.errorString());
            return job;
        }
        Archive ar(&file, Archive::Load);
        WorkspaceContent content;
        QString why;
        if (!readWorkspace(ar, content, &why)) {
            reason = QStringLiteral("%1: %2").arg(path, why);
            return job;
        }
        // A workspace carries its own texts.
        job = {content.original, content.edited, content.name,
               {content.frame.wmTopLeft, content.frame.wmTopRight, content.frame.wmBottomCenter}};
    } else {
        const QImage picture = loadFittedPicture(path, settings.maxImageSize()).picture;
        if (picture.isNull())
            reason = QStringLiteral("%1: %2").arg(path, loadString(str::UnsupportedFormat));
        job = {picture, picture, QDir::cleanPath(info.absoluteFilePath()), job.texts};
    }
    return job;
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
    QString reason;
    const Job job = readJob(input, reason);
    if (!reason.isEmpty()) {
        reportError(reason);
        return kExitBadFile;
    }
    if (!QDir().mkpath(outDir)) {
        reportError(formatString(loadString(str::CannotCreateFolder), outDir));
        return kExitBadFile;
    }
    const imageset::WriteResult result = imageset::writeSet(
        outDir, imageset::namePart(job.name),
        {job.original, job.edited, BuildCombinedPicture(job.original, job.edited, job.texts),
         chosenSize.value_or(QSize()), chosenCombined.value_or(QSize())});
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

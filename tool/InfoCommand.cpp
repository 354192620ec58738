/*
 * Loads one workspace and prints a summary of it as JSON text that is put together by hand.
 * runInfo checks the arguments, turns folders away, reads the file through an Archive into a
 * WorkspaceContent and hands that to infoJson. The small helpers return finished JSON text, which
 * the next level embeds unchanged, so escaping happens once, at the innermost value. The JSON
 * reaches standard output only after readWorkspace has succeeded; a failure gives an error line
 * and an exit code instead.
 */
#include "tool/InfoCommand.h"

#include "common/Archive.h"
#include "common/RegularFile.h"
#include "document/WorkspaceFile.h"
#include "tool/ToolCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <utility>
#include <vector>

namespace klvr::tool {
namespace {

using Members = std::vector<std::pair<const char*, QString>>;

// A JSON string, escaped as the JSON module does it.
QString jsonString(const QString& text)
{
    // The text is wrapped in an array because a JSON document holds an array or an object at its
    // top, then the brackets are cut off: ["a"] becomes "a", quotes kept. Each bracket is one byte
    // of UTF-8, so the cut cannot split a character.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString jsonBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// An object on one line, its members in the given order (the JSON module would sort them).
QString jsonObject(const Members& members)
{
    // Only the keys are quoted here. Values go in verbatim, so they must already be JSON text; a
    // plain string has to pass through jsonString first. An empty list gives {}.
    QStringList parts;
    for (const auto& [key, value] : members)
        parts << jsonString(QString::fromLatin1(key)) + QStringLiteral(": ") + value;
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// How many vertices of a mesh are displaced and how many carry protection.
QString vertexCounts(const OffsetMesh& mesh)
{
    // The two totals are independent: a vertex that is both moved and protected counts in each.
    // Displacements (0,0), (2,0), (0,-1) with protection on the second alone give displaced 2,
    // protected 1.
    qint64 displaced = 0;
    qint64 protectedCount = 0;
    const _VERTEX* v = mesh.offsets();
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i) {
        const WarpVector d = WarpDisplacement(v[i]);
        displaced += (d.dx != 0 || d.dy != 0) ? 1 : 0;
        protectedCount += WarpProtection(v[i]) > 0 ? 1 : 0;
    }
    return jsonObject({{"displaced", QString::number(displaced)}, {"protected", QString::number(protectedCount)}});
}

} // namespace

// Both meshes of the content are dereferenced without a check, so they must be set before the
// call.
QString infoJson(const WorkspaceContent& content)
{
    const FrameStateBlock& frame = content.frame;
    // Names are matched to frame.bars by position, so their order must follow that array. A name
    // too many does not compile, but one too few leaves a null pointer at the end.
    static constexpr const char* kBarNames[FrameStateBlock::kBarCount] = {
        "Color", "Custom size", "Preview", "Size", "Status bar", "File", "Tools", "Zoom", "Capture"};
    Members bars;
    for (int i = 0; i < FrameStateBlock::kBarCount; ++i)
        bars.emplace_back(kBarNames[i], jsonBool(frame.bars[i].visible != 0));
    const QString texts = QLatin1Char('[')
                          + QStringList{jsonString(frame.wmTopLeft), jsonString(frame.wmTopRight),
                                        jsonString(frame.wmBottomCenter)}.join(QStringLiteral(", "))
                          + QLatin1Char(']');
    // The order of this list is the order of the output. The color keeps its low 24 bits and is
    // padded to six hex digits, so 255 prints as "#0000ff".
    const Members top = {
        {"name", jsonString(content.name)},
        {"width", QString::number(content.original.width())},
        {"height", QString::number(content.original.height())},
        {"mesh", jsonObject({{"columns", QString::number(content.mesh->columns())},
                             {"rows", QString::number(content.mesh->rows())},
                             {"reserved", QString::number(content.mesh->reserved())}})},
        {"current", vertexCounts(*content.mesh)},
        {"undo", vertexCounts(*content.undoMesh)},
        {"tool", QString::number(frame.tool)},
        {"color", jsonString(QStringLiteral("#%1").arg(frame.color & 0xFFFFFF, 6, 16, QLatin1Char('0')))},
        {"texts", texts},
        {"brush", jsonObject({{"maximum", QString::number(frame.brushMax)},
                              {"position", QString::number(frame.brushSize)}})},
        {"bars", jsonObject(bars)},
        {"complete", jsonBool(content.complete)},
    };
    // Top-level members get a line each while nested objects stay on one line. The closing line
    // break is part of the text, as writeOut adds none.
    QStringList lines;
    for (const auto& [key, value] : top)
        lines << QStringLiteral("  ") + jsonString(QString::fromLatin1(key)) + QStringLiteral(": ") + value;
    return QStringLiteral("{\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n}\n");
}

int runInfo(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints the workspace FILE.klvr as one JSON object."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The workspace to describe."),
                                 QStringLiteral("FILE.klvr"));
    // A value here ends the run, and that includes the help text with kExitOk. Going on means
    // there is exactly one positional argument, which constFirst below relies on.
    if (const auto done = parseCommandLine(parser, QStringLiteral("info"), arguments, 1,
                                           QStringLiteral("info takes one workspace file (klvr-tool info FILE.klvr)")))
        return *done;
    const QString path = parser.positionalArguments().constFirst();
    if (const QFileInfo folder(path); folder.isDir()) {
        // A folder is most often an image set, which export and print take but info does not.
        const bool set = !QDir(path).entryList({QStringLiteral("before-*")}, QDir::Files).isEmpty();
        reportError(QStringLiteral("%1: %2; info takes one workspace file (klvr-tool info FILE.klvr)")
                        .arg(path, set ? QStringLiteral("it is an image set folder, not a workspace")
                                       : QStringLiteral("it is a folder, not a workspace")));
        return kExitBadFile;
    }
    // The archive is given a pointer to this file, so the file is declared first and thereby
    // destroyed after it.
    QFile file(path);
    QString why;
    if (!openRegularFile(file, &why)) {
        reportError(QStringLiteral("%1: %2").arg(path, why));
        return kExitBadFile;
    }
    Archive ar(&file, Archive::Load);
    WorkspaceContent content;
    QString reason;
    if (!readWorkspace(ar, content, &reason)) {
        reportError(QStringLiteral("%1: %2").arg(path, reason));
        return kExitBadFile;
    }
    // An incomplete workspace that was still read is no error here: it shows as "complete": false
    // and the exit code stays kExitOk.
    writeOut(infoJson(content));
    return kExitOk;
}

} // namespace klvr::tool

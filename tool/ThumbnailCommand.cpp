// `klvr-tool thumbnail [--size N] INPUT OUTPUT.png`: the picture a file manager shows for a
// workspace (the desktop's thumbnailer entry runs it).
#include "document/WorkspaceThumbnail.h"
#include "tool/ToolCommand.h"

#include <QCommandLineParser>

namespace klvr::tool {

// The command table runs this with a plain QCoreApplication, so code added here must not need a
// QGuiApplication.
int runThumbnail(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the edited picture of the workspace INPUT as a PNG whose long side is N pixels.\n"
        "Only the start of the file and the edited picture are read. A damaged workspace writes nothing."));
    parser.addHelpOption();
    // No default is given to the parser; the help text only mentions it. An absent option is found
    // with isSet() below, and side then keeps kDefaultSide.
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("Long side of the picture in pixels, 1 to %1 (default %2).")
                                      .arg(thumbnail::kMaxSide).arg(thumbnail::kDefaultSide),
                                  QStringLiteral("N"));
    parser.addOption(size);
    parser.addPositionalArgument(QStringLiteral("input"), QStringLiteral("The workspace."), QStringLiteral("INPUT"));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The PNG file to write."),
                                 QStringLiteral("OUTPUT.png"));
    // Ensures two positional arguments before they are read by index.
    if (const auto done = parseCommandLine(parser, QStringLiteral("thumbnail"), arguments, 2,
                                           QStringLiteral("thumbnail takes a workspace and a PNG file (klvr-tool thumbnail INPUT OUTPUT.png)")))
        return *done;
    int side = thumbnail::kDefaultSide;
    if (parser.isSet(size)) {
        bool number = false;
        side = parser.value(size).toInt(&number);
        // Both ends are allowed: 1 and kMaxSide pass, while "0", "-5" and "abc" end with
        // kExitUsage before any file is touched.
        if (!number || side < 1 || side > thumbnail::kMaxSide) {
            reportError(QStringLiteral("--size wants a number from 1 to %1 (not '%2')")
                            .arg(thumbnail::kMaxSide)
                            .arg(parser.value(size)));
            return kExitUsage;
        }
    }
    QString reason;
    // The reason is printed as it comes back, with no path put in front as info and print do, so
    // any file name has to be in the reason itself.
    if (!writeWorkspaceThumbnail(parser.positionalArguments().at(0), parser.positionalArguments().at(1), side, &reason)) {
        reportError(reason);
        return kExitBadFile;
    }
    return kExitOk;
}

} // namespace klvr::tool

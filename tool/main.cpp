// klvr-tool: workspace files for scripts and support, with no display needed.
#include "common/ProcessArguments.h"
#include "common/Settings.h"
#include "tool/ExportCommand.h"
#include "tool/InfoCommand.h"
#include "tool/ToolCommand.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace klvr::tool {
namespace {

const ToolCommand kCommands[] = {
    {"info", "info FILE.klvr", "Print the workspace as one JSON object.", false, &runInfo},
    {"print", "print INPUT OUT.pdf", "Write the printed page of a workspace, set folder or picture as a PDF.", true, &runPrint},
    {"export", "export INPUT OUTDIR", "Write the image set of a workspace, set folder or picture.", true, &runExport},
    {"thumbnail", "thumbnail INPUT OUT.png", "Write the edited picture of a workspace, small, as a PNG.", false, &runThumbnail},
    {"face", "face FILE", "Print the faces found in a picture, with 68 points each, as JSON.", false, &runFace},
    {"film", "film INPUT OUTPUT", "Write the film from the original to the edited picture (.webm or .gif).", false, &runFilm},
};

const ToolCommand* findCommand(const QString& name)
{
    for (const ToolCommand& command : kCommands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

// The command named on the command line: the first argument that is not an option.
const ToolCommand* commandOf(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return nullptr;
        if (argv[i][0] != '-')
            return findCommand(QString::fromLocal8Bit(argv[i]));
    }
    return nullptr;
}

// The toolkit warns on every run without a runtime folder, which a script need not hear
// of: nothing of the tool lives there.
QtMessageHandler g_defaultHandler = nullptr;
void withoutRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    g_defaultHandler(type, context, text);
}

QString description()
{
    QString text = QStringLiteral("Kelvara Software - KLVR: workspace files for scripts and support.\n\nCommands:\n");
    for (const ToolCommand& command : kCommands)
        text += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(command.synopsis), -20).arg(QString::fromLatin1(command.summary));
    text += QStringLiteral("\n'klvr-tool COMMAND --help' describes one command.");
    return text;
}

} // namespace

QString escapeControls(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

void reportError(const QString& message)
{
    // One line, whatever the message holds: line breaks become spaces, other control
    // characters (names from files may hold a NUL) are shown escaped.
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = QByteArrayLiteral("klvr-tool: ") + escapeControls(line).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

void writeOut(const QString& text)
{
    // Every byte, even after a NUL.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

std::optional<int> parseCommandLine(QCommandLineParser& parser, const QString& command, const QStringList& arguments,
                                    int positionals, const QString& usage)
{
    if (!parser.parse(QStringList{QStringLiteral("klvr-tool ") + command} + arguments)) {
        reportError(parser.errorText());
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        writeOut(parser.helpText());
        return kExitOk;
    }
    if (parser.positionalArguments().size() != positionals) {
        reportError(usage);
        return kExitUsage;
    }
    return std::nullopt;
}

} // namespace klvr::tool

int main(int argc, char** argv)
{
    using namespace klvr::tool;
    // Scripts read the user's settings (the watermark texts) but never change them.
    klvr::Settings::setReadOnly(true);
    // Pictures may be drawn without any display at all.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_defaultHandler = qInstallMessageHandler(&withoutRuntimeFolderWarning);
    klvr::ProcessArguments arguments(argc, argv);
    // Never another file than the one named: a name that is no text is refused.
    if (const QString undecodable = arguments.firstUndecodable(); !undecodable.isEmpty()) {
        reportError(klvr::ProcessArguments::undecodableMessage(undecodable));
        return kExitBadFile;
    }
    const ToolCommand* wanted = commandOf(arguments.toolkitArgc(), argv);
    std::unique_ptr<QCoreApplication> app;
    // The toolkit sees only the arguments before "--".
    if (wanted && wanted->needsGui)
        app = std::make_unique<QGuiApplication>(arguments.toolkitArgc(), argv);
    else
        app = std::make_unique<QCoreApplication>(arguments.toolkitArgc(), argv);
    QCoreApplication::setApplicationName(QStringLiteral("klvr-tool"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(description());
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run."),
                                 QStringLiteral("COMMAND [ARGUMENTS...]"));
    // Everything after the command belongs to it.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(arguments.withNames(QCoreApplication::arguments()))) {
        reportError(parser.errorText());
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        writeOut(QStringLiteral("klvr-tool 1.0\n"));
        return kExitOk;
    }
    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(QStringLiteral("help")) || positional.isEmpty()) {
        const QString help = parser.helpText();
        if (positional.isEmpty() && !parser.isSet(QStringLiteral("help"))) {
            std::fputs(help.toUtf8().constData(), stderr);
            return kExitUsage;
        }
        writeOut(help);
        return kExitOk;
    }
    const ToolCommand* command = findCommand(positional.constFirst());
    if (!command) {
        reportError(QStringLiteral("unknown command '%1' (see klvr-tool --help)").arg(positional.constFirst()));
        return kExitUsage;
    }
    return command->run(positional.mid(1));
}

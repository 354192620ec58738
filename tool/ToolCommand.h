// One subcommand of klvr-tool: its name, a line for the help text and the code that runs it.
#pragma once

#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace klvr::tool {

// Exit codes of every command.
constexpr int kExitOk = 0;
constexpr int kExitBadFile = 1; // the file could not be read or is not sound
constexpr int kExitUsage = 2;   // the command line was wrong
constexpr int kExitNoModel = 3; // the face model is not installed or cannot be read

struct ToolCommand {
    const char* name;
    const char* synopsis; // the arguments, as in "info FILE.klvr"
    const char* summary;  // one line for the help text
    bool needsGui;        // draws or encodes pictures, so it needs a QGuiApplication
    int (*run)(const QStringList& arguments); // the arguments after the command's name
};

// Writes one line to standard error, prefixed with the program's name.
void reportError(const QString& message);
// `text` with its control characters written as "\xNN".
QString escapeControls(const QString& text);
// Writes text to standard output as UTF-8.
void writeOut(const QString& text);
// Parses a command's `arguments` (the words after its name) with its options and positional
// arguments set up in `parser`. Returns the exit code when the run ends here (a wrong command
// line, reported with `usage` when the count of positional arguments is not `positionals`, or
// the help text shown); nothing when the command goes on.
std::optional<int> parseCommandLine(QCommandLineParser& parser, const QString& command, const QStringList& arguments,
                                    int positionals, const QString& usage);

// `print INPUT OUT.pdf [--paper A4|Letter] [--dpi N]` (PrintCommand.cpp).
int runPrint(const QStringList& arguments);
// `thumbnail [--size N] INPUT OUTPUT.png` (ThumbnailCommand.cpp).
int runThumbnail(const QStringList& arguments);
// `face FILE` (FaceCommand.cpp).
int runFace(const QStringList& arguments);
// `film INPUT OUTPUT [--seconds S] [--fps N] [--width W] [--one-way]` (FilmCommand.cpp).
int runFilm(const QStringList& arguments);

} // namespace klvr::tool

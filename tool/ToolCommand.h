// One subcommand of klvr-tool: its name, a line for the help text and the code that runs it.
#pragma once

#include <QStringList>

namespace klvr::tool {

// Exit codes of every command.
constexpr int kExitOk = 0;
constexpr int kExitBadFile = 1; // the file could not be read or is not sound
constexpr int kExitUsage = 2;   // the command line was wrong

struct ToolCommand {
    const char* name;
    const char* synopsis; // the arguments, as in "info FILE.klvr"
    const char* summary;  // one line for the help text
    bool needsGui;        // draws or encodes pictures, so it needs a QGuiApplication
    int (*run)(const QStringList& arguments); // the arguments after the command's name
};

// Writes one line to standard error, prefixed with the program's name.
void reportError(const QString& message);
// Writes text to standard output as UTF-8.
void writeOut(const QString& text);

// `print INPUT OUT.pdf [--paper A4|Letter] [--dpi N]` (PrintCommand.cpp).
int runPrint(const QStringList& arguments);

} // namespace klvr::tool

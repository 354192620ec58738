// The program's command line: one optional path to open, --print (print that file on the
// default printer and end), --help, --version and --languages. A path that begins with "-"
// follows "--".
#pragma once

#include <QString>
#include <QStringList>

namespace klvr {

struct CommandLine {
    enum class Action { Run, Help, Version, Languages, Error };
    Action action = Action::Run;
    QString file;  // the path to open; empty: none
    bool print = false; // print `file` without a dialog, then end
    QString error; // what was wrong, for Action::Error
};

// `arguments` as the process got them, the program's name first. Help and version win over
// any error, so they answer even beside options the toolkit would take.
CommandLine parseCommandLine(const QStringList& arguments);

QString usageText();
QString versionText();

class LanguageModules;
// What --languages prints: the folder the language modules were found in, then one line per
// module (file name and language name), the current one marked with "*".
QString languagesText(const LanguageModules& modules);

} // namespace klvr

/*
 * Turns the process arguments into a CommandLine value and builds the texts for help, version and
 * languages; it prints and opens nothing itself, leaving that to the caller. parseCommandLine()
 * walks the arguments once, gathering paths and the first unknown option, then checks the
 * combination. languagesText() only reads the modules it is given.
 */
#include "app/CommandLine.h"

#include "common/LanguageModules.h"

#include <QCoreApplication>

namespace klvr {

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine result;
    QStringList paths;
    bool optionsEnd = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A lone "-" counts as a path, and after "--" everything does: "-- --help" asks for a file
        // named --help.
        if (optionsEnd || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            paths << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnd = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")
                   || argument == QLatin1String("-?")) {
            // Returning at once drops any paths and errors gathered so far, so "--bad --help"
            // still gives help. Of several such options the first wins.
            return {CommandLine::Action::Help, {}, false, {}};
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            return {CommandLine::Action::Version, {}, false, {}};
        } else if (argument == QLatin1String("--languages")) {
            return {CommandLine::Action::Languages, {}, false, {}};
        } else if (argument == QLatin1String("--print")) {
            result.print = true;
        } else if (result.error.isEmpty()) {
            // Only the first unknown option is reported; parsing goes on because a later --help
            // may still win.
            result.error = QCoreApplication::translate("klvr", "Unknown option '%1'.").arg(argument);
        }
    }
    // An unknown option takes precedence over these checks. With "a.png b.png" the message names
    // b.png, the second path.
    if (result.error.isEmpty() && paths.size() > 1)
        result.error = QCoreApplication::translate("klvr", "Only one file can be opened: '%1' is one too many.")
                           .arg(paths.at(1));
    if (result.error.isEmpty() && result.print && paths.isEmpty())
        result.error = QCoreApplication::translate("klvr", "--print needs the file to print.");
    if (!result.error.isEmpty()) {
        result.action = CommandLine::Action::Error;
        return result;
    }
    // value(0) gives an empty string when there is no path, where at(0) would be out of range.
    result.file = paths.value(0);
    return result;
}

QString usageText()
{
    return QCoreApplication::translate("klvr",
                                       "Usage: klvr [options] [--] [file]\n"
                                       "Kelvara Software - KLVR, the portrait editor.\n"
                                       "\n"
                                       "Arguments:\n"
                                       "  file           A picture, an image folder or a workspace (.klvr) to open.\n"
                                       "                 Without it the program asks what to start with.\n"
                                       "\n"
                                       "Options:\n"
                                       "  -h, --help     Shows this text.\n"
                                       "  --print        Prints the file on the default printer without a dialog\n"
                                       "                 (into a PDF file when there is no printer) and ends.\n"
                                       "  -v, --version  Shows the version.\n"
                                       "  --languages    Lists the interface languages found and the folder they are in.\n"
                                       "  --             Ends the options: a file name that begins with \"-\" follows it.\n");
}

// The about box builds its own "1.0", so a new version has to be entered in both places.
QString versionText()
{
    return QStringLiteral("KLVR 1.0");
}

QString languagesText(const LanguageModules& modules)
{
    if (modules.m_mapLangFiles.empty())
        return QCoreApplication::translate("klvr", "No interface language modules were found.\n");
    QString text = QCoreApplication::translate("klvr", "Interface languages in %1:\n").arg(modules.folder());
    for (const auto& [code, file] : modules.m_mapLangFiles) {
        const QString mark = code == modules.m_nLangCode ? QStringLiteral("* ") : QStringLiteral("  ");
        const auto name = modules.m_mapLangNames.find(code);
        // A module without a known name still gets its line, with nothing after the tab.
        text += mark + file + QLatin1Char('\t')
                + (name == modules.m_mapLangNames.end() ? QString() : name->second) + QLatin1Char('\n');
    }
    return text;
}

} // namespace klvr

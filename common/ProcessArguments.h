// The process's command line as the programs read it. The toolkit takes its own options
// ("-reverse", "-style", ...) out of the arguments it is given, so it is given only those
// before "--": a name after "--" is a name. Names are read byte for byte or not at all: an
// argument whose bytes are no text in the system's encoding is refused by name, since a name
// decoded with replacement characters would open or write another file.
#pragma once

#include <QString>
#include <QStringList>

namespace klvr {

class ProcessArguments {
public:
    // Keeps `argc` and `argv` (the program's own); toolkitArgc() is what the application
    // object is to be made with.
    ProcessArguments(int argc, char** argv);

    // The count of arguments the toolkit may see (those before "--"); a reference to it is
    // what the application object keeps.
    int& toolkitArgc() { return m_toolkitArgc; }

    // `fromToolkit` (the application's arguments after it took its options out) followed by
    // "--" and every argument after it, unchanged.
    QStringList withNames(const QStringList& fromToolkit) const;

    // The arguments as the process got them, none taken out.
    QStringList all() const;

    // The first argument that is no text in the system's encoding, shown with each byte that
    // is not as "\xNN"; empty when every argument is text.
    QString firstUndecodable() const;

    // What the user is told of such an argument.
    static QString undecodableMessage(const QString& shown);

private:
    int m_argc;
    char** m_argv;
    int m_separator; // the index of "--", or m_argc
    int m_toolkitArgc;
};

} // namespace klvr

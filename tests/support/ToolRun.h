// klvr-tool run as its own process, as a script would run it: with no display of any kind.
// The test target defines KLVR_TOOL, the tool's path.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

#ifndef KLVR_TOOL
#error "define KLVR_TOOL (the path of klvr-tool) for this test target"
#endif

namespace klvr::test {

struct ToolRun {
    int exitCode = -1; // -1 also when the tool crashed or did not finish
    QByteArray out;
    QByteArray err;
};

// Runs the tool with `arguments`, with no display in its environment, plus `extra` variables;
// `inChild`, when given, runs in the new process before the tool starts (limits, signals).
inline ToolRun RunTool(const QStringList& arguments, const QProcessEnvironment& extra = {},
                       const std::function<void()>& inChild = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(extra);
    process.setProcessEnvironment(env);
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(QStringLiteral(KLVR_TOOL), arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// The last line the tool wrote to standard error (Qt may warn about its platform first).
inline QString LastErrorLine(const QByteArray& err)
{
    return QString::fromUtf8(err).trimmed().section(QLatin1Char('\n'), -1);
}

} // namespace klvr::test

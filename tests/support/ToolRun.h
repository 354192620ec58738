// klvr-tool run as its own process, as a script would run it: with no display of any kind.
// The test target defines KLVR_TOOL, the tool's path.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#ifndef KLVR_TOOL
#error "define KLVR_TOOL (the path of klvr-tool) for this test target"
#endif

namespace klvr::test {

struct ToolRun {
    int exitCode = -1; // -1 also when the tool crashed or did not finish
    QByteArray out;
    QByteArray err;
};

// Runs the tool with `arguments`, with no display in its environment, plus `extra` variables.
inline ToolRun RunTool(const QStringList& arguments, const QProcessEnvironment& extra = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(extra);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KLVR_TOOL), arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

} // namespace klvr::test

// `klvr-tool info FILE.klvr`: the workspace as one JSON object on standard output.
#pragma once

#include <QString>
#include <QStringList>

namespace klvr {
struct WorkspaceContent;
}

namespace klvr::tool {

int runInfo(const QStringList& arguments);

// The JSON text `info` prints for a workspace read from a file.
QString infoJson(const WorkspaceContent& content);

} // namespace klvr::tool

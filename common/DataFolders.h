// Where the program finds the data it ships (language modules, the manual): first in a folder
// beside its own file, as the build folder lays them out, then in share/klvr beside the
// program's bin/ folder, as an installation lays them out under any prefix.
#pragma once

#include <QString>
#include <QStringList>

namespace klvr {

// The folders that may hold the shipped data folder `name` for a program in `programFolder`,
// in the order they are looked at: `programFolder`/name, then `programFolder`/../share/klvr/name.
QStringList dataFolderCandidates(const QString& programFolder, const QString& name);

// The start page of the shipped user manual (manual/LANG/index.html) in `language` ("de_DE":
// the folder "de_DE", else "de"), else in English; empty when no manual is found.
QString manualPage(const QString& programFolder, const QString& language);

} // namespace klvr

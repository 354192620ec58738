// Pictures of the toolbar commands, from the program's resources.
#pragma once

#include <QIcon>

namespace klvr {

// The toolbar picture of command `id`; a null icon when the command has none.
QIcon commandIcon(int id);

} // namespace klvr

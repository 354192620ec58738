// Pictures of the toolbar commands and the canvas cursors, from the program's resources.
#pragma once

#include <QCursor>
#include <QIcon>

namespace klvr {

// The toolbar picture of command `id`; a null icon when the command has none.
QIcon commandIcon(int id);

enum class CanvasCursor { Drag, Pick, HandOpen, HandClosed };

// The canvas cursor with its hot spot (the pointer's tip or the hand's centre).
QCursor canvasCursor(CanvasCursor which);

} // namespace klvr

// Window placement records of the main frame's bars and of the frame itself, taken from the
// widgets and applied back to them. Our own records also note each bar's dock side and
// whether it floats, so a saved layout returns as it was: bars on the same side keep their
// rows and their order. Records written elsewhere only show or hide their bars.
#pragma once

#include "common/WindowPlacement.h"

#include <vector>

class QMainWindow;
class QWidget;

namespace klvr {

// `bar` is a toolbar, a dock widget or the status bar of `frame`.
WindowPlacement barPlacement(QMainWindow& frame, QWidget& bar);
WindowPlacement framePlacement(const QWidget& frame);

struct BarState {
    QWidget* bar = nullptr;
    WindowPlacement placement;
    bool visible = true;
};

// Docks every bar where its record says, rebuilds the toolbar rows, then shows or hides them.
void applyBarStates(QMainWindow& frame, const std::vector<BarState>& states);
// Restores the normal rectangle (when it lies on a screen) and the maximised state; the
// frame's visibility stays as it is.
void applyFramePlacement(QWidget& frame, const WindowPlacement& placement);

} // namespace klvr

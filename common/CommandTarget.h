// A handler of numbered commands. The command router offers each command to its chain of
// targets (active view, its document, the application, the main frame); the first that
// handles it wins, so every command has exactly one handler.
#pragma once

#include <QString>

namespace klvr {

struct CommandState {
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Carries out `id`; false when this target does not handle it.
    virtual bool onCommand(int id) = 0;
    // Fills the state of `id` for menus and bars; false when this target does not handle it.
    virtual bool onUpdateCommand(int id, CommandState& state)
    {
        (void)id;
        (void)state;
        return false;
    }
};

} // namespace klvr

// A main frame wired to a router whose chain is just the frame, and a prompt that answers.
#pragma once

#include "app/CommandRouter.h"
#include "app/MainFrame.h"
#include "support/ScriptedPrompt.h"

#include <QAction>
#include <QColor>

#include <optional>
#include <vector>

namespace klvr::test {

struct FrameRig {
    klvr::test::ScriptedPrompt prompt;
    klvr::CommandRouter router{[this] { return std::vector<klvr::CommandTarget*>{&frame}; }};
    CMainFrame frame;

    FrameRig() { frame.createBars(router, prompt); }

    QAction* action(int id) { return router.action(id); }
    // The check mark of command `id` once the router has refreshed its actions.
    bool checked(int id)
    {
        QAction* act = action(id);
        router.updateActions();
        return act->isChecked();
    }
};

} // namespace klvr::test

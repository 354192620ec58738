// A main frame wired to a router whose chain is just the frame, and a prompt that answers.
#pragma once

#include "app/CommandRouter.h"
#include "app/MainFrame.h"
#include "app/UiPrompt.h"

#include <QAction>
#include <QColor>

#include <optional>
#include <vector>

class AnsweringPrompt : public klvr::UiPrompt {
public:
    std::optional<QColor> colorAnswer;
    std::vector<QColor> colorAsked; // the initial colour of every colour dialog

    std::optional<QColor> chooseColor(const QColor& initial) override
    {
        colorAsked.push_back(initial);
        return colorAnswer;
    }
};

struct FrameRig {
    AnsweringPrompt prompt;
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

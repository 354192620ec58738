// Routes numbered commands from menus, bars and keys to the one target that handles them,
// and keeps the actions' enabled and checked states current.
#pragma once

#include "common/CommandTarget.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <vector>

class QAction;

namespace klvr {

class CommandRouter : public QObject {
    Q_OBJECT
public:
    using Chain = std::function<std::vector<CommandTarget*>()>;
    explicit CommandRouter(Chain chain, QObject* parent = nullptr);

    // The one action of command `id`, made on first use; triggering it executes the command.
    QAction* action(int id);
    // Offers the command to the chain; false when no target handles it.
    bool execute(int id);
    // The command's state as its handler reports it (disabled when nobody handles it).
    CommandState state(int id) const;
    // Refreshes every action made so far.
    void updateActions();

private:
    Chain m_chain;
    QHash<int, QAction*> m_actions;
};

} // namespace klvr

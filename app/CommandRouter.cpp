/*
 * Asks the targets in chain order, for running a command and for its state alike, and stops at the
 * first that answers. The chain is fetched anew for each request, so it can change between them.
 */
#include "app/CommandRouter.h"

#include "common/StringTable.h"

#include <QAction>

namespace klvr {

CommandRouter::CommandRouter(Chain chain, QObject* parent) : QObject(parent), m_chain(std::move(chain))
{
}

QAction* CommandRouter::action(int id)
{
    if (QAction* existing = m_actions.value(id))
        return existing;
    auto* act = new QAction(this);
    act->setData(id);
    act->setStatusTip(promptOf(id));
    act->setToolTip(tooltipOf(id));
    connect(act, &QAction::triggered, this, [this, id] { execute(id); });
    m_actions.insert(id, act);
    return act;
}

bool CommandRouter::execute(int id)
{
    for (CommandTarget* target : m_chain()) {
        if (target && target->onCommand(id)) {
            // A command may change the state of others, so every action is refreshed.
            updateActions();
            return true;
        }
    }
    return false;
}

CommandState CommandRouter::state(int id) const
{
    CommandState st;
    for (CommandTarget* target : m_chain()) {
        if (target && target->onUpdateCommand(id, st))
            return st;
    }
    // Targets report a state for every command they carry out; nobody handles this one.
    st.enabled = false;
    return st;
}

void CommandRouter::updateActions()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const CommandState st = state(it.key());
        QAction* act = it.value();
        act->setEnabled(st.enabled);
        // An action stays checkable once it has been. setChecked() does not emit triggered, so
        // refreshing never runs a command.
        if (st.checkable || act->isCheckable()) {
            act->setCheckable(true);
            act->setChecked(st.checked);
        }
    }
}

} // namespace klvr

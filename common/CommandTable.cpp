/*
 * Looks up a command id by scanning the rows in order, so the first row whose range holds the id
 * decides both how it runs and what state it shows.
 */
#include "common/CommandTable.h"

namespace klvr {

const CommandTable::Row* CommandTable::find(int id) const
{
    for (const Row& row : m_rows)
        if (row.ids.contains(id))
            return &row;
    return nullptr;
}

bool CommandTable::run(int id) const
{
    const Row* row = find(id);
    if (!row)
        return false;
    // A row without a run function still claims its id.
    if (row->run)
        row->run(id);
    return true;
}

bool CommandTable::update(int id, CommandState& state) const
{
    const Row* row = find(id);
    if (!row)
        return false;
    if (row->enabled)
        state.enabled = row->enabled();
    if (row->checked) {
        state.checkable = true;
        state.checked = row->checked(id);
    }
    return true;
}

} // namespace klvr

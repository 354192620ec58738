// One table per command handler: each row names its ids and says how to run them and,
// optionally, when they are enabled and whether they are checked. onCommand and
// onUpdateCommand both read the same rows, so a command cannot be handled without a state.
#pragma once

#include "common/CommandTarget.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace klvr {

class CommandTable {
public:
    // One id, or the inclusive range first..last (the tools, the brush presets).
    struct Ids {
        Ids(int id) : first(id), last(id) {} // NOLINT: a plain id reads best in a row
        Ids(int from, int to) : first(from), last(to) {}
        bool contains(int id) const { return id >= first && id <= last; }
        int first;
        int last;
    };
    using Run = std::function<void(int id)>;
    using Enabled = std::function<bool()>;        // empty: always enabled
    using Checked = std::function<bool(int id)>;  // empty: not a checkable command

    struct Row {
        Ids ids;
        Run run;
        Enabled enabled = {};
        Checked checked = {};
    };

    CommandTable() = default;
    CommandTable(std::initializer_list<Row> rows) : m_rows(rows) {}

    // Carries out `id`; false when no row holds it.
    bool run(int id) const;
    // Fills the state of `id`; false when no row holds it.
    bool update(int id, CommandState& state) const;

private:
    const Row* find(int id) const;

    std::vector<Row> m_rows;
};

} // namespace klvr

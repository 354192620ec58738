// The two menu bars: 128 while no document is open, 129 while one is.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QMenuBar;

namespace klvr {

class CommandRouter;

struct RecentFileHooks {
    std::function<QStringList()> files;
    std::function<void(const QString&)> open;
};

// The open document windows listed at the end of the Window menu.
struct WindowListHooks {
    std::function<QStringList()> titles;
    std::function<int()> current; // place of the current window in `titles`, or -1
    std::function<void(int)> activate;
};

void buildMenuBar(QMenuBar& bar, CommandRouter& router, bool documentOpen, const RecentFileHooks& recent,
                  const WindowListHooks& windows = {});

} // namespace klvr

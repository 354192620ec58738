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

void buildMenuBar(QMenuBar& bar, CommandRouter& router, bool documentOpen, const RecentFileHooks& recent);

} // namespace klvr

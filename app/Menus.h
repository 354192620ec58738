// The two menu bars: 128 while no document is open, 129 while one is.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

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

// The Language submenu: the current language's name and the modules found, each with its
// command id (14464 + index), in discovery order.
struct LanguageMenuHooks {
    std::function<QString()> currentName;
    std::function<std::vector<std::pair<int, QString>>()> languages;
};

void buildMenuBar(QMenuBar& bar, CommandRouter& router, bool documentOpen, const RecentFileHooks& recent,
                  const WindowListHooks& windows = {}, const LanguageMenuHooks& languages = {});

} // namespace klvr

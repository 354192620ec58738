/*
 * Turns the place of a bar or of the frame into a WindowPlacement record and puts such records
 * back. barPlacement() and framePlacement() only read the widgets. applyBarStates() works in a
 * fixed order: dock widgets, then toolbars, then visibility. Toolbars are handled together:
 * grouped by side, sorted into rows, taken out of the frame and added again in that order. A
 * toolbar whose record has no layout notes stays on its present side.
 */
#include "app/BarPlacement.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <climits>
#include <map>

namespace klvr {
namespace {

// Longest width or height accepted from a record; exactly 100000 still passes. A rectangle beyond
// it is never set as a widget's geometry.
constexpr int kLargestSide = 100000;

// A rectangle a window can sensibly take: of some size and on one of the screens.
bool onSomeScreen(const QRect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0 || rect.width() > kLargestSide || rect.height() > kLargestSide)
        return false;
    const auto screens = QGuiApplication::screens();
    // Overlapping one screen is enough, so a window hanging partly over an edge keeps its place.
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* screen) { return screen->geometry().intersects(rect); });
}

bool isHorizontalArea(Qt::ToolBarArea area)
{
    return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
}

struct ToolBarSlot {
    QToolBar* bar;
    QRect rect;          // where it was, in frame coordinates
    bool ownLine;        // it floated: it gets a row of its own after the others
    bool breakBefore;    // it started a row
    int order;           // tie-breaker: the order of the records
};

// The rows of one side, nearest to the window's edge first, each ordered along the row.
std::vector<std::vector<QToolBar*>> rowsOf(Qt::ToolBarArea area, std::vector<ToolBarSlot> entries)
{
    const bool horizontal = isHorizontalArea(area);
    // Rows of the bottom and right sides count from the window's outer edge inwards.
    const bool fromFarEdge = area == Qt::BottomToolBarArea || area == Qt::RightToolBarArea;
    // Smaller values come first. At the bottom, rows with tops 700 and 730 get -700 and -730, so
    // the one at 730, nearer the edge, leads. INT_MAX puts the floated bars after the rest.
    auto lineOf = [&](const ToolBarSlot& s) {
        if (s.ownLine)
            return INT_MAX;
        const int line = horizontal ? s.rect.top() : s.rect.left();
        return fromFarEdge ? -line : line;
    };
    auto alongOf = [&](const ToolBarSlot& s) { return horizontal ? s.rect.left() : s.rect.top(); };
    std::stable_sort(entries.begin(), entries.end(), [&](const ToolBarSlot& a, const ToolBarSlot& b) {
        if (lineOf(a) != lineOf(b))
            return lineOf(a) < lineOf(b);
        if (alongOf(a) != alongOf(b))
            return alongOf(a) < alongOf(b);
        return a.order < b.order;
    });
    std::vector<std::vector<QToolBar*>> rows;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Floated bars all share INT_MAX, so comparing lines alone would put them in one row;
        // ownLine splits them. On the top side, bars with tops 0, 0 and 30 and no breaks make two
        // rows. The first entry opens a row in any case, so rows.back() has something to return.
        const bool newRow = i == 0 || entries[i].ownLine || entries[i].breakBefore
                            || lineOf(entries[i]) != lineOf(entries[i - 1]);
        if (newRow)
            rows.emplace_back();
        rows.back().push_back(entries[i].bar);
    }
    return rows;
}

void applyDockState(QMainWindow& frame, QDockWidget& dock, const WindowPlacement& placement)
{
    if (!placement.hasLayoutNotes())
        return;
    const auto area = static_cast<Qt::DockWidgetArea>(placement.dockArea());
    if (placement.floating()) {
        dock.setFloating(true);
        // With its rectangle off every screen the dock still floats, but this rectangle is not
        // applied.
        if (onSomeScreen(placement.normalRect()))
            dock.setGeometry(placement.normalRect());
        return;
    }
    if (!dock.isAreaAllowed(area))
        return;
    dock.setFloating(false);
    // Adding a dock again could move it within its side, so one already there is left alone.
    if (frame.dockWidgetArea(&dock) != area)
        frame.addDockWidget(area, &dock);
}

void applyToolBarStates(QMainWindow& frame, const std::vector<BarState>& states)
{
    std::map<Qt::ToolBarArea, std::vector<ToolBarSlot>> sides;
    bool noted = false;
    int order = 0;
    for (const BarState& state : states) {
        auto* bar = qobject_cast<QToolBar*>(state.bar);
        if (!bar)
            continue;
        const auto notedArea = static_cast<Qt::ToolBarArea>(state.placement.dockArea());
        // The present place is noted before anything is removed, as a bar without a usable record
        // is added back from it.
        ToolBarSlot slot{bar, bar->geometry(), bar->isFloating(), frame.toolBarBreak(bar), order++};
        Qt::ToolBarArea area = frame.toolBarArea(bar);
        if (state.placement.hasLayoutNotes() && bar->isAreaAllowed(notedArea)) {
            noted = true;
            area = notedArea;
            slot.rect = state.placement.normalRect();
            slot.ownLine = state.placement.floating();
            slot.breakBefore = state.placement.flags & WindowPlacement::kRowBreak;
        }
        sides[area].push_back(slot);
    }
    if (!noted)
        return;
    // addToolBar() appends to its side, so every bar must be out first, or one left in place would
    // come before the sorted rows. Removing also hides the bar; applyBarStates() sets its
    // visibility afterwards.
    for (const auto& [area, entries] : sides) {
        for (const ToolBarSlot& slot : entries)
            frame.removeToolBar(slot.bar);
    }
    for (const auto& [area, entries] : sides) {
        bool first = true;
        for (const auto& row : rowsOf(area, entries)) {
            if (!first)
                frame.addToolBarBreak(area);
            first = false;
            for (QToolBar* bar : row)
                frame.addToolBar(area, bar);
        }
    }
}

} // namespace

WindowPlacement barPlacement(QMainWindow& frame, QWidget& bar)
{
    WindowPlacement placement;
    // isHidden() tells a bar hidden itself from one that is merely out of sight because its frame
    // is.
    placement.showCmd = bar.isHidden() ? WindowPlacement::kHide : WindowPlacement::kShowNormal;
    placement.setNormalRect(bar.geometry());
    if (auto* toolBar = qobject_cast<QToolBar*>(&bar)) {
        if (toolBar->isFloating())
            placement.flags |= WindowPlacement::kFloating;
        if (frame.toolBarBreak(toolBar))
            placement.flags |= WindowPlacement::kRowBreak;
        placement.setDockArea(frame.toolBarArea(toolBar));
    } else if (auto* dock = qobject_cast<QDockWidget*>(&bar)) {
        if (dock->isFloating())
            placement.flags |= WindowPlacement::kFloating;
        placement.setDockArea(frame.dockWidgetArea(dock));
    } else {
        placement.setDockArea(Qt::BottomToolBarArea); // the status bar
    }
    return placement;
}

WindowPlacement framePlacement(const QWidget& frame)
{
    WindowPlacement placement;
    if (frame.isHidden())
        placement.showCmd = WindowPlacement::kHide;
    else if (frame.isMaximized())
        placement.showCmd = WindowPlacement::kShowMaximized;
    else if (frame.isMinimized())
        placement.showCmd = WindowPlacement::kShowMinimized;
    // While the frame is maximised, geometry() is the maximised size, so normalGeometry() is
    // preferred: it is what the frame shrinks back to.
    const QRect normal = frame.normalGeometry();
    placement.setNormalRect(normal.isValid() ? normal : frame.geometry());
    return placement;
}

void applyBarStates(QMainWindow& frame, const std::vector<BarState>& states)
{
    for (const BarState& state : states) {
        if (auto* dock = qobject_cast<QDockWidget*>(state.bar))
            applyDockState(frame, *dock, state.placement);
    }
    applyToolBarStates(frame, states);
    for (const BarState& state : states) {
        if (!state.bar)
            continue;
        state.bar->setVisible(state.visible);
        // A hidden bar keeps the rectangle it was saved with until it shows again.
        const QRect rect = state.placement.normalRect();
        if (!state.visible && state.placement.hasLayoutNotes() && rect.width() > 0 && rect.height() > 0
            && rect.width() <= kLargestSide && rect.height() <= kLargestSide)
            state.bar->setGeometry(rect);
    }
}

void applyFramePlacement(QWidget& frame, const WindowPlacement& placement)
{
    // Masks out only these two states, so others such as full screen survive.
    const Qt::WindowStates others = frame.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    const bool sane = onSomeScreen(placement.normalRect());
    if (placement.showCmd == WindowPlacement::kShowMaximized) {
        // A window maximised already stays as it is rather than flicker through its normal size.
        if (!frame.isMaximized()) {
            // Set before maximising, so that the frame has this rectangle to return to.
            if (sane)
                frame.setGeometry(placement.normalRect());
            frame.setWindowState(others | Qt::WindowMaximized);
        }
        return;
    }
    // Records of a hidden or minimised frame also end here and come back at normal size.
    frame.setWindowState(others);
    if (sane)
        frame.setGeometry(placement.normalRect());
}

} // namespace klvr

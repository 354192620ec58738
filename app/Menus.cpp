/*
 * Fills a menu bar with popups whose items are actions looked up in the router by command id, so a
 * menu entry and whatever else shows that action share its text, shortcut and state. buildMenuBar
 * can be called again on the same bar and replaces all its popups, with or without the document
 * menus. The recent files, the languages and the open windows are filled in as their menu opens,
 * by slots on aboutToShow that ask the caller's hooks. Slots on one signal run in the order they
 * were connected, and the code relies on that around the refresh of command states.
 */
#include "app/Menus.h"

#include "common/CommandIds.h"
#include "app/CommandRouter.h"
#include "common/StringIds.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

namespace klvr {
namespace {

// The context must stay equal to the one in the QT_TRANSLATE_NOOP marks, or the lookup misses;
// with no translation the English source text comes back.
QString translated(const char* text)
{
    return QCoreApplication::translate("klvr", text);
}

struct Item {
    int id;             // 0 = separator
    const char* text;
    const char* keys = nullptr;
};

// Builds one popup from its table and connects the state refresh before the caller adds any slot
// of its own. The actions come from the router: setText here replaces the text wherever the same
// action appears, and an entry without keys leaves the action's shortcut as it was.
QMenu* addPopup(QMenuBar& bar, CommandRouter& router, const char* title, std::initializer_list<Item> items)
{
    QMenu* menu = bar.addMenu(translated(title));
    for (const Item& item : items) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* act = router.action(item.id);
        act->setText(translated(item.text));
        if (item.keys)
            act->setShortcut(QKeySequence(QString::fromLatin1(item.keys)));
        menu->addAction(act);
    }
    QObject::connect(menu, &QMenu::aboutToShow, &router, &CommandRouter::updateActions);
    return menu;
}

// The recent-file entries take the place of the "Recent File" placeholder when the menu opens.
void installRecentFiles(QMenu* fileMenu, CommandRouter& router, const RecentFileHooks& recent)
{
    // The same action that addPopup placed in the File menu, since the router has one per command.
    // The files are inserted in front of it, so its place in the table decides theirs.
    QAction* placeholder = router.action(cmd::RecentFile);
    placeholder->setText(translated(QT_TRANSLATE_NOOP("klvr", "Recent File")));
    // The hooks are captured by value, so the caller's struct need not outlive the build. With the
    // menu as context, the connection ends when a rebuild of the bar deletes the menu.
    QObject::connect(fileMenu, &QMenu::aboutToShow, fileMenu, [fileMenu, placeholder, recent] {
        // actions() returns a copy of the list, so entries can be removed while looping. The
        // property marks the ones made here; the router's actions in the same menu lack it and
        // must not be deleted.
        for (QAction* a : fileMenu->actions()) {
            if (a->property("klvrRecent").toBool())
                fileMenu->removeAction(a), a->deleteLater();
        }
        const QStringList files = recent.files ? recent.files() : QStringList();
        placeholder->setVisible(files.isEmpty());
        // Runs after the state refresh that addPopup connected, so the placeholder ends up greyed
        // whatever state that gave it.
        placeholder->setEnabled(false);
        int n = 1;
        for (const QString& path : files) {
            // The path goes in last, so a % with a digit in it is not taken for a place marker.
            // Files a and b become "&1 a" and "&2 b".
            auto* act = new QAction(QStringLiteral("&%1 %2").arg(n++).arg(QDir::toNativeSeparators(path)), fileMenu);
            act->setProperty("klvrRecent", true);
            QObject::connect(act, &QAction::triggered, fileMenu, [recent, path] {
                if (recent.open)
                    recent.open(path);
            });
            fileMenu->insertAction(placeholder, act);
        }
    });
}

// The placeholder "English" (32820) gives way, the first time the menu opens, to the current
// language's name (4464: no handler, so greyed; bold as the menu's default item), the separator
// and one item per module found. The menu then keeps these items for the rest of the run.
void installLanguageList(QMenu* language, CommandRouter& router, const LanguageMenuHooks& hooks)
{
    QAction* placeholder = router.action(cmd::LanguageList);
    placeholder->setText(translated(QT_TRANSLATE_NOOP("klvr", "English")));
    language->addAction(placeholder);
    language->addSeparator();
    QObject::connect(language, &QMenu::aboutToShow, language, [language, placeholder, &router, hooks] {
        // The placeholder still being first marks a menu not yet filled. Each rebuild of the bar
        // makes a new Language menu that starts with it again, so the hooks are asked anew when
        // that menu first opens.
        if (language->actions().value(0) != placeholder)
            return;
        QAction* current = router.action(str::InterfaceLanguage);
        current->setText(hooks.currentName ? hooks.currentName() : QString());
        QFont bold = current->font();
        bold.setBold(true);
        current->setFont(bold);
        // The current language goes in while the placeholder still marks the spot: [English,
        // separator] becomes [current, English, separator], then [current, separator].
        language->insertAction(placeholder, current);
        language->removeAction(placeholder);
        language->setDefaultAction(current);
        const QList<QAction*> items = language->actions();
        for (qsizetype i = items.size() - 1; i >= 2; --i)
            language->removeAction(items[i]);
        if (hooks.languages) {
            for (const auto& [id, name] : hooks.languages()) {
                QAction* item = router.action(id);
                item->setText(name);
                language->addAction(item);
            }
        }
    });
    // Connected after the rebuild, so the new items get their states too.
    QObject::connect(language, &QMenu::aboutToShow, &router, &CommandRouter::updateActions);
}

// The document windows, numbered, follow the Window menu's own items each time it opens; the
// current one is checked and choosing one activates it.
void installWindowList(QMenu* windowMenu, const WindowListHooks& windows)
{
    QObject::connect(windowMenu, &QMenu::aboutToShow, windowMenu, [windowMenu, windows] {
        for (QAction* a : windowMenu->actions()) {
            if (a->property("klvrWindow").toBool())
                windowMenu->removeAction(a), a->deleteLater();
        }
        const QStringList titles = windows.titles ? windows.titles() : QStringList();
        // Leaves before the separator is added, so the menu does not end in a line with nothing
        // under it.
        if (titles.isEmpty())
            return;
        const int current = windows.current ? windows.current() : -1;
        QAction* separator = windowMenu->addSeparator();
        // Marked like the window entries, or one more separator would pile up at each opening.
        separator->setProperty("klvrWindow", true);
        for (int i = 0; i < titles.size(); ++i) {
            // The first nine take their number as mnemonic; "&" in a title stays an "&".
            QString title = titles.at(i);
            title.replace(QLatin1Char('&'), QLatin1String("&&"));
            // The first window, titled "A & B", reads "&1 A && B"; the tenth starts with a plain
            // "10" and has no mnemonic.
            const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title)
                                       : QStringLiteral("%1 %2").arg(i + 1).arg(title);
            QAction* act = windowMenu->addAction(text);
            act->setProperty("klvrWindow", true);
            act->setCheckable(true);
            act->setChecked(i == current);
            QObject::connect(act, &QAction::triggered, windowMenu, [windows, i] {
                if (windows.activate)
                    windows.activate(i);
            });
        }
    });
}

} // namespace

// Without a document the bar has File, View, Settings, Performance, Community and Help; with one,
// Edit and Window join them and File gains saving, export and printing. The Language slot keeps a
// reference to the router, which must therefore outlive the menus.
void buildMenuBar(QMenuBar& bar, CommandRouter& router, bool documentOpen, const RecentFileHooks& recent,
                  const WindowListHooks& windows, const LanguageMenuHooks& languages)
{
    // clear() leaves the popups alive; the one whose item rebuilt the bar may still be emitting.
    for (const QAction* popup : bar.actions()) {
        // Has to happen before clear(), which takes away the actions that lead to the popups. The
        // Language submenu is a child of the Settings popup and goes with it.
        if (QMenu* old = popup->menu())
            old->deleteLater();
    }
    bar.clear();
    QMenu* file = nullptr;
    if (!documentOpen) {
        file = addPopup(bar, router, QT_TRANSLATE_NOOP("klvr", "&File"),
                        {{cmd::New, QT_TRANSLATE_NOOP("klvr", "&New"), "Ctrl+N"},
                         {cmd::OpenImageFolder, QT_TRANSLATE_NOOP("klvr", "&Open image folder"), "Ctrl+O"},
                         {0, nullptr},
                         {cmd::OpenWorkspace, QT_TRANSLATE_NOOP("klvr", "Open workspace")},
                         {0, nullptr},
                         {cmd::PrintSetup, QT_TRANSLATE_NOOP("klvr", "P&rint Setup...")},
                         {0, nullptr},
                         {cmd::RecentFile, QT_TRANSLATE_NOOP("klvr", "Recent File")},
                         {0, nullptr},
                         {cmd::Close, QT_TRANSLATE_NOOP("klvr", "&Close")},
                         {cmd::Exit, QT_TRANSLATE_NOOP("klvr", "E&xit")}});
    } else {
        file = addPopup(bar, router, QT_TRANSLATE_NOOP("klvr", "&File"),
                        {{cmd::New, QT_TRANSLATE_NOOP("klvr", "&New"), "Ctrl+N"},
                         {cmd::OpenImageFolder, QT_TRANSLATE_NOOP("klvr", "&Open image folder"), "Ctrl+O"},
                         {cmd::Close, QT_TRANSLATE_NOOP("klvr", "&Close")},
                         {cmd::SaveImage, QT_TRANSLATE_NOOP("klvr", "&Save image"), "Ctrl+S"},
                         {cmd::SaveImageAs, QT_TRANSLATE_NOOP("klvr", "Save image &as...")},
                         {cmd::ExportFilm, QT_TRANSLATE_NOOP("klvr", "Export &Film...")},
                         {0, nullptr},
                         {cmd::OpenWorkspace, QT_TRANSLATE_NOOP("klvr", "Open workspace")},
                         {cmd::SaveWorkspace, QT_TRANSLATE_NOOP("klvr", "Save selected workspace")},
                         {0, nullptr},
                         {cmd::Print, QT_TRANSLATE_NOOP("klvr", "&Print..."), "Ctrl+P"},
                         {cmd::PrintPreview, QT_TRANSLATE_NOOP("klvr", "Print Pre&view")},
                         {cmd::PrintSetup, QT_TRANSLATE_NOOP("klvr", "P&rint Setup...")},
                         {0, nullptr},
                         {cmd::RecentFile, QT_TRANSLATE_NOOP("klvr", "Recent File")},
                         {0, nullptr},
                         {cmd::Exit, QT_TRANSLATE_NOOP("klvr", "E&xit")}});
        addPopup(bar, router, QT_TRANSLATE_NOOP("klvr", "&Edit"),
                 {{cmd::UndoRedo, QT_TRANSLATE_NOOP("klvr", "&Undo/Redo"), "Ctrl+Z"},
                  {cmd::StepBackward, QT_TRANSLATE_NOOP("klvr", "Step &Backward"), "Ctrl+Alt+Z"},
                  {cmd::StepForward, QT_TRANSLATE_NOOP("klvr", "Step &Forward"), "Ctrl+Shift+Z"},
                  {cmd::Reset, QT_TRANSLATE_NOOP("klvr", "Reset")},
                  {0, nullptr},
                  {cmd::MirrorStrokes, QT_TRANSLATE_NOOP("klvr", "Mirror strokes"), "Ctrl+M"},
                  {cmd::PlaceAxisOnFace, QT_TRANSLATE_NOOP("klvr", "Place the axis on the &face")}});
    }
    // Both File tables need their cmd::RecentFile entry: if it were not in the menu, Qt would
    // append the files at the end instead.
    installRecentFiles(file, router, recent);

    // The bar toggles here, all but ToggleHistory, are answered by CMainFrame's command table. A
    // further bar of that kind needs an entry there and a case in barOfToggle as well as a line
    // here, since a toggle whose bar is null does nothing.
    addPopup(bar, router, QT_TRANSLATE_NOOP("klvr", "&View"),
             {{cmd::ToggleFileBar, QT_TRANSLATE_NOOP("klvr", "&File Bar")},
              {cmd::ToggleToolsBar, QT_TRANSLATE_NOOP("klvr", "&Tools Bar")},
              {cmd::ToggleZoomBar, QT_TRANSLATE_NOOP("klvr", "&Zoom Bar")},
              {cmd::ToggleSizeBar, QT_TRANSLATE_NOOP("klvr", "Si&ze Bar")},
              {cmd::ToggleCustomSizeBar, QT_TRANSLATE_NOOP("klvr", "Custom &Size Bar")},
              {cmd::ToggleColorBar, QT_TRANSLATE_NOOP("klvr", "&Color Bar")},
              {cmd::TogglePreviewBar, QT_TRANSLATE_NOOP("klvr", "P&review Bar")},
              {cmd::ToggleStatusBar, QT_TRANSLATE_NOOP("klvr", "&Status Bar")},
              {cmd::ToggleCaptureBar, QT_TRANSLATE_NOOP("klvr", "Ca&pture Bar")},
              {cmd::ToggleHistory, QT_TRANSLATE_NOOP("klvr", "&History")},
              {cmd::ToggleFaceBar, QT_TRANSLATE_NOOP("klvr", "F&ace Panel")},
              {0, nullptr},
              {cmd::BeforeAfterDivider, QT_TRANSLATE_NOOP("klvr", "Before/After &Divider"), "Ctrl+D"}});
    // The trailing separator divides Watermarks from the Language submenu, which is appended next.
    QMenu* settings = addPopup(bar, router, QT_TRANSLATE_NOOP("klvr", "&Settings"),
                               {{cmd::Watermarks, QT_TRANSLATE_NOOP("klvr", "&Watermarks")}, {0, nullptr}});
    installLanguageList(settings->addMenu(translated(QT_TRANSLATE_NOOP("klvr", "&Language"))), router, languages);

    addPopup(bar, router, QT_TRANSLATE_NOOP("klvr", "&Performance"),
             {{cmd::MaxImageSize, QT_TRANSLATE_NOOP("klvr", "Max image size")}});
    if (documentOpen) {
        QMenu* window = addPopup(bar, router, QT_TRANSLATE_NOOP("klvr", "&Window"),
                                 {{cmd::NewWindow, QT_TRANSLATE_NOOP("klvr", "&New Window")},
                                  {cmd::Cascade, QT_TRANSLATE_NOOP("klvr", "&Cascade")},
                                  {cmd::Tile, QT_TRANSLATE_NOOP("klvr", "&Tile")},
                                  {cmd::ArrangeIcons, QT_TRANSLATE_NOOP("klvr", "&Arrange Icons")}});
        installWindowList(window, windows);
    }
    addPopup(bar, router, QT_TRANSLATE_NOOP("klvr", "&Community"),
             {{cmd::Community, QT_TRANSLATE_NOOP("klvr", "Kelvara &community site")}});
    // Both texts go to the one About action, so each build overwrites what the previous one set.
    addPopup(bar, router, QT_TRANSLATE_NOOP("klvr", "&Help"),
             {{cmd::About, documentOpen ? QT_TRANSLATE_NOOP("klvr", "&About Kelvara Software - KLVR...")
                                        : QT_TRANSLATE_NOOP("klvr", "&About Kelvara...")},
              {cmd::Documentation, QT_TRANSLATE_NOOP("klvr", "&Documentation")},
              {cmd::Suggestions, QT_TRANSLATE_NOOP("klvr", "&Make suggestions")}});
}

} // namespace klvr

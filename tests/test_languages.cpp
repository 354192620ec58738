// The interface language modules: discovery, names, the setting Lang, the Language submenu,
// the fall-back to the program's own texts, and the shipped English and German modules.
#include "app/AboutDialog.h"
#include "app/CommandRouter.h"
#include "app/ImageSizeDialog.h"
#include "app/KelvaraApp.h"
#include "app/MainFrame.h"
#include "app/OptionsDialog.h"
#include "ui/SaveConfirmDialog.h"
#include "ui/SaveDialog.h"
#include "app/WatermarkDialog.h"
#include "canvas/TextToolDialog.h"
#include "capture/CameraControlsDlg.h"
#include "capture/Capturer.h"
#include "capture/DevMan.h"
#include "capture/PropertiesDlg.h"
#include "capture/VideoSettingsDlg.h"
#include "common/CommandIds.h"
#include "common/LanguageModules.h"
#include "common/Settings.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "support/FakeCamera.h"
#include "support/NoDevices.h"
#include "support/ScriptedPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <memory>

using klvr::LanguageModules;
using klvr::test::NoDevices;
using klvr::test::ScriptedPrompt;
namespace cmd = klvr::cmd;

namespace {

// A program folder whose lang/ holds copies of the named test modules.
std::unique_ptr<QTemporaryDir> programFolderWith(const QStringList& modules)
{
    // The folder is deleted together with the returned object, so a caller must hold on to it for
    // as long as the program under test may read modules from it. An empty list gives an empty
    // lang/.
    auto folder = std::make_unique<QTemporaryDir>();
    QDir(folder->path()).mkdir(QStringLiteral("lang"));
    for (const QString& module : modules) {
        const QString from = QStringLiteral(KLVR_LANG_FIXTURES "/") + module;
        // qFatal() ends the whole test program. The QVERIFY macros are no use here, as they leave
        // the function with a plain return and this one has a value to return.
        if (!QFile::copy(from, folder->path() + QStringLiteral("/lang/") + module))
            qFatal("missing language fixture %s", qPrintable(from));
    }
    return folder;
}

// klvrBLK with its blank texts stored as empty translations rather than as no translation
// (lrelease writes the latter; a module written by another tool may carry the former). The
// length field keeps its size, so the module's tables stay valid.
void writeEmptyTextModule(const QString& programFolder)
{
    QFile blank(QStringLiteral(KLVR_LANG_FIXTURES "/klvrBLK.qm"));
    if (!blank.open(QIODevice::ReadOnly))
        qFatal("missing language fixture klvrBLK.qm");
    QByteArray bytes = blank.readAll();
    const QByteArray noTranslation("\x03\xff\xff\xff\xff", 5);
    // The replacement below touches every match, so the count is checked first: with any other
    // number the fixture has changed and the edit could hit the wrong bytes.
    if (bytes.count(noTranslation) != 2)
        qFatal("klvrBLK.qm is not laid out as expected");
    // The explicit length 5 is needed because the literal holds zero bytes; read as a C string it
    // would end after its first byte. Five bytes replace five, so nothing behind them moves.
    bytes.replace(noTranslation, QByteArray("\x03\0\0\0\0", 5));
    QFile out(programFolder + QStringLiteral("/lang/klvrEMP.qm"));
    // A short write counts as a failure too. The file is closed when the function returns, before
    // a caller starts the program on it.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write klvrEMP.qm");
}

// The index counts the titles on the bar from 0: the tests find File at 0, View at 1 and Settings
// at 2. It must name an existing title that has a menu.
QMenu* popup(const QMenuBar& bar, int index)
{
    return bar.actions().value(index)->menu();
}

// The Language submenu of the Settings menu (the 5th popup while no document is open).
QMenu* languageMenu(const QMenuBar& bar)
{
    // Index 2 is the third title on the bar. The submenu is found as the first item that has a
    // menu of its own, so another submenu placed before it would be returned instead. The result
    // is null if there is none.
    for (QAction* item : popup(bar, 2)->actions()) {
        if (item->menu())
            return item->menu();
    }
    return nullptr;
}

// Opens and closes the menu as the user would, so it runs its update on showing.
QStringList openedItems(QMenu* menu)
{
    menu->popup(QPoint(0, 0));
    QStringList items;
    // Each item becomes "text=command id", for example "English=14465", and a separator becomes
    // "-". One string list comparison thus checks texts, ids and order together.
    for (const QAction* act : menu->actions())
        items << (act->isSeparator() ? QStringLiteral("-") : act->text() + "=" + act->data().toString());
    menu->hide();
    return items;
}

// One message element of a .ts file. The type is the attribute of its translation and is empty for
// a finished one; a text still to be done carries "unfinished".
struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;
};

// The messages of a Qt Linguist source, by context and source text.
std::map<std::pair<QString, QString>, Message> readTs(const QString& path)
{
    // The context is part of the key because the same source text may be translated differently in
    // two contexts. If a pair occurs twice, the later one replaces the earlier.
    std::map<std::pair<QString, QString>, Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            // The name comes ahead of the messages of its context, so it is kept and applied to
            // all that follow until the next name.
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            // Starts afresh, so that nothing of the message before is carried over.
            current = {context, {}, {}, {}};
        } else if (xml.name() == u"source") {
            current.source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            current.type = xml.attributes().value(QStringLiteral("type")).toString();
            // Plain readElementText() reports an error on nested elements, which a translation may
            // contain, so their text is taken in with the rest.
            current.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // The message is stored when its translation is reached, by which time the source has
            // been read. A message without a translation element is left out of the map.
            messages[{current.context, current.source}] = current;
        }
    }
    // atEnd() is also true after a parse error, so without this check a damaged file would pass
    // for a short one.
    if (xml.hasError())
        qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return messages;
}

QString shippedSource(const QString& name)
{
    return QStringLiteral(KLVR_SOURCE_DIR "/resources/lang/") + name;
}

// The placeholders of a text in order (%s, %d, %1 ...), and how many parts "\n" separates.
QStringList placeholders(const QString& text)
{
    // Takes a single character after the percent sign, so "%10" counts as "%1". "%1 x %2\nOK"
    // gives "%1", "%2" and "1", the last being the number of line breaks. As the order counts, a
    // translation that swaps two placeholders is reported as different.
    static const QRegularExpression pattern(QStringLiteral("%[sdi0-9]"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found << QString::number(text.count(QLatin1Char('\n')));
    return found;
}

bool hasAccessKey(const QString& text)
{
    // "&&" is a literal ampersand and has to go first, or its second half could pass for an access
    // key. "&File" has a key; "Save && Close" has none, and neither has "R & D", where a space
    // follows.
    return QString(text).remove(QStringLiteral("&&")).contains(QRegularExpression(QStringLiteral("&\\S")));
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so a test begins
// with no stored settings and no recorded messages. Most tests then write Lang, start the program
// with startApp() and look at its window.
class TestLanguages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void threeModulesAndNoLangLoadEnglish();
    void langNamingTheSecondModule();
    void choosingALanguageStoresItForTheNextStart();
    void moduleLackingATextShowsTheEnglishOne_data();
    void moduleLackingATextShowsTheEnglishOne();
    void moduleLackingItsNameIsCalledDefault();
    void langNamingAMissingFileRunsInEnglish_data();
    void langNamingAMissingFileRunsInEnglish();
    void noModulesLeavesTheOwnTexts();
    void folderIsBesideTheProgramNotTheWorkingFolder();
    void installedModulesAreFoundInShare();
    void everySourceTextHasAGermanTranslation();
    void shippedModulesAreNamed_data();
    void shippedModulesAreNamed();
    void germanProgramShowsNoEnglishText();
    void germanDialogsCutNoText();

private:
    // Starts the program with the given folder in place of its own. Returns null if the start
    // fails, so callers check the result before using it.
    std::unique_ptr<CKelvaraApp> startApp(const QString& programFolder);

    // Holds the settings file in place of the user's own configuration; init() points
    // XDG_CONFIG_HOME at it.
    QTemporaryDir m_config;
    // Records message boxes instead of showing them. It and m_devices are passed to the program
    // and, being members, outlive the local app of each test.
    ScriptedPrompt m_prompt;
    // With no camera present, the command WebcamCapture ends in a message box. The tests use that
    // as their sample of a translated message.
    NoDevices m_devices;
};

void TestLanguages::init()
{
    QVERIFY(m_config.isValid());
    // Has to be set before the first Settings object of the test, so that reading, writing and the
    // removal below work on the temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // Drops the Lang that the test before stored. Tests that do not write it depend on its
    // absence.
    QFile::remove(klvr::Settings().fileName());
    // m_prompt lives as long as the class, and the tests count messages from zero.
    m_prompt.messages.clear();
}

void TestLanguages::cleanup()
{
    // folderIsBesideTheProgramNotTheWorkingFolder() moves into a temporary folder that is deleted
    // when it ends. Qt Test runs cleanup() after a failed check as well, so the way back is taken
    // in any case.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

std::unique_ptr<CKelvaraApp> TestLanguages::startApp(const QString& programFolder)
{
    CKelvaraApp::Hooks hooks;
    hooks.programFolder = programFolder;
    auto app = std::make_unique<CKelvaraApp>(m_prompt, m_devices, hooks);
    // Reports failure through the return value, since QVERIFY cannot be used in a function that
    // returns something.
    if (!app->InitInstance({QStringLiteral("klvr")}))
        return nullptr;
    return app;
}

void TestLanguages::threeModulesAndNoLangLoadEnglish()
{
    // Given out of order on purpose of the check below: by file name they are klvrBLK, klvrENU and
    // klvrFRA with the codes 80000, 80001 and 80002. English is chosen although it is not the
    // first.
    const auto folder = programFolderWith({"klvrFRA.qm", "klvrENU.qm", "klvrBLK.qm"});
    const auto app = startApp(folder->path());
    QVERIFY(app);
    QVERIFY(app->languages().isInstalled());
    QCOMPARE(app->languages().m_strLang, QStringLiteral("klvrENU.qm"));
    QCOMPARE(app->languages().m_nLangCode, 80001); // found second, by file name

    QMenu* language = languageMenu(*app->mainFrame()->menuBar());
    QVERIFY(language);
    // The first item names the current language under the id 4464. After the separator the modules
    // follow with 14464 plus their position, so English, at position 1, has 14465.
    QCOMPARE(openedItems(language), QStringList({"English=4464", "-", "Blank=14464", "English=14465", "Français=14466"}));
    // The current language is the menu's bold default item, greyed (4464 has no handler).
    QAction* current = language->actions().first();
    QCOMPARE(language->defaultAction(), current);
    QVERIFY(current->font().bold());
    QVERIFY(!current->isEnabled());
    // Rebuilt once: opening again changes nothing.
    QCOMPARE(openedItems(language), QStringList({"English=4464", "-", "Blank=14464", "English=14465", "Français=14466"}));
}

void TestLanguages::langNamingTheSecondModule()
{
    const auto folder = programFolderWith({"klvrENU.qm", "klvrFRA.qm", "klvrNON.qm"});
    // Must come before startApp(), because the module is chosen while the program starts.
    klvr::Settings().write(QStringLiteral("Lang"), QStringLiteral("klvrFRA.qm"));
    const auto app = startApp(folder->path());
    QVERIFY(app);
    QCOMPARE(app->languages().m_nLangCode, 80001);

    const QMenuBar& bar = *app->mainFrame()->menuBar();
    QCOMPARE(bar.actions().value(0)->text(), QStringLiteral("&Fichier"));
    QCOMPARE(bar.actions().value(2)->text(), QStringLiteral("&Paramètres"));
    QCOMPARE(bar.actions().value(1)->text(), QStringLiteral("&View")); // not in the module: English
    QCOMPARE(app->mainFrame()->statusBar()->currentMessage(), QStringLiteral("Prêt"));
    // Only the first item is compared here: it has to show the name of the loaded module, not of
    // English.
    QCOMPARE(openedItems(languageMenu(bar)).value(0), QStringLiteral("Français=4464"));

    // Message boxes read their numbered strings through the module.
    app->router()->execute(cmd::WebcamCapture);
    // The cast gives both sides the same type, which QCOMPARE demands.
    QCOMPARE(m_prompt.messages.size(), std::size_t(1));
    QCOMPARE(m_prompt.messages[0].text, QStringLiteral("Aucun périphérique vidéo trouvé !"));
}

void TestLanguages::choosingALanguageStoresItForTheNextStart()
{
    const auto folder = programFolderWith({"klvrENU.qm", "klvrFRA.qm", "klvrNON.qm"});
    klvr::Settings().write(QStringLiteral("Lang"), QStringLiteral("klvrFRA.qm"));
    const auto app = startApp(folder->path());
    QVERIFY(app);
    QMenu* language = languageMenu(*app->mainFrame()->menuBar());
    // Taken after one opening, so that the menu has had its update and the later comparison is
    // between two filled menus.
    const QStringList before = openedItems(language);

    // The user picks English, the first module found.
    language->popup(QPoint(0, 0));
    // The key press below goes to the open menu, so the test waits until the menu is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(language));
    QAction* english = app->router()->action(cmd::LanguageFirst);
    // The menu has to hold the router's own action, not a copy, or choosing the item would not
    // reach the command.
    QVERIFY(language->actions().contains(english));
    // Return triggers the active item, so the choice takes the same way as one made by the user
    // with the keyboard.
    language->setActiveAction(english);
    QTest::keyClick(language, Qt::Key_Return);

    // A new Settings object reads the value back, so this checks what was stored and not what the
    // running program remembers.
    QCOMPARE(klvr::Settings().readString(QStringLiteral("Lang"), QString()), QStringLiteral("klvrENU.qm"));
    QCOMPARE(m_prompt.messages.size(), std::size_t(1));
    QVERIFY(m_prompt.messages[0].icon == klvr::Prompt::Icon::Information);
    QCOMPARE(m_prompt.messages[0].text, QStringLiteral("Language will change only after restarting."));
    // The running interface stays as it started, the Language menu too.
    QCOMPARE(app->mainFrame()->menuBar()->actions().value(0)->text(), QStringLiteral("&Fichier"));
    // Still headed by the French name although English is now stored, as the stored value counts
    // at the next start.
    QCOMPARE(openedItems(language), before);

    // Choosing the third next stores its file; the choice is by command id 14464 + index.
    app->router()->execute(cmd::LanguageFirst + 2);
    QCOMPARE(klvr::Settings().readString(QStringLiteral("Lang"), QString()), QStringLiteral("klvrNON.qm"));
    QCOMPARE(m_prompt.messages.size(), std::size_t(2));
}

void TestLanguages::moduleLackingATextShowsTheEnglishOne_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("what");
    // Two modules with three texts each make six rows, so a failure names both the module and the
    // kind of text.
    for (const char* module : {"klvrBLK.qm", "klvrEMP.qm"}) {
        QTest::addRow("%s blank menu title", module) << module << "menu";
        QTest::addRow("%s blank status bar text", module) << module << "status";
        QTest::addRow("%s message missing", module) << module << "message";
    }
}

void TestLanguages::moduleLackingATextShowsTheEnglishOne()
{
    QFETCH(QString, module);
    QFETCH(QString, what);
    // klvrEMP.qm is written into the same folder afterwards, so all rows run with the same three
    // modules and differ in Lang alone.
    const auto folder = programFolderWith({"klvrENU.qm", "klvrBLK.qm"});
    writeEmptyTextModule(folder->path());
    klvr::Settings().write(QStringLiteral("Lang"), module);
    const auto app = startApp(folder->path());
    QVERIFY(app);
    QVERIFY(app->languages().isInstalled());
    // Shows that the module under test was really loaded. Had the program taken English instead,
    // the English texts checked below would prove nothing.
    QCOMPARE(app->languages().currentName(), QStringLiteral("Blank"));
    if (what == "menu") {
        QCOMPARE(app->mainFrame()->menuBar()->actions().value(0)->text(), QStringLiteral("&File"));
    } else if (what == "status") {
        QCOMPARE(app->mainFrame()->statusBar()->currentMessage(), QStringLiteral("Ready"));
        // Reads the numbered string directly as well, so the fall-back is checked apart from the
        // status bar.
        QCOMPARE(klvr::loadString(klvr::str::Ready), QStringLiteral("Ready"));
    } else {
        app->router()->execute(cmd::WebcamCapture);
        QCOMPARE(m_prompt.messages.size(), std::size_t(1));
        QCOMPARE(m_prompt.messages[0].text, QStringLiteral("Unable to find any video device!"));
    }
}

void TestLanguages::moduleLackingItsNameIsCalledDefault()
{
    const auto folder = programFolderWith({"klvrENU.qm", "klvrNON.qm"});
    // Used without the program here, as finding and naming the modules needs no window.
    LanguageModules modules;
    QVERIFY(modules.LoadLanguageModule(folder->path()));
    // Codes count up from 80000 by file name, and the module without a name still gets its entry.
    // The extra parentheses keep the commas of the map from splitting the macro's arguments.
    QCOMPARE(modules.m_mapLangNames, (std::map<int, QString>{{80000, "English"}, {80001, "Default"}}));
}

void TestLanguages::langNamingAMissingFileRunsInEnglish_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("gone") << "klvrGONE.qm";
    // The name must match exactly. On a file system that ignores case, simply opening the file
    // would succeed.
    QTest::newRow("case differs") << "klvrfra.qm";
    // Seen from lang/ this path leads to a module that exists, so the row fails if Lang is joined
    // to the folder and opened without being compared with the names found.
    QTest::newRow("outside the folder") << "../lang/klvrFRA.qm";
}

void TestLanguages::langNamingAMissingFileRunsInEnglish()
{
    QFETCH(QString, lang);
    const auto folder = programFolderWith({"klvrENU.qm", "klvrFRA.qm"});
    klvr::Settings().write(QStringLiteral("Lang"), lang);
    const auto app = startApp(folder->path());
    QVERIFY(app);
    QVERIFY(!app->languages().isInstalled());
    // The two modules found have 80000 and 80001, so this is the number after the last.
    QCOMPARE(app->languages().m_nLangCode, 80002); // a code no module has
    const QMenuBar& bar = *app->mainFrame()->menuBar();
    QCOMPARE(bar.actions().value(0)->text(), QStringLiteral("&File"));
    // No language is current, so the heading is empty, but the modules found are still offered and
    // the user can choose one.
    QCOMPARE(openedItems(languageMenu(bar)), QStringList({"=4464", "-", "English=14464", "Français=14465"}));
}

void TestLanguages::noModulesLeavesTheOwnTexts()
{
    // lang/ exists here but holds nothing, while Lang still names a module.
    const auto folder = programFolderWith({});
    klvr::Settings().write(QStringLiteral("Lang"), QStringLiteral("klvrFRA.qm"));
    const auto app = startApp(folder->path());
    QVERIFY(app);
    QVERIFY(!app->languages().isInstalled());
    QVERIFY(app->languages().m_mapLangFiles.empty());
    // Just the heading and the separator are left, with no module to list after them.
    QCOMPARE(openedItems(languageMenu(*app->mainFrame()->menuBar())), QStringList({"=4464", "-"}));
}

void TestLanguages::installedModulesAreFoundInShare()
{
    // An installation: PREFIX/bin/klvr and PREFIX/share/klvr/lang. A lang/ beside the program
    // that holds a module wins; an empty one does not count.
    klvr::Settings().write(QStringLiteral("Lang"), QString());
    QTemporaryDir prefix;
    const QDir root(prefix.path());
    // bin/lang is created empty on purpose: it must not stop the search from going on to
    // share/klvr/lang.
    QVERIFY(root.mkpath("bin/lang") && root.mkpath("share/klvr/lang"));
    for (const char* module : {"klvrFRA.qm", "klvrENU.qm"})
        QVERIFY(QFile::copy(QStringLiteral(KLVR_LANG_FIXTURES "/") + module, root.filePath(QStringLiteral("share/klvr/lang/") + module)));
    // Returns the file names in the order of their codes, or an empty list if loading reports
    // failure, so one comparison covers both results.
    auto found = [&](LanguageModules& modules) {
        QStringList files;
        if (modules.LoadLanguageModule(root.filePath("bin")))
            for (const auto& [code, file] : modules.m_mapLangFiles)
                files << file;
        return files;
    };
    LanguageModules installed;
    QCOMPARE(found(installed), QStringList({"klvrENU.qm", "klvrFRA.qm"}));
    QCOMPARE(installed.folder(), root.filePath("share/klvr/lang"));
    QCOMPARE(installed.currentName(), QStringLiteral("English"));

    QVERIFY(QFile::copy(QStringLiteral(KLVR_LANG_FIXTURES "/klvrNON.qm"), root.filePath("bin/lang/klvrNON.qm")));
    // A new object for the second search, so that nothing found by the first can show up in it.
    LanguageModules beside;
    // The two modules in share/klvr/lang are gone from the list: the folders are alternatives and
    // are not merged.
    QCOMPARE(found(beside), QStringList({"klvrNON.qm"}));
    QCOMPARE(beside.folder(), root.filePath("bin/lang"));
}

void TestLanguages::folderIsBesideTheProgramNotTheWorkingFolder()
{
    // The working folder holds a lang/ of its own, which must not be looked at.
    const auto elsewhere = programFolderWith({"klvrFRA.qm"});
    // This folder holds only French, so the list of files at the end tells which folder was
    // searched.
    QVERIFY(QDir::setCurrent(elsewhere->path()));
    LanguageModules modules;
    QCOMPARE(LanguageModules::programFolder(), QCoreApplication::applicationDirPath());
    // Called without a folder, it has to find the program's own one by itself.
    QVERIFY(modules.LoadLanguageModule());
    // The build puts the shipped modules beside the programs of build/bin.
    QStringList files;
    for (const auto& [code, file] : modules.m_mapLangFiles)
        files << file;
    // An exact list, so a further shipped module has to be added here. As Lang is not set, English
    // is current although German comes first.
    QCOMPARE(files, QStringList({"klvrDEU.qm", "klvrENU.qm"}));
    QCOMPARE(modules.currentName(), QStringLiteral("English"));
}

void TestLanguages::everySourceTextHasAGermanTranslation()
{
    // A fresh scan of the sources, so a text added without running the update shows up too.
    QTemporaryDir scratch;
    const QString scan = scratch.filePath(QStringLiteral("scan.ts"));
    QProcess lupdate;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The build's lupdate is handed to the script through the environment. The rest of the system
    // environment is kept, since the script may need its PATH.
    env.insert(QStringLiteral("LUPDATE"), QStringLiteral(KLVR_LUPDATE));
    lupdate.setProcessEnvironment(env);
    // Puts errors and normal output into one stream, so that readAll() below shows the whole story
    // of a failed scan.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(KLVR_SOURCE_DIR "/scripts/update-translations.sh"), {"--scan", scan});
    // Waits up to two minutes. The result is also false if the script could not be started.
    QVERIFY(lupdate.waitForFinished(120000));
    // The exit code means nothing after a crash, so the way the process ended is checked with it.
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, lupdate.readAll().constData());

    const auto sources = readTs(scan);
    // The loop below finds no fault in an empty list, so a scan that missed the sources would pass
    // without this.
    QVERIFY2(sources.size() > 100, "the scan found too few texts");
    const auto german = readTs(shippedSource(QStringLiteral("klvrDEU.ts")));
    QStringList missing;
    QStringList mismatched;
    for (const auto& [key, message] : sources) {
        const auto it = german.find(key);
        // Line breaks are written as \n so that each text stays on one line of the failure
        // message.
        const QString quoted = QStringLiteral("[%1] \"%2\"").arg(key.first, QString(key.second).replace('\n', "\\n"));
        // A text counts as missing if it is not in the file, has an empty translation, or has a
        // type, which means it is not finished.
        if (it == german.end() || it->second.translation.isEmpty() || !it->second.type.isEmpty()) {
            missing << quoted;
            continue;
        }
        const QString& translation = it->second.translation;
        // Checks that both texts have an access key or both have none; the letter itself may
        // differ between the languages.
        if (placeholders(translation) != placeholders(key.second)
            || hasAccessKey(translation) != hasAccessKey(key.second))
            mismatched << quoted + " -> \"" + QString(translation).replace('\n', "\\n") + "\"";
    }
    // Both lists are filled before the first check, so one run names all the gaps instead of
    // stopping at the first.
    QVERIFY2(missing.isEmpty(),
             qPrintable("no finished German translation in resources/lang/klvrDEU.ts for (run "
                        "scripts/update-translations.sh, then translate with Qt Linguist):\n  "
                        + missing.join("\n  ")));
    QVERIFY2(mismatched.isEmpty(),
             qPrintable("German translation differs in placeholders, parts or access key:\n  " + mismatched.join("\n  ")));
}

void TestLanguages::shippedModulesAreNamed_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::newRow("English") << "klvrENU.ts" << "English";
    QTest::newRow("German") << "klvrDEU.ts" << "Deutsch";
}

void TestLanguages::shippedModulesAreNamed()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    const auto messages = readTs(shippedSource(source));
    // A module carries its name as the translation of the string Default. That is why a module
    // without it is called "Default" in moduleLackingItsNameIsCalledDefault().
    const auto it = messages.find({QStringLiteral("klvr"), QString::fromLatin1(klvr::sourceTextOf(klvr::str::Default))});
    QVERIFY(it != messages.end());
    QCOMPARE(it->second.translation, name);
    QVERIFY(it->second.type.isEmpty());
}

void TestLanguages::germanProgramShowsNoEnglishText()
{
    // Every English text (and each "\n" part of one) whose German differs must not be shown.
    const auto german = readTs(shippedSource(QStringLiteral("klvrDEU.ts")));
    // Built from the .ts file: parts that change in translation go in here, and germanTexts
    // collects all German parts.
    QSet<QString> englishOnly;
    QSet<QString> germanTexts;
    for (const auto& [key, message] : german) {
        const QStringList from = key.second.split('\n');
        const QStringList to = message.translation.split('\n');
        for (qsizetype i = 0; i < from.size(); ++i) {
            // value() gives an empty string if the German text has fewer parts than the English
            // one, where indexing would run past the end.
            germanTexts << to.value(i);
            if (from[i] != to.value(i))
                englishOnly << from[i];
        }
    }
    // A word can be English in one message and the German text of another. Such a word on screen
    // proves nothing, so it is taken out.
    englishOnly -= germanTexts;
    // Many actions have no tool tip or status text, and an empty string must not count as English.
    englishOnly.remove(QString());

    klvr::Settings().write(QStringLiteral("Lang"), QStringLiteral("klvrDEU.qm"));
    const auto app = startApp(QCoreApplication::applicationDirPath());
    QVERIFY(app);
    QCOMPARE(app->languages().currentName(), QStringLiteral("Deutsch"));
    CMainFrame& frame = *app->mainFrame();
    QStringList shown{frame.windowTitle(), frame.statusBar()->currentMessage()};
    for (const QAction* title : frame.menuBar()->actions()) {
        shown << title->text();
        // Reads the items directly under each title. The menus are not opened, and the contents of
        // submenus are not collected.
        for (const QAction* item : title->menu()->actions())
            shown << item->text() << item->toolTip() << item->statusTip();
    }
    for (const QToolBar* bar : frame.findChildren<QToolBar*>()) {
        shown << bar->windowTitle();
        for (const QAction* item : bar->actions())
            shown << item->text() << item->toolTip() << item->statusTip();
    }
    for (const QDockWidget* dock : frame.findChildren<QDockWidget*>())
        shown << dock->windowTitle();
    for (const QLabel* label : frame.findChildren<QLabel*>())
        shown << label->text();
    QStringList english;
    for (const QString& text : shown) {
        // Also compares the part before the first " (", so that "Text (Ctrl+T)" is recognised as
        // "Text" with a shortcut added.
        if (englishOnly.contains(text) || englishOnly.contains(text.section(QStringLiteral(" ("), 0, 0)))
            english << text;
    }
    QVERIFY2(english.isEmpty(), qPrintable("shown in English: " + english.join(" | ")));
    // The search above can only show that English is absent. These three checks show that German
    // is really there, in a menu, the status bar and a message box.
    QCOMPARE(frame.menuBar()->actions().value(0)->text(), QStringLiteral("&Datei"));
    QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("Bereit"));
    app->router()->execute(cmd::WebcamCapture);
    QCOMPARE(m_prompt.messages.back().text, QStringLiteral("Es wurde kein Videogerät gefunden!"));
}

void TestLanguages::germanDialogsCutNoText()
{
    klvr::Settings().write(QStringLiteral("Lang"), QStringLiteral("klvrDEU.qm"));
    // Loaded before the dialogs are created, so that they are built with German texts. No program
    // object is needed for this.
    LanguageModules modules;
    QVERIFY(modules.LoadLanguageModule(QCoreApplication::applicationDirPath()));
    QVERIFY(modules.isInstalled());

    // One fake camera for the capture dialog and its two sub-dialogs; it outlives them.
    klvr::test::FakeCameraSystem cameras;
    cameras.names = {QStringLiteral("Camera")};
    // Each of these objects is handed to the next, so they are declared in the order of their use
    // and destroyed in reverse.
    klvr::DevMan devices(cameras);
    klvr::Capturer capturer(devices, m_prompt);
    const QList<klvr::VideoMode> modes = {klvr::test::videoMode(640, 480), klvr::test::videoMode(1280, 720)};
    using Control = klvr::CameraControl;
    klvr::test::FakeCamera camera(QStringLiteral("Camera"), modes,
                                  {{Control::Kind::Exposure, -2, 2, 0, true, true},
                                   {Control::Kind::WhiteBalance, 2800, 6500, 5000, true, false},
                                   {Control::Kind::Brightness, 0, 1, 0.5}});
    int startChoice = 0;
    // The order matters: the watermark dialog is fetched by its position, 2, at the end of the
    // test.
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.push_back(std::make_unique<CAboutDlg>(m_prompt));
    dialogs.push_back(std::make_unique<COptionsDlg>(startChoice, m_devices));
    dialogs.push_back(std::make_unique<CWatermarkDialog>());
    dialogs.push_back(std::make_unique<CImageSizeDlg>(820));
    dialogs.push_back(std::make_unique<CTextToolDialog>(m_prompt));
    dialogs.push_back(std::make_unique<CSaveDialog>(m_prompt, QStringLiteral("photo"), QSize(820, 615), QSize(1648, 615)));
    dialogs.push_back(std::make_unique<CSaveConfirmDlg>(QStringLiteral("photo.jpg")));
    dialogs.push_back(std::make_unique<CPropertiesDlg>(capturer, m_prompt));
    dialogs.push_back(std::make_unique<CVideoSettingsDlg>(modes, modes.first()));
    dialogs.push_back(std::make_unique<CCameraControlsDlg>(camera));
    for (const auto& dialog : dialogs) {
        dialog->show();
        // Sizes are settled when the dialog is laid out for showing, so measuring earlier would
        // compare with widths that do not count.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QString name = QString::fromLatin1(dialog->metaObject()->className());
        QVERIFY2(dialog->windowTitle() != QStringLiteral("Watermarks"), qPrintable(name));
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            // Hidden labels are passed over, since their size need not be settled and nobody sees
            // their text.
            if (label->text().isEmpty() || !label->isVisible())
                continue;
            const QRect room = label->contentsRect();
            // A wrapping label can be too low for its text, while any other can be too narrow, so
            // the first is checked by height and the second by width.
            const bool fits = label->wordWrap()
                                  ? label->heightForWidth(label->width()) <= label->height()
                                  : label->fontMetrics().horizontalAdvance(label->text()) <= room.width();
            QVERIFY2(fits, qPrintable(name + ": label cut: " + label->text()));
        }
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text().isEmpty() || !button->isVisible())
                continue;
            // For check boxes and radio buttons the hint includes the box beside the text, so it
            // is used as it stands.
            int needed = button->sizeHint().width();
            if (qobject_cast<const QPushButton*>(button)) {
                // A push button's hint may add a comfortable minimum; the caption must fit.
                const QString caption = QString(button->text()).remove(QLatin1Char('&'));
                // Takes the smaller of the two: with a hint of 80, a caption 60 wide and a margin
                // of 4, the button needs 60 + 2 * 4 = 68.
                needed = std::min(needed, button->fontMetrics().horizontalAdvance(caption)
                                              + 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button));
            }
            QVERIFY2(needed <= button->width(), qPrintable(name + ": button cut: " + button->text()));
        }
        // Keeps one dialog on screen at a time. The objects stay alive, as the watermark dialog is
        // used again below.
        dialog->hide();
    }
    // The standard buttons speak German too (Qt's own texts merged into the module).
    auto* watermarks = static_cast<CWatermarkDialog*>(dialogs[2].get());
    QStringList captions;
    // The ampersand is removed so that the comparison does not depend on which letter is the
    // access key.
    for (const QPushButton* button : watermarks->findChildren<QPushButton*>())
        captions << button->text().remove(QLatin1Char('&'));
    QVERIFY2(captions.contains(QStringLiteral("Abbrechen")), qPrintable(captions.join(", ")));
}

// Sets up a full QApplication, which the windows, menus and dialogs of these tests need.
QTEST_MAIN(TestLanguages)
#include "test_languages.moc"

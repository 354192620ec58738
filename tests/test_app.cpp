#include "app/AboutDialog.h"
#include "common/CommandIds.h"
#include "app/CommandRouter.h"
#include "app/DocumentManager.h"
#include "app/KelvaraApp.h"
#include "app/MainFrame.h"
#include "common/Settings.h"
#include "capture/DevMan.h"
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

using klvr::test::ScriptedPrompt;
namespace cmd = klvr::cmd;

namespace {

class FakeDevices : public klvr::DevMan {
public:
    QStringList videoInputNames() const override { return names; }
    QStringList names;
};

// Each popup as "title: item=id item\tShortcut=id - submenu> ...", "-" a separator.
QStringList menuItems(const QMenuBar& bar)
{
    QStringList menus;
    for (const QAction* popup : bar.actions()) {
        QStringList items;
        for (const QAction* act : popup->menu()->actions()) {
            if (act->isSeparator())
                items << "-";
            else if (act->menu())
                items << act->text() + ">";
            else
                items << act->text() + (act->shortcut().isEmpty() ? QString() : "\t" + act->shortcut().toString())
                             + "=" + act->data().toString();
        }
        menus << popup->text() + ": " + items.join(' ');
    }
    return menus;
}

} // namespace

class TestApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startChoices_data();
    void startChoices();
    void fileOnTheCommandLineSkipsTheStartChoice();
    void failingCommandLineFileEndsStartUp();
    void relativePathsOpenAsFullPaths_data();
    void relativePathsOpenAsFullPaths();
    void recentEntryThatFailsLeavesTheList();
    void webcamWithoutDevicesWarns();
    void webcamGrabMakesANewModifiedDocument();
    void aboutBoxVersionAndCodeWords();
    void webPagesOpenTheirAddresses();
    void menusFollowTheOpenDocuments();
    void titleFollowsTheCurrentDocument();
    void documentWindowsKeepARoomySize();
    void droppedFilesOpen();
    void settingsCommandsAreRouted();

private:
    QString photo() const { return m_dir.filePath("photo.png"); }
    QTemporaryDir m_dir;
    QTemporaryDir m_config;
};

void TestApp::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    QVERIFY(klvr::test::writePicture(klvr::test::filled(300, 200, Qt::darkGreen), photo(), "png"));
}

void TestApp::startChoices_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("firstDialog");
    QTest::addColumn<int>("documents");
    QTest::newRow("nothing") << 0 << QString() << 0;
    QTest::newRow("image file") << 1 << QString("Open|JPEG (*.jpg);;All Files (*)") << 1;
    QTest::newRow("workspace") << 2 << QString("Open|Workspace (*.klvr)") << 0;
}

void TestApp::startChoices()
{
    QFETCH(int, choice);
    QFETCH(QString, firstDialog);
    QFETCH(int, documents);
    ScriptedPrompt prompt;
    FakeDevices devices;
    if (choice == 1)
        prompt.fileNames.push_back(photo());
    int shown = 0;
    CKelvaraApp app(prompt, devices, {[&](klvr::UiPrompt&) { ++shown; return choice; }, {}});
    QVERIFY(app.InitInstance({"klvr"}));
    QCOMPARE(shown, 1);
    QCOMPARE(prompt.fileDialogs.value(0), firstDialog);
    QCOMPARE(int(app.documents()->documentCount()), documents);
    QCOMPARE(app.m_nStartChoice, 1);

    // Every later New opens an image file, whatever the start choice was.
    prompt.fileDialogs.clear();
    app.mainFrame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.mainFrame()));
    QTest::keyClick(app.mainFrame(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(prompt.fileDialogs, QStringList({"Open|JPEG (*.jpg);;All Files (*)"}));
    QCOMPARE(int(app.documents()->documentCount()), documents); // cancelled: nothing more
}

void TestApp::fileOnTheCommandLineSkipsTheStartChoice()
{
    ScriptedPrompt prompt;
    FakeDevices devices;
    int shown = 0;
    CKelvaraApp app(prompt, devices, {[&](klvr::UiPrompt&) { ++shown; return 1; }, {}});
    QVERIFY(app.InitInstance({"klvr", photo()}));
    QCOMPARE(shown, 0);
    QVERIFY(prompt.fileDialogs.isEmpty());
    QCOMPARE(app.documents()->activeDocument()->title(), QString("photo.png"));
}

void TestApp::failingCommandLineFileEndsStartUp()
{
    ScriptedPrompt prompt;
    FakeDevices devices;
    CKelvaraApp app(prompt, devices);
    const QString missing = m_dir.filePath("gone.jpg");
    QVERIFY(!app.InitInstance({"klvr", missing}));
    QCOMPARE(prompt.messages.at(0).text, QString("File or directory '%1' doesn't exist!").arg(missing));
}

void TestApp::relativePathsOpenAsFullPaths_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("plain name") << "photo.png";
    QTest::newRow("with dots") << "./sub/../photo.png";
}

void TestApp::relativePathsOpenAsFullPaths()
{
    QFETCH(QString, argument);
    const QString before = QDir::currentPath();
    QVERIFY(QDir().mkpath(m_dir.filePath("sub")));
    QVERIFY(QDir::setCurrent(m_dir.path()));
    ScriptedPrompt prompt;
    FakeDevices devices;
    CKelvaraApp app(prompt, devices);
    const bool started = app.InitInstance({"klvr", argument});
    QDir::setCurrent(before);
    QVERIFY(started);
    const CKelvaraDoc* doc = app.documents()->activeDocument();
    QCOMPARE(doc->name(), photo());
    QCOMPARE(doc->pathName(), photo());
    QCOMPARE(klvr::Settings().recentFiles().value(0), photo());
}

void TestApp::recentEntryThatFailsLeavesTheList()
{
    const QString gone = m_dir.filePath("gone.png");
    klvr::Settings().addRecentFile(photo());
    klvr::Settings().addRecentFile(gone);
    ScriptedPrompt prompt;
    FakeDevices devices;
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr"}));
    QMenu* file = app.mainFrame()->menuBar()->actions().value(0)->menu();
    auto clickEntry = [file](const QString& path) {
        file->popup(QPoint(0, 0));
        for (QAction* act : file->actions()) {
            if (act->text().endsWith(QDir::toNativeSeparators(path))) {
                QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(act).center());
                return true;
            }
        }
        file->hide();
        return false;
    };

    QVERIFY(clickEntry(gone));
    QCOMPARE(prompt.messages.at(0).text, QString("File or directory '%1' doesn't exist!").arg(gone));
    QVERIFY(!klvr::Settings().recentFiles().contains(gone));
    QVERIFY(!clickEntry(gone));
    QVERIFY(clickEntry(photo()));
    QCOMPARE(int(app.documents()->documentCount()), 1);
    QCOMPARE(klvr::Settings().recentFiles().value(0), photo());
}

void TestApp::webcamWithoutDevicesWarns()
{
    ScriptedPrompt prompt;
    FakeDevices devices;
    int captures = 0;
    CKelvaraApp app(prompt, devices,
                    {[](klvr::UiPrompt&) { return 3; },
                     [&](klvr::UiPrompt&, const QStringList&) { ++captures; return QByteArray(); }});
    QVERIFY(app.InitInstance({"klvr"}));
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].text, QString("Unable to find any video device!"));
    QVERIFY(prompt.messages[0].icon == klvr::Prompt::Icon::Warning);
    QCOMPARE(captures, 0);
}

void TestApp::webcamGrabMakesANewModifiedDocument()
{
    ScriptedPrompt prompt;
    FakeDevices devices;
    devices.names = {"Test camera"};
    QStringList offered;
    CKelvaraApp app(prompt, devices,
                    {{}, [&](klvr::UiPrompt&, const QStringList& names) {
                         offered = names;
                         return klvr::dibFromImage(klvr::test::filled(64, 48, Qt::yellow));
                     }});
    QVERIFY(app.InitInstance({"klvr"}));
    app.router()->execute(cmd::WebcamCapture);
    QCOMPARE(offered, devices.names);
    CKelvaraDoc* doc = app.documents()->activeDocument();
    QVERIFY(doc);
    QCOMPARE(doc->name(), QString("CapturedPicture1.jpg"));
    QVERIFY(doc->IsModified());
    app.router()->execute(cmd::WebcamCapture);
    QCOMPARE(app.documents()->activeDocument()->name(), QString("CapturedPicture2.jpg"));
}

void TestApp::aboutBoxVersionAndCodeWords()
{
    ScriptedPrompt prompt;
    FakeDevices devices;
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr"}));
    QString version;
    prompt.onExec = [&](QDialog& dialog) {
        auto* about = qobject_cast<CAboutDlg*>(&dialog);
        if (!about)
            return int(QDialog::Rejected);
        version = about->versionText();
        QTest::keyClicks(about, "kel", Qt::ControlModifier);
        QTest::keyClick(about, Qt::Key_X); // a plain key empties what was collected
        QTest::keyClicks(about, "vark", Qt::ControlModifier);
        const std::size_t before = prompt.messages.size();
        QTest::keyClicks(about, "kelvar", Qt::ControlModifier);
        return int(prompt.messages.size() == before + 1 ? QDialog::Accepted : QDialog::Rejected);
    };
    app.router()->execute(cmd::About);
    QCOMPARE(version, QString("Version 1.0"));
    QCOMPARE(int(prompt.messages.size()), 1);
    QVERIFY(prompt.messages[0].icon == klvr::Prompt::Icon::Information);
}

void TestApp::webPagesOpenTheirAddresses()
{
    ScriptedPrompt prompt;
    FakeDevices devices;
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr"}));
    for (int id : {cmd::Community, cmd::Documentation, cmd::Suggestions})
        QVERIFY(app.router()->execute(id));
    QCOMPARE(prompt.urls.size(), 3);
    for (const QString& url : prompt.urls)
        QVERIFY2(QUrl(url).host().endsWith("example.org"), qPrintable(url));
    QCOMPARE(prompt.urls[1], klvr::loadString(klvr::str::DocumentationUrl));
    QVERIFY(prompt.urls[2].endsWith("/en/klvr/suggestions"));
}

void TestApp::menusFollowTheOpenDocuments()
{
    ScriptedPrompt prompt;
    FakeDevices devices;
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr"}));
    QMenuBar& bar = *app.mainFrame()->menuBar();
    const QStringList view = {"&View: &File Bar=59392 &Tools Bar=32789 &Zoom Bar=32791 Si&ze Bar=32792 "
                              "Custom &Size Bar=32814 &Color Bar=32797 P&review Bar=32790 &Status Bar=59393 "
                              "Ca&pture Bar=32824",
                              "&Settings: &Watermarks=32816 - &Language>",
                              "&Performance: Max image size=32835"};
    const QString community = "&Community: Kelvara &community site=32833";
    const QStringList noDocument = QStringList{"&File: &New\tCtrl+N=57600 &Open image folder\tCtrl+O=57601 - "
                                               "Open workspace=32821 - P&rint Setup...=57606 - Recent File=57616 - "
                                               "&Close=57602 E&xit=57665"}
                                   + view
                                   + QStringList{community, "&Help: &About Kelvara...=57664 &Documentation=32837 "
                                                            "&Make suggestions=32838"};
    QCOMPARE(menuItems(bar), noDocument);
    QVERIFY(!app.router()->state(cmd::UndoRedo).enabled);
    const int popups = int(bar.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size());

    QVERIFY(app.OpenDocumentFile(photo()));
    QCOMPARE(menuItems(bar),
             QStringList({"&File: &New\tCtrl+N=57600 &Open image folder\tCtrl+O=57601 &Close=57602 "
                          "&Save image\tCtrl+S=57603 Save image &as...=57604 - Open workspace=32821 "
                          "Save selected workspace=32822 - &Print...\tCtrl+P=57607 Print Pre&view=57609 "
                          "P&rint Setup...=57606 - Recent File=57616 - E&xit=57665",
                          "&Edit: &Undo/Redo\tCtrl+Z=57643 Reset=32804"})
                 + view
                 + QStringList({"&Window: &New Window=57648 &Cascade=57650 &Tile=57651 &Arrange Icons=57649",
                                community,
                                "&Help: &About Kelvara Software - KLVR...=57664 &Documentation=32837 "
                                "&Make suggestions=32838"}));
    QVERIFY(app.router()->state(cmd::UndoRedo).enabled);

    app.router()->execute(cmd::Close);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(int(app.documents()->documentCount()), 0);
    QCOMPARE(menuItems(bar), noDocument);
    // The popups of the menus replaced are gone, not merely unplugged.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(int(bar.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size()), popups);
}

void TestApp::titleFollowsTheCurrentDocument()
{
    ScriptedPrompt prompt;
    FakeDevices devices;
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr"}));
    QMainWindow& frame = *app.mainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(frame.windowTitle(), QString("Kelvara Software - KLVR"));

    // The first window fills the area: its title shows in brackets.
    QVERIFY(app.OpenDocumentFile(photo()));
    QCOMPARE(frame.windowTitle(), QString("Kelvara Software - KLVR - [photo.png]"));
    app.router()->execute(cmd::Cascade);
    QCOMPARE(frame.windowTitle(), QString("Kelvara Software - KLVR - photo.png"));

    const QString other = m_dir.filePath("other.png");
    QVERIFY(klvr::test::writePicture(klvr::test::filled(40, 30, Qt::red), other, "png"));
    QVERIFY(app.OpenDocumentFile(other));
    QCOMPARE(frame.windowTitle(), QString("Kelvara Software - KLVR - other.png"));

    // Clicking the first window's title bar makes it current again.
    QMdiSubWindow* first = app.mainFrame()->mdiArea()->subWindowList().first();
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() / 2, 6));
    QCOMPARE(frame.windowTitle(), QString("Kelvara Software - KLVR - photo.png"));

    app.router()->execute(cmd::Close);
    app.router()->execute(cmd::Close);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(int(app.documents()->documentCount()), 0);
    QCOMPARE(frame.windowTitle(), QString("Kelvara Software - KLVR"));
}

void TestApp::documentWindowsKeepARoomySize()
{
    ScriptedPrompt prompt;
    FakeDevices devices;
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr"}));
    QVERIFY(QTest::qWaitForWindowExposed(app.mainFrame()));
    QMdiArea& area = *app.mainFrame()->mdiArea();
    auto roomy = [&area](const QMdiSubWindow* window) {
        return window->width() >= area.viewport()->width() / 2 && window->height() >= area.viewport()->height() / 2;
    };
    QVERIFY(app.OpenDocumentFile(photo()));
    app.router()->execute(cmd::Cascade);
    QVERIFY(!area.subWindowList().first()->isMaximized());
    QVERIFY(roomy(area.subWindowList().first()));
    // A window opened beside a restored one is not squeezed to its title bar either.
    QVERIFY(app.OpenDocumentFile(photo()));
    QVERIFY(roomy(area.subWindowList().last()));
}

void TestApp::droppedFilesOpen()
{
    ScriptedPrompt prompt;
    FakeDevices devices;
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr"}));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(photo())});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app.mainFrame(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app.mainFrame(), &drop);
    QCOMPARE(int(app.documents()->documentCount()), 1);
}

void TestApp::settingsCommandsAreRouted()
{
    ScriptedPrompt prompt;
    FakeDevices devices;
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr"}));
    QStringList dialogs;
    prompt.onExec = [&](QDialog& dialog) {
        dialogs << dialog.metaObject()->className();
        return int(QDialog::Rejected);
    };
    QVERIFY(app.router()->execute(cmd::Watermarks));
    QVERIFY(app.router()->execute(cmd::MaxImageSize));
    QCOMPARE(dialogs, QStringList({"CWatermarkDialog", "CImageSizeDlg"}));
}

QTEST_MAIN(TestApp)
#include "test_app.moc"

// Workspaces in the running program: saved from the File menu with the frame's layout, and
// opened from the command line, the start choice, "Open workspace" and the recent files.
#include "common/CommandIds.h"
#include "app/CommandRouter.h"
#include "app/DocumentManager.h"
#include "app/KelvaraApp.h"
#include "app/MainFrame.h"
#include "app/OptionsDialog.h"
#include "common/Settings.h"
#include "document/KelvaraDoc.h"
#include "support/DocAccess.h"
#include "support/Fixtures.h"
#include "support/NoDevices.h"
#include "support/ScriptedPrompt.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using klvr::test::NoDevices;
using klvr::test::ScriptedPrompt;
using Bar = klvr::FrameStateBlock::Bar;
namespace cmd = klvr::cmd;

namespace {

// Clicks the File menu item whose text (without its mnemonic) ends with `text`.
bool clickFileMenu(CKelvaraApp& app, const QString& text)
{
    // The File menu is taken by position, as the first entry of the menu bar.
    QMenu* file = app.mainFrame()->menuBar()->actions().value(0)->menu();
    // popup() returns at once, where exec() would block until the menu closes. The menu has to be
    // showing before its items can be hit by a click at their geometry.
    file->popup(QPoint(0, 0));
    for (QAction* act : file->actions()) {
        // text() returns a copy, so removing the ampersands leaves the menu itself alone. Matching
        // only the end lets an item carry a prefix; the first match wins.
        if (act->text().remove(QLatin1Char('&')).endsWith(text)) {
            // The click is delivered before mouseClick returns, so callers queue the answer to a
            // dialog beforehand. The result true says that an item was clicked, not that its
            // command succeeded.
            QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(act).center());
            return true;
        }
    }
    // Without a match the popup would stay open and keep taking the input of later clicks.
    file->hide();
    return false;
}

// What a workspace carries of the frame, as one comparable list.
QStringList frameLayout(CMainFrame& frame)
{
    QStringList values = {QString::number(frame.tool()), QString::number(frame.color(), 16), frame.wmTopLeft(),
                          frame.wmTopRight(), frame.wmBottomCenter()};
    // isHidden() tells whether the bar itself was hidden; isVisible() would also be false for a
    // shown bar in a frame that is not on screen.
    for (Bar bar : {Bar::PreviewBar, Bar::ToolsBar, Bar::FileBar})
        values << QString::number(!frame.bar(bar)->isHidden());
    auto* preview = qobject_cast<QDockWidget*>(frame.bar(Bar::PreviewBar));
    values << QString::number(preview && preview->isFloating());
    return values;
}

} // namespace

// Qt Test runs the slots in the order declared, and they build on each other:
// saveFromTheMenuAndOpenAgain writes job.klvr and fills m_savedLayout, which later slots read. A
// later slot run alone does not find the file.
class TestWorkspaceApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void saveFromTheMenuAndOpenAgain();
    void commandLineOpensAWorkspace();
    void startChoiceUploadsAWorkspace();
    void recentEntryOpensAWorkspace();
    void brokenWorkspaceChangesNothing();

private:
    QString photo() const { return m_dir.filePath("photo.png"); }
    QString job() const { return m_dir.filePath("job.klvr"); }
    QTemporaryDir m_dir;
    // Shared by all slots, so settings kept here outlast each slot's application object.
    QTemporaryDir m_config;
    QStringList m_savedLayout;
};

void TestWorkspaceApp::initTestCase()
{
    // Set before any slot creates an application or Settings, so that a configuration directory
    // looked up through this variable is the temporary one.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    QImage picture = klvr::test::filled(300, 200, Qt::darkGreen);
    // One odd pixel in the last column and row makes a cropped or mirrored picture differ from the
    // right one.
    picture.setPixel(299, 199, qRgb(250, 10, 20));
    QVERIFY(klvr::test::writePicture(picture, photo(), "png"));
}

void TestWorkspaceApp::saveFromTheMenuAndOpenAgain()
{
    // Declared before the application, so that both are destroyed after it.
    ScriptedPrompt prompt;
    NoDevices devices;
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr", photo()}));
    CMainFrame& frame = *app.mainFrame();
    CKelvaraDoc* doc = app.documents()->activeDocument();
    QVERIFY(doc);
    doc->TakeUndoSnapshot();
    // This pixel exists in the edited picture only, so the later comparisons notice if edited and
    // original are swapped or one is saved twice. The change bypasses the document's commands,
    // hence the modified flag set by hand.
    klvr::test::editedOf(*doc).setPixel(10, 10, qRgb(1, 2, 3));
    doc->SetModifiedFlag(true);

    // A layout to keep: Preview shown (floating), Tools hidden, Grow, a colour, own texts.
    QVERIFY(app.router()->execute(cmd::TogglePreviewBar));
    QVERIFY(app.router()->execute(cmd::ToggleToolsBar));
    QVERIFY(app.router()->execute(klvr::tool::Grow));
    frame.setColor(0xFF204060);
    frame.setWatermarks(QStringLiteral("vorher"), QStringLiteral("nachher"), QStringLiteral("Studio"));
    m_savedLayout = frameLayout(frame);

    prompt.saveNames.push_back(job());
    QVERIFY(clickFileMenu(app, QStringLiteral("Save selected workspace")));
    QCOMPARE(prompt.saveDialogs, QStringList({"Save As|Workspace (*.klvr)|klvr"}));
    QVERIFY(prompt.messages.empty());
    QVERIFY(QFile::exists(job()));
    // Saving a workspace is not saving the picture: the document stays modified and keeps its
    // title.
    QVERIFY(doc->IsModified());
    QCOMPARE(doc->title(), QStringLiteral("photo.png"));

    // Everything changes, then the workspace brings it back.
    QVERIFY(app.router()->execute(cmd::TogglePreviewBar));
    QVERIFY(app.router()->execute(cmd::ToggleToolsBar));
    QVERIFY(app.router()->execute(klvr::tool::Drag));
    frame.setColor(0xFF000000);
    frame.setWatermarks(QStringLiteral("BEFORE"), QStringLiteral("AFTER"), QString());
    // Guards the comparison after opening, which would prove nothing if the layout had never
    // changed.
    QVERIFY(frameLayout(frame) != m_savedLayout);

    prompt.fileNames.push_back(job());
    QVERIFY(clickFileMenu(app, QStringLiteral("Open workspace")));
    QCOMPARE(prompt.fileDialogs.last(), QStringLiteral("Open|Workspace (*.klvr)"));
    QVERIFY(prompt.messages.empty());
    QCOMPARE(int(app.documents()->documentCount()), 2);
    CKelvaraDoc* opened = app.documents()->activeDocument();
    QVERIFY(opened != doc);
    QCOMPARE(frameLayout(frame), m_savedLayout);
    // Dereferenced, so that the pictures' contents are compared and not their pointers.
    QCOMPARE(*opened->edited(), *doc->edited());
    QCOMPARE(*opened->original(), *doc->original());
    // The name still points to the photo, while the title comes from the workspace file.
    QCOMPARE(opened->name(), photo());
    QCOMPARE(opened->title(), QStringLiteral("job.klvr"));
    QVERIFY(!opened->IsModified());
    // For this 300 x 200 picture the maximum equals the longer side, and the size is 45 percent of
    // it: 300 * 0.45 = 135.
    QCOMPARE(frame.brushSizeMax(), 300);
    QCOMPARE(frame.brushSize(), 135);
    // Both names are in the recent files, the workspace first.
    QCOMPARE(klvr::Settings().recentFiles().mid(0, 2), QStringList({job(), photo()}));
    QVERIFY(frame.windowTitle().contains(QStringLiteral("job.klvr")));
}

void TestWorkspaceApp::commandLineOpensAWorkspace()
{
    QVERIFY(QFile::exists(job()));
    ScriptedPrompt prompt;
    NoDevices devices;
    int asked = 0;
    // The first hook stands in for the start choice and counts its calls; a file on the command
    // line must leave the count at 0.
    CKelvaraApp app(prompt, devices, {[&](klvr::UiPrompt&) { ++asked; return 0; }, {}, {}, {}});
    QVERIFY(app.InitInstance({"klvr", job()}));
    QCOMPARE(asked, 0);
    QCOMPARE(int(app.documents()->documentCount()), 1);
    QCOMPARE(app.documents()->activeDocument()->title(), QStringLiteral("job.klvr"));
    QCOMPARE(frameLayout(*app.mainFrame()), m_savedLayout);
}

void TestWorkspaceApp::startChoiceUploadsAWorkspace()
{
    ScriptedPrompt prompt;
    NoDevices devices;
    // The real start-choice dialog, answered with clicks: "Upload a workspace", then OK.
    prompt.onShown = [](QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("radio1029")), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    };
    // Queued before InitInstance, because the start choice and the file dialog it leads to both
    // run inside that call.
    prompt.fileNames.push_back(job());
    CKelvaraApp app(prompt, devices, {[&devices](klvr::UiPrompt& p) { return klvr::runStartChoice(p, devices); }, {}, {}, {}});
    QVERIFY(app.InitInstance({"klvr"}));
    QCOMPARE(prompt.fileDialogs, QStringList({"Open|Workspace (*.klvr)"}));
    QCOMPARE(int(app.documents()->documentCount()), 1);
    QCOMPARE(app.documents()->activeDocument()->pathName(), job());
}

void TestWorkspaceApp::recentEntryOpensAWorkspace()
{
    // Added before the application exists, and explicitly, so that the entry does not hinge on
    // what earlier slots left in the settings.
    klvr::Settings().addRecentFile(job());
    ScriptedPrompt prompt;
    NoDevices devices;
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr"}));
    QVERIFY(clickFileMenu(app, QDir::toNativeSeparators(job())));
    QVERIFY(prompt.messages.empty());
    QCOMPARE(int(app.documents()->documentCount()), 1);
    QCOMPARE(app.documents()->activeDocument()->title(), QStringLiteral("job.klvr"));
    QCOMPARE(klvr::Settings().recentFiles().value(0), job());
}

void TestWorkspaceApp::brokenWorkspaceChangesNothing()
{
    QFile whole(job());
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QString broken = m_dir.filePath("broken.klvr");
    // Cut inside the frame state: everything before it is sound.
    QVERIFY(klvr::test::writeBytes(broken, whole.readAll().chopped(100)));

    ScriptedPrompt prompt;
    NoDevices devices;
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr", photo()}));
    CMainFrame& frame = *app.mainFrame();
    const QStringList layout = frameLayout(frame);
    const int brush = frame.brushSize();
    // Read after the photo was opened, since opening it updates the list too; only a change made
    // by the broken file can then show.
    const QStringList recent = klvr::Settings().recentFiles();

    prompt.fileNames.push_back(broken);
    QVERIFY(clickFileMenu(app, QStringLiteral("Open workspace")));
    // A failed QCOMPARE leaves the slot, so messages[0] is read only when there is exactly one
    // message.
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].text,
             QStringLiteral("Unable to open the workspace '%1':\nthe file ends inside the frame state").arg(broken));
    QCOMPARE(int(app.documents()->documentCount()), 1);
    QCOMPARE(frameLayout(frame), layout);
    QCOMPARE(frame.brushSize(), brush);
    QCOMPARE(klvr::Settings().recentFiles(), recent);
}

QTEST_MAIN(TestWorkspaceApp)
#include "test_workspace_app.moc"

/*
 * Runs the application as its users meet it: from start-up and the command line through menus,
 * dialogs and windows to printing and exit. Most tests build a CKelvaraApp in this process,
 * directly or through AppRig, with a scripted prompt that records messages and drives dialogs; the
 * others start the real program with QProcess and judge its exit code, output and files. The tests
 * share one folder of pictures and one settings folder, both prepared by initTestCase, so files
 * and settings left by one test are still there for the next. Working folder, language and
 * settings path belong to the whole process, which is why the order of changing, restoring and
 * checking them matters.
 */
#include "app/AboutDialog.h"
#include "app/CommandLine.h"
#include "common/CommandIds.h"
#include "app/CommandRouter.h"
#include "app/DocumentManager.h"
#include "app/KelvaraApp.h"
#include "app/MainFrame.h"
#include "common/Settings.h"
#include "capture/DevMan.h"
#include "view/KelvaraView.h"
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "support/Fixtures.h"
#include "support/PdfPage.h"
#include "support/PrintedPage.h"
#include "support/AppRig.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QTreeView>
#include <QScreen>
#include <QPushButton>
#include <QTextLayout>
#include <QScopeGuard>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <optional>

using klvr::test::AppRig;
#include <sys/stat.h>
#include <unistd.h>

using klvr::test::ScriptedPrompt;
namespace cmd = klvr::cmd;

namespace {

// Answers the question for cameras from a list the test fills in. `names` starts empty, which
// plays a computer without a camera; most tests here need no more than that.
class FakeDevices : public klvr::DevMan {
public:
    QStringList videoInputNames() const override { return names; }
    QStringList names;
};

// Each popup as "title: item=id item\tShortcut=id - submenu> ...", "-" a separator.
QStringList menuItems(const QMenuBar& bar)
{
    // Flattens the bar into one string per popup so that a whole menu can be compared in a single
    // QCOMPARE, and a failure shows which text, shortcut or id changed.
    QStringList menus;
    // Each entry of the bar must own a menu, since its items are read without a check.
    for (const QAction* popup : bar.actions()) {
        QStringList items;
        for (const QAction* act : popup->menu()->actions()) {
            // The order of the cases matters: separators are sorted out first, and a submenu is
            // shown by its title alone, with neither shortcut nor id. An item "&New" with Ctrl+N
            // and data 57600 becomes "&New\tCtrl+N=57600"; one without a shortcut, such as
            // "&Close", becomes "&Close=57602".
            if (act->isSeparator())
                items << "-";
            else if (act->menu())
                items << act->text() + ">";
            else
                items << act->text() + (act->shortcut().isEmpty() ? QString() : "\t" + act->shortcut().toString())
                             + "=" + act->data().toString();
        }
        // Gives for instance "&Settings: &Watermarks=32816 - &Language>": a colon after the title,
        // then the items joined by single spaces.
        menus << popup->text() + ": " + items.join(' ');
    }
    return menus;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, with initTestCase ahead of the
// tests. A slot whose name ends in _data fills the table for the test of the same name, which then
// runs once per row; the two are paired by name alone, so they must be renamed together.
class TestApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startChoices_data();
    void startChoices();
    void newDialogFilterListsEveryFormat();
    void newDialogOpensAnyCase_data();
    void newDialogOpensAnyCase();
    void fileDialogsShowNamesAndTypes();
    void fileOnTheCommandLineSkipsTheStartChoice();
    void failingCommandLineFileEndsStartUp();
    void relativePathsOpenAsFullPaths_data();
    void relativePathsOpenAsFullPaths();
    void recentEntryThatFailsLeavesTheList();
    void webcamWithoutDevicesWarns();
    void webcamGrabMakesANewModifiedDocument();
    void aboutBoxVersionAndCodeWords();
    void webPagesOpenTheirAddresses();
    void documentationOpensTheManualOfTheLanguage_data();
    void documentationOpensTheManualOfTheLanguage();
    void documentationOpensTheBuildFoldersManual();
    void helpLinksWithoutALauncherTellTheUser();
    void manualShotsShowTheManualsLanguage();
    void fileNewStartsWhereTheUserChoseLast();
    void exitBringsEachAskingJobToTheFront();
    void closeQuestionKeepsThePathOnOneLine();
    void menusFollowTheOpenDocuments();
    void titleFollowsTheCurrentDocument();
    void documentWindowsKeepARoomySize();
    void droppedFilesOpen();
    void settingsCommandsAreRouted();
    void closeEndsTheWholeDocument();
    void windowMenuListsTheWindows();
    void openingAnOpenFileActivatesIt();
    void commandLineIsParsed_data();
    void commandLineIsParsed();
    void helpVersionAndBadOptions_data();
    void helpVersionAndBadOptions();
    void languagesAreListedWithoutAWindow();
    void pathAfterDoubleDashOpens();
    void pictureBombOnTheCommandLineEndsStartUp();
    void printOptionPrintsWithoutADialog();
    void printOptionWithABadFileFails_data();
    void printOptionWithABadFileFails();
    void printOptionKeepsNoRecentFile();
    void directPrintCommandUsesTheKeptPrinter();
    void pipeOrDeviceOnTheCommandLineEndsStartUp_data();
    void pipeOrDeviceOnTheCommandLineEndsStartUp();
    void unwritableSettingsWarnOnce();

private:
    // Gives the path only; initTestCase writes the file. Tests copy it or open it but must not
    // change it, because later ones rely on its size and colour.
    QString photo() const { return m_dir.filePath("photo.png"); }
    // Shared by all tests and deleted with the test object. Several tests add files of their own
    // (third.png, other.png, -dash.png, bomb.png, pipe.jpg), so a new test should pick a name that
    // is not taken, and must not create gone.jpg or gone.png, which have to stay missing.
    QTemporaryDir m_dir;
    // Home of the settings file during the run, so that the settings of the person running the
    // tests are neither read nor changed.
    QTemporaryDir m_config;
};

void TestApp::initTestCase()
{
    // Has to come before the first use of the settings, because Qt works out the user's settings
    // folder from this variable. Programs started with the inherited environment get it too, which
    // is how languagesAreListedWithoutAWindow hands its language to the child process.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    // The print tests look for this picture on the page by its size, 300 x 200, and by its colour:
    // Qt::darkGreen is (0, 128, 0), inside the range of green they accept. Change either here and
    // those tests must change with it.
    QVERIFY(klvr::test::writePicture(klvr::test::filled(300, 200, Qt::darkGreen), photo(), "png"));
    QVERIFY(klvr::test::writePicture(klvr::test::filled(120, 90, Qt::darkBlue), m_dir.filePath("second.png"), "png"));
}

// `documents` is the number open after start-up. The workspace row expects 0 because startChoices
// queues a file name for choice 1 only, so the workspace dialog is shown and ends without a file.
void TestApp::startChoices_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("firstDialog");
    QTest::addColumn<int>("documents");
    // No dialog is expected here. The test reads the first recorded dialog with value(0), which
    // gives an empty string for an empty list and so matches this QString().
    QTest::newRow("nothing") << 0 << QString() << 0;
    QTest::newRow("image file") << 1 << "Open|" + CKelvaraApp::openFilter() << 1;
    QTest::newRow("workspace") << 2 << QString("Open|Workspace (*.klvr)") << 0;
}

// Runs start-up with a scripted answer to the start choice and checks which file dialog follows,
// then presses Ctrl+N to see that the answer does not influence later commands.
void TestApp::startChoices()
{
    QFETCH(int, choice);
    QFETCH(QString, firstDialog);
    QFETCH(int, documents);
    AppRig rig;
    if (choice == 1)
        rig.prompt.fileNames.push_back(photo());
    int shown = 0;
    // The hooks are filled by position: the first one answers the start choice, the second one
    // (see the webcam tests) takes the picture. `shown` counts the calls, so the test also notices
    // a choice that is asked twice or not at all.
    const CKelvaraApp::Hooks hooks{[&](klvr::UiPrompt&) { ++shown; return choice; }, {}, {}, {}};
    QVERIFY(rig.start({}, hooks));
    QCOMPARE(shown, 1);
    QCOMPARE(rig.prompt.fileDialogs.value(0), firstDialog);
    QCOMPARE(int(rig.app().documents()->documentCount()), documents);
    // Holds for each row, so the value afterwards is 1 even when the user chose 0 or 2.
    QCOMPARE(rig.app().m_nStartChoice, 1);

    // Every later New opens an image file, whatever the start choice was.
    rig.prompt.fileDialogs.clear();
    // A shortcut fires only in the active window, so the key press has to wait until the window
    // system has really activated the frame.
    rig.app().mainFrame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.app().mainFrame()));
    QTest::keyClick(rig.app().mainFrame(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(rig.prompt.fileDialogs, QStringList({"Open|" + CKelvaraApp::openFilter()}));
    QCOMPARE(int(rig.app().documents()->documentCount()), documents); // cancelled: nothing more
}

void TestApp::newDialogFilterListsEveryFormat()
{
    // Qt separates the filters of a file dialog with ";;". Two parts are expected: the combined
    // filter and the one for all files.
    const QStringList filters = CKelvaraApp::openFilter().split(";;");
    QCOMPARE(filters.size(), 2);
    QVERIFY(filters[0].startsWith("Pictures and workspaces ("));
    // The suffix must be followed by a space or the closing bracket. Without that, "*.tif" would
    // be found inside "*.tiff" and "*.jp" inside "*.jpg", and a missing entry would go unnoticed.
    for (const char* suffix : {"jpg", "jpeg", "png", "bmp", "tif", "tiff", "gif", "klvr"})
        QVERIFY2(filters[0].contains(QStringLiteral("*.%1 ").arg(suffix)) || filters[0].contains(QStringLiteral("*.%1)").arg(suffix)),
                 suffix);
    // Every format a decoder reads is there.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        QVERIFY2(filters[0].contains("*." + QString::fromLatin1(format).toLower()), format.constData());
    QCOMPARE(filters[1], QStringLiteral("All Files (*)"));
}

// Name and format are separate columns because the picture is written in the given format whatever
// its name looks like; "Upper.PNG" holds ordinary PNG data, and only the spelling of the suffix is
// on trial.
void TestApp::newDialogOpensAnyCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("upper-case .PNG") << "Upper.PNG" << QByteArray("png");
    QTest::newRow(".jpeg") << "long-name.jpeg" << QByteArray("jpeg");
    QTest::newRow(".Tif") << "mixed.Tif" << QByteArray("tiff");
    QTest::newRow(".bmp") << "plain.bmp" << QByteArray("bmp");
}

void TestApp::newDialogOpensAnyCase()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QTemporaryDir folder;
    const QString picture = folder.filePath(name);
    QVERIFY(klvr::test::writePicture(klvr::test::filled(64, 48, Qt::darkGreen), picture, format.constData()));
    QVERIFY(klvr::test::writeBytes(folder.filePath("notes.txt"), "not a picture"));
    ScriptedPrompt prompt;
    // With this set the prompt opens the actual QFileDialog, and onShown plays the user while it
    // is open.
    prompt.realFileDialogs = true;
    FakeDevices devices;
    QStringList listed;
    QString filterShown;
    // The real dialog, on its first filter: the picture is listed, the text file is not; the
    // user picks it and opens it.
    prompt.onShown = [&](QDialog& dialog) {
        // A QVERIFY inside this lambda leaves the lambda only, not the test. The results are
        // therefore kept in variables outside and checked once InitInstance has returned.
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        QVERIFY(files);
        files->setDirectory(folder.path());
        filterShown = files->selectedNameFilter();
        // "treeView" here and "fileNameEdit" below are the object names inside Qt's own file
        // dialog. A native dialog of the desktop has no such children, so the test depends on the
        // Qt one.
        auto* list = dialog.findChild<QTreeView*>("treeView");
        QVERIFY(list);
        // Reads column 0 of the rows under the view's root index, that is the names in the folder
        // on show after the dialog has applied its filter.
        const auto names = [list] {
            QStringList shown;
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                shown << list->model()->index(row, 0, root).data().toString();
            return shown;
        };
        // The file system model reads the folder in the background, so the list may still be empty
        // right after setDirectory. The names for the later check are taken only after the picture
        // has turned up; otherwise "notes.txt is not listed" could pass on an empty list.
        QTRY_VERIFY(names().contains(name));
        listed = names();
        auto* fileName = dialog.findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(fileName);
        // Typing the bare name works because the dialog already stands in `folder`; Return then
        // accepts it as a click on Open would.
        QTest::keyClicks(fileName, name);
        QTest::keyClick(fileName, Qt::Key_Return);
    };
    // Start choice 1 brings up the file dialog during InitInstance, so all of onShown has run by
    // the time that call returns.
    CKelvaraApp app(prompt, devices, {[](klvr::UiPrompt&) { return 1; }, {}, {}, {}});
    QVERIFY(app.InitInstance({"klvr"}));
    QCOMPARE(filterShown, CKelvaraApp::openFilter().split(";;").first());
    QVERIFY(!listed.contains("notes.txt"));
    QCOMPARE(int(app.documents()->documentCount()), 1);
    QCOMPARE(app.documents()->activeDocument()->pathName(), picture);
    QVERIFY(prompt.messages.empty());
}

// Opens the three kinds of file dialog for real (open, choose a folder, save) and measures each
// one while it is shown. The folder holds a long-named picture, workspace and subfolder, so that
// each kind has at least one row to show.
void TestApp::fileDialogsShowNamesAndTypes()
{
    QTemporaryDir folder;
    const QString name = QStringLiteral("a rather long photo name of a patient, taken 2024-05-24.jpeg");
    QVERIFY(klvr::test::writePicture(klvr::test::filled(16, 16, Qt::red), folder.filePath(name), "jpeg"));
    QVERIFY(klvr::test::writeBytes(folder.filePath("the workspace of a patient, 2024-05-24.klvr"), "KLVR"));
    QVERIFY(QDir(folder.path()).mkdir("the sets of a patient, 2024-05-24"));
    QMainWindow owner;
    owner.resize(1200, 900);
    owner.show();
    ScriptedPrompt prompt;
    prompt.setParentWidget(&owner);
    prompt.realFileDialogs = true;
    int checked = 0;
    prompt.onShown = [&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        QVERIFY(files);
        files->setDirectory(folder.path());
        // The room it asks for, as far as the screen has it.
        const QSize wanted = klvr::UiPrompt::kFileDialogSize.boundedTo(owner.screen()->availableGeometry().size() * 9 / 10);
        // The size asked for is capped at nine tenths of the usable screen: on a screen with 1000
        // x 800 free, no dialog may be larger than 900 x 720. Comparing with the capped size keeps
        // the test valid on small screens.
        QVERIFY2(dialog.size() == wanted, qPrintable(QStringLiteral("%1x%2").arg(dialog.width()).arg(dialog.height())));
        auto* list = dialog.findChild<QTreeView*>("treeView");
        QVERIFY(list && list->isVisible());
        // A picture, a workspace or a folder, as the dialog's filter lets through.
        QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) >= 1);
        // Column 2 of the file system model is the type, after name and size. Its text may arrive
        // later than the row itself, hence the second wait.
        const QModelIndex first = list->model()->index(0, 2, list->rootIndex());
        QTRY_VERIFY(!first.data().toString().isEmpty());
        // Lets pending layout and resize events take effect before the columns are measured.
        QApplication::processEvents();
        // The type column holds its texts whole; the name column shows most of a long name.
        const QFontMetrics metrics(list->font());
        // Compares the column's width with the width of each type text in the view's own font; a
        // narrower column would cut the text off.
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
            const QString type = list->model()->index(row, 2, list->rootIndex()).data().toString();
            QVERIFY2(list->columnWidth(2) >= metrics.horizontalAdvance(type), qPrintable(type));
        }
        // Name, size, type and date together must fit the visible width, so no sideways scrolling
        // is needed. One pixel is allowed for rounding.
        QVERIFY(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2) + list->columnWidth(3)
                <= list->viewport()->width() + 1);
        // At least a third of the dialog's width goes to the name: 300 pixels in a dialog 900
        // wide.
        QVERIFY2(list->columnWidth(0) >= wanted.width() / 3, qPrintable(QString::number(list->columnWidth(0))));
        ++checked;
        dialog.reject();
    };
    // Each dialog is rejected in onShown, so each call has to report a cancelled dialog by an
    // empty result.
    QVERIFY(prompt.openFileName("Open", CKelvaraApp::openFilter()).isEmpty());
    QVERIFY(prompt.existingFolder("Select folder").isEmpty());
    QVERIFY(prompt.saveFileName("Save", "Workspace (*.klvr)", "klvr").isEmpty());
    // A check that fails inside onShown leaves it before the counter goes up, so 3 means that all
    // three dialogs were measured to the end.
    QCOMPARE(checked, 3);
}

void TestApp::fileOnTheCommandLineSkipsTheStartChoice()
{
    AppRig rig;
    int shown = 0;
    // Would answer 1, the choice that leads on to a file dialog. If start-up did ask, both `shown`
    // and the list of file dialogs would tell.
    const CKelvaraApp::Hooks hooks{[&](klvr::UiPrompt&) { ++shown; return 1; }, {}, {}, {}};
    QVERIFY(rig.start({photo()}, hooks));
    QCOMPARE(shown, 0);
    QVERIFY(rig.prompt.fileDialogs.isEmpty());
    QCOMPARE(rig.app().documents()->activeDocument()->title(), QString("photo.png"));
}

void TestApp::failingCommandLineFileEndsStartUp()
{
    AppRig rig;
    const QString missing = m_dir.filePath("gone.jpg");
    // Start-up itself has to report failure, so that the program ends instead of staying open with
    // an empty window.
    QVERIFY(!rig.start({missing}));
    QCOMPARE(rig.prompt.messages.at(0).text, QString("File or directory '%1' doesn't exist!").arg(missing));
}

void TestApp::relativePathsOpenAsFullPaths_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("plain name") << "photo.png";
    // The expected result is the same path as in the first row, so "." and "sub/.." must be
    // resolved and not merely put behind the working folder.
    QTest::newRow("with dots") << "./sub/../photo.png";
}

void TestApp::relativePathsOpenAsFullPaths()
{
    QFETCH(QString, argument);
    // The working folder belongs to the whole process. It goes back right after start-up and
    // before `started` is checked, because a failing QVERIFY returns at once and would leave the
    // later tests in the wrong folder.
    const QString before = QDir::currentPath();
    // The folder has to exist for "./sub/../photo.png" to be a valid path for the file system as
    // well.
    QVERIFY(QDir().mkpath(m_dir.filePath("sub")));
    QVERIFY(QDir::setCurrent(m_dir.path()));
    AppRig rig;
    const bool started = rig.start({argument});
    QDir::setCurrent(before);
    QVERIFY(started);
    const CKelvaraDoc* doc = rig.app().documents()->activeDocument();
    QCOMPARE(doc->name(), photo());
    QCOMPARE(doc->pathName(), photo());
    // The newest entry stands first, and it is the full path: a relative one would be useless once
    // the program starts from another folder.
    QCOMPARE(klvr::Settings().recentFiles().value(0), photo());
}

// Puts a good and a missing file on the recent list before start-up and clicks both in the File
// menu. The missing one must produce a message and vanish from list and menu; the good one must
// still open.
void TestApp::recentEntryThatFailsLeavesTheList()
{
    const QString gone = m_dir.filePath("gone.png");
    klvr::Settings().addRecentFile(photo());
    klvr::Settings().addRecentFile(gone);
    AppRig rig;
    QVERIFY(rig.start());
    QMenu* file = rig.app().mainFrame()->menuBar()->actions().value(0)->menu();
    // Clicks the entry as a user does. The menu has to be popped up first, since actionGeometry
    // gives usable positions only for a menu that is laid out. The text is compared by its end
    // because an entry may show something in front of the path. Returns false, with the menu
    // hidden again, when no entry matches.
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
    QCOMPARE(rig.prompt.messages.at(0).text, QString("File or directory '%1' doesn't exist!").arg(gone));
    QVERIFY(!klvr::Settings().recentFiles().contains(gone));
    // A second look for the same entry must find nothing: the menu has to follow the settings, not
    // just the stored list.
    QVERIFY(!clickEntry(gone));
    QVERIFY(clickEntry(photo()));
    QCOMPARE(int(rig.app().documents()->documentCount()), 1);
    QCOMPARE(klvr::Settings().recentFiles().value(0), photo());
}

void TestApp::webcamWithoutDevicesWarns()
{
    AppRig rig;
    int captures = 0;
    // Start choice 3 asks for the webcam. The list of cameras in the rig is left empty, so the
    // capture hook must not be reached and only the warning may appear.
    const CKelvaraApp::Hooks hooks{[](klvr::UiPrompt&) { return 3; },
                                    [&](klvr::UiPrompt&, const QStringList&) { ++captures; return QByteArray(); }, {}, {}};
    QVERIFY(rig.start({}, hooks));
    QCOMPARE(int(rig.prompt.messages.size()), 1);
    QCOMPARE(rig.prompt.messages[0].text, QString("Unable to find any video device!"));
    QVERIFY(rig.prompt.messages[0].icon == klvr::Prompt::Icon::Warning);
    QCOMPARE(captures, 0);
}

// Takes two pictures through the capture hook and checks what becomes of them: a document with a
// numbered name, already marked as modified because its picture exists in no file yet.
void TestApp::webcamGrabMakesANewModifiedDocument()
{
    AppRig rig;
    rig.devices.names = {"Test camera"};
    QStringList offered;
    // The hook receives the camera names and returns the picture as the bytes of a DIB. The names
    // are kept to show that the list from the devices arrives unchanged.
    const CKelvaraApp::Hooks hooks{{}, [&](klvr::UiPrompt&, const QStringList& names) {
                                        offered = names;
                                        return klvr::dibFromImage(klvr::test::filled(64, 48, Qt::yellow));
                                    }, {}, {}};
    QVERIFY(rig.start({}, hooks));
    rig.app().router()->execute(cmd::WebcamCapture);
    QCOMPARE(offered, rig.devices.names);
    CKelvaraDoc* doc = rig.app().documents()->activeDocument();
    QVERIFY(doc);
    QCOMPARE(doc->name(), QString("CapturedPicture1.jpg"));
    QVERIFY(doc->IsModified());
    // The number goes up with each capture, so the second picture gets a document of its own and
    // does not take over the first one's name.
    rig.app().router()->execute(cmd::WebcamCapture);
    QCOMPARE(rig.app().documents()->activeDocument()->name(), QString("CapturedPicture2.jpg"));
}

void TestApp::aboutBoxVersionAndCodeWords()
{
    AppRig rig;
    QVERIFY(rig.start());
    QString version;
    QString faceModelTerms;
    // Plays the user inside the About box and returns the result the dialog is to end with. Any
    // other dialog is rejected untouched.
    rig.prompt.onExec = [&](QDialog& dialog) {
        auto* about = qobject_cast<CAboutDlg*>(&dialog);
        if (!about)
            return int(QDialog::Rejected);
        version = about->versionText();
        if (const auto* terms = about->findChild<QLabel*>(QStringLiteral("faceModelTerms")))
            faceModelTerms = terms->text();
        // Letters count only while Ctrl is held. "kel", a plain X and "vark" would spell "kelvark"
        // if the X did not empty the collection, and the message would already come at "kelvar".
        // With the X the run starts again at "vark", and only the full "kelvar" typed next brings
        // the message.
        QTest::keyClicks(about, "kel", Qt::ControlModifier);
        QTest::keyClick(about, Qt::Key_X); // a plain key empties what was collected
        QTest::keyClicks(about, "vark", Qt::ControlModifier);
        const std::size_t before = rig.prompt.messages.size();
        QTest::keyClicks(about, "kelvar", Qt::ControlModifier);
        return int(rig.prompt.messages.size() == before + 1 ? QDialog::Accepted : QDialog::Rejected);
    };
    rig.app().router()->execute(cmd::About);
    QCOMPARE(version, QString("Version 1.0"));
    // The face model's terms, plainly.
    QVERIFY2(faceModelTerms.contains(QLatin1String("non-commercial use only")), qPrintable(faceModelTerms));
    QVERIFY(faceModelTerms.contains(QLatin1String("libdlib-data")));
    // Exactly one message in the whole test: the interrupted attempt must not have produced one
    // either.
    QCOMPARE(int(rig.prompt.messages.size()), 1);
    QVERIFY(rig.prompt.messages[0].icon == klvr::Prompt::Icon::Information);
}

void TestApp::webPagesOpenTheirAddresses()
{
    // A program folder with neither languages nor a manual: the documentation is the web page.
    QTemporaryDir programFolder;
    AppRig rig;
    CKelvaraApp::Hooks hooks;
    hooks.programFolder = programFolder.path();
    QVERIFY(rig.start({}, hooks));
    // The order of this list fixes the indexes checked below: 0 community, 1 documentation, 2
    // suggestions.
    for (int id : {cmd::Community, cmd::Documentation, cmd::Suggestions})
        QVERIFY(rig.app().router()->execute(id));
    QCOMPARE(rig.prompt.urls.size(), 3);
    for (const QString& url : rig.prompt.urls)
        QVERIFY2(QUrl(url).host().endsWith("example.org"), qPrintable(url));
    QCOMPARE(rig.prompt.urls[1], klvr::loadString(klvr::str::DocumentationUrl));
    QVERIFY(rig.prompt.urls[2].endsWith("/en/klvr/suggestions"));
}

// The menu bar's item of command `id`, as the user reaches it; null when there is none.
static QAction* menuItem(CKelvaraApp& app, int id)
{
    // Walks the items directly under each popup; those inside submenus are not searched. An item
    // without an id reads as 0, so 0 is no usable `id`.
    for (QAction* popup : app.mainFrame()->menuBar()->actions()) {
        for (QAction* action : popup->menu()->actions()) {
            if (action->data().toInt() == id)
                return action;
        }
    }
    return nullptr;
}

// The last two rows cover the fallbacks: if the manual of the chosen language is missing, the
// English one is opened; if there is none at all, the web page of the chosen language.
void TestApp::documentationOpensTheManualOfTheLanguage_data()
{
    QTest::addColumn<QString>("lang");       // the setting Lang
    QTest::addColumn<QStringList>("manuals"); // manual/<these>/index.html exist
    QTest::addColumn<bool>("installed");      // the manual in share/klvr, not beside the program
    QTest::addColumn<QString>("opened");      // the page opened, or the web address
    const QStringList both = {"en", "de"};
    QTest::newRow("English") << "klvrENU.qm" << both << false << "manual/en/index.html";
    QTest::newRow("German") << "klvrDEU.qm" << both << false << "manual/de/index.html";
    QTest::newRow("German, installed") << "klvrDEU.qm" << both << true << "share/klvr/manual/de/index.html";
    QTest::newRow("German, only English there") << "klvrDEU.qm" << QStringList{"en"} << false << "manual/en/index.html";
    QTest::newRow("no manual: the language's web page") << "klvrDEU.qm" << QStringList() << false
                                                        << "https://www.example.org/de/klvr/manual";
}

void TestApp::documentationOpensTheManualOfTheLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, manuals);
    QFETCH(bool, installed);
    QFETCH(QString, opened);
    // prefix/bin holds the program and its languages; the manual beside it or in prefix/share/klvr.
    QTemporaryDir prefix;
    // Builds a small installation of its own, so the result does not depend on which manuals the
    // build has made. The language modules are copied from beside the test program, because the
    // program must be able to load the language named in the settings.
    const QDir bin(prefix.filePath("bin"));
    QVERIFY(QDir().mkpath(bin.filePath("lang")));
    for (const char* module : {"klvrENU.qm", "klvrDEU.qm"})
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/lang/" + module, bin.filePath(QStringLiteral("lang/") + QLatin1String(module))));
    // Beside the program the manual is bin/manual; installed it is share/klvr/manual under the
    // prefix. Only one of the two places is filled, so the page opened shows where the program
    // looked.
    const QDir manualBase(installed ? prefix.filePath("share/klvr") : bin.path());
    for (const QString& language : manuals) {
        QVERIFY(QDir().mkpath(manualBase.filePath("manual/" + language)));
        QVERIFY(klvr::test::writeBytes(manualBase.filePath("manual/" + language + "/index.html"), "<html></html>"));
    }
    // Written before the application is created, so that it starts in this language.
    klvr::Settings().write(QStringLiteral("Lang"), lang);
    ScriptedPrompt prompt;
    FakeDevices devices;
    CKelvaraApp::Hooks hooks;
    hooks.programFolder = bin.path();
    CKelvaraApp app(prompt, devices, hooks);
    QVERIFY(app.InitInstance({"klvr"}));
    // Through the Help menu, as the user reaches it.
    QAction* item = menuItem(app, cmd::Documentation);
    QVERIFY(item);
    item->trigger();
    // Cleared before the comparisons, since a failing one returns at once and would leave German
    // set for the following tests.
    klvr::Settings().write(QStringLiteral("Lang"), QString());
    QCOMPARE(prompt.urls.size(), 1);
    // A web address is taken as it stands. Other rows are relative: "manual/de/index.html" counts
    // from bin, "share/klvr/manual/de/index.html" from the prefix, and both become file addresses.
    const QString expected = opened.startsWith("https:")
                                 ? opened
                                 : QUrl::fromLocalFile(QDir(installed ? prefix.path() : bin.path()).filePath(opened)).toString();
    QCOMPARE(prompt.urls[0], expected);
}

void TestApp::documentationOpensTheBuildFoldersManual()
{
    // The build lays the manual out as an installation does, so the program in build/bin
    // opens the one the build made.
    ScriptedPrompt prompt;
    FakeDevices devices;
    // No hooks are given, so the program looks from its real folder. The build's manual must
    // exist, or the page opened is a different one.
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr"}));
    QVERIFY(app.router()->execute(cmd::Documentation));
    QCOMPARE(prompt.urls, QStringList{QUrl::fromLocalFile(QDir::cleanPath(QCoreApplication::applicationDirPath()
                                                                          + "/../share/klvr/manual/en/index.html"))
                                          .toString()});
}

void TestApp::helpLinksWithoutALauncherTellTheUser()
{
    // A desktop with no program to open addresses: each Help link, taken from the menu, shows
    // a message with the address (for the manual, its file) that the user can select and copy.
    ScriptedPrompt prompt;
    // Makes the prompt behave as if no program could open an address, so each link ends in the
    // message box that onShown examines.
    prompt.launcherMissing = true;
    QStringList shown;
    prompt.onShown = [&](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        QVERIFY(box);
        QCOMPARE(box->objectName(), QString("noUrlLauncher"));
        QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        shown << box->text();
        // Closes the box; without it the modal dialog would stay open and the test would not get
        // on.
        QTest::keyClick(&dialog, Qt::Key_Return);
    };
    FakeDevices devices;
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr"}));
    // Runs in the order in which `shown` is checked below: manual, community, suggestions.
    for (int id : {cmd::Documentation, cmd::Community, cmd::Suggestions}) {
        QAction* item = menuItem(app, id);
        QVERIFY(item);
        item->trigger();
    }
    QCOMPARE(prompt.dialogsRun, 3);
    QCOMPARE(shown.size(), 3);
    const QString manual = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/klvr/manual/en/index.html");
    // The path stands alone at the end of the text, after an empty line, so it can be selected in
    // one go.
    QVERIFY2(shown[0].endsWith("\n\n" + manual), qPrintable(shown[0]));
    QVERIFY2(shown[1].contains("https://"), qPrintable(shown[1]));
    QVERIFY2(shown[2].endsWith("/en/klvr/suggestions"), qPrintable(shown[2]));
    QVERIFY(prompt.messages.empty());
}

void TestApp::manualShotsShowTheManualsLanguage()
{
    // The build's manual: each language's screenshot of the start choice shows the dialog in
    // that language, so the German and the English pictures differ (in their texts), while
    // both show the same dialog at nearly the same size.
    const QString manual = QCoreApplication::applicationDirPath() + "/../share/klvr/manual/";
    // Both pictures are made by the build. A missing or unreadable file gives a null image, which
    // the next check reports before sizes are compared.
    const QImage english(manual + "en/images/start-choice.png");
    const QImage german(manual + "de/images/start-choice.png");
    QVERIFY(!english.isNull() && !german.isNull());
    // The sizes may differ by less than half of the English ones: for an English shot 400 pixels
    // wide, a German one from 201 to 599 is accepted. Longer words pass, a picture of some other
    // window probably does not.
    QVERIFY(std::abs(english.width() - german.width()) < english.width() / 2);
    QVERIFY(std::abs(english.height() - german.height()) < english.height() / 2);
    // Different sizes already prove different pictures. At equal size the pixels decide, and both
    // images are brought to one format first, because QImage also treats images as unequal when
    // only their formats differ.
    QVERIFY2(english.size() != german.size()
                 || english.convertToFormat(QImage::Format_RGB32) != german.convertToFormat(QImage::Format_RGB32),
             "the German manual shows the English start choice");
    // The other shots, taken once the program runs, differ as well (the check holds for them).
    QVERIFY(QImage(manual + "en/images/main-window.png") != QImage(manual + "de/images/main-window.png"));
    QVERIFY(QImage(manual + "en/images/face-panel.png") != QImage(manual + "de/images/face-panel.png"));
}

void TestApp::fileNewStartsWhereTheUserChoseLast()
{
    // The real file dialog: the first starts in the home folder (not the working folder);
    // the user types a full path; the next starts in that file's folder.
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    // The home folder is read from HOME, which belongs to the whole process. The guard puts the
    // old value back however the test ends, including by a failing check.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
    const QString typed = QDir(elsewhere.path()).filePath("typed.png");
    QVERIFY(klvr::test::writePicture(klvr::test::filled(60, 40, Qt::darkRed), typed, "png"));
    // Makes the working folder a third place, different from home and from the typed file's
    // folder, so that a dialog starting there by mistake is recognised.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    ScriptedPrompt prompt;
    prompt.realFileDialogs = true;
    QStringList started;
    QString answer;
    // Notes the starting folder of each dialog first and then acts on `answer`: empty means
    // cancel, anything else is typed as a full path. The lambda sees later changes of `answer`,
    // which is how the two dialogs get different treatment.
    prompt.onShown = [&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        QVERIFY(files);
        started << QDir::cleanPath(files->directory().absolutePath());
        auto* fileName = dialog.findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(fileName);
        if (answer.isEmpty()) {
            dialog.reject();
            return;
        }
        QTest::keyClicks(fileName, answer);
        QTest::keyClick(fileName, Qt::Key_Return);
    };
    FakeDevices devices;
    CKelvaraApp app(prompt, devices, {[](klvr::UiPrompt&) { return 1; }, {}, {}, {}});
    answer = typed;
    QVERIFY(app.InitInstance({"klvr"}));
    QCOMPARE(int(app.documents()->documentCount()), 1);
    answer.clear();
    QVERIFY(app.router()->execute(cmd::New));
    // Two entries mean two dialogs: the one at start-up and the one from New. The second counts
    // although it was cancelled, because its folder is noted before the answer is given.
    QCOMPARE(started, QStringList({QDir::cleanPath(home.path()), QDir::cleanPath(elsewhere.path())}));
}

void TestApp::exitBringsEachAskingJobToTheFront()
{
    // Three jobs, the first two changed: Exit asks about each changed one with its window in
    // front, and "Go back" on the second keeps everything open. The real question dialog.
    struct RealQuestion : ScriptedPrompt {
        // ScriptedPrompt answers this question itself; going back to the base class brings up the
        // real dialog, which onShown can then click.
        bool confirmClose(const QString& title) override { return UiPrompt::confirmClose(title); }
    } prompt;
    FakeDevices devices;
    CKelvaraApp app(prompt, devices, {[](klvr::UiPrompt&) { return 0; }, {}, {}, {}});
    QVERIFY(app.InitInstance({"klvr"}));
    app.mainFrame()->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.mainFrame()));
    std::vector<CKelvaraDoc*> jobs;
    // The third picture is written here if no earlier test has left it. The loop keeps the
    // documents in the order they were opened, which is also the order in which Exit is expected
    // to ask.
    for (const QString& path : {photo(), m_dir.filePath("second.png"), m_dir.filePath("third.png")}) {
        if (!QFile::exists(path))
            QVERIFY(klvr::test::writePicture(klvr::test::filled(50, 40, Qt::gray), path, "png"));
        jobs.push_back(app.OpenDocumentFile(path));
        QVERIFY(jobs.back());
    }
    // The third job stays unchanged, so a question about it would be wrong even if Exit got that
    // far.
    jobs[0]->SetModifiedFlag();
    jobs[1]->SetModifiedFlag();
    QStringList asked;
    QStringList inFront;
    // Records the question together with the document that is active at that moment, so the
    // comparison below proves that the window was brought forward before asking, not after.
    prompt.onShown = [&](QDialog& dialog) {
        auto* question = dialog.findChild<QLabel*>("question");
        QVERIFY(question);
        asked << question->text();
        CKelvaraDoc* active = app.documents()->activeDocument();
        inFront << (active ? active->title() : QString());
        // The question was added to `asked` above, so the size is 1 for the first one. That one
        // gets button1, which lets Exit go on; the second gets button2, "Go back".
        QTest::mouseClick(dialog.findChild<QPushButton*>(asked.size() == 1 ? "button1" : "button2"), Qt::LeftButton);
    };
    QVERIFY(app.router()->execute(cmd::Exit));
    QCOMPARE(inFront, QStringList({jobs[0]->title(), jobs[1]->title()}));
    QCOMPARE(asked.size(), 2);
    // Going back on one job has to cancel the whole exit, not just spare that job.
    QVERIFY(app.mainFrame()->isVisible());
}

void TestApp::closeQuestionKeepsThePathOnOneLine()
{
    // A long path in the question: the sentence wraps between words, the path stays whole on
    // one line of the shown label.
    const QString path = "/home/user/Documents/Patients/Smith-Johnson/2026-12 consultation/front view, left side.klvr";
    ScriptedPrompt prompt;
    QString shownText;
    QList<QPair<int, int>> lines;
    QFont font;
    prompt.onShown = [&](QDialog& dialog) {
        auto* question = dialog.findChild<QLabel*>("question");
        QVERIFY(question);
        shownText = question->text();
        font = question->font();
        // The label's lines as it lays its text out at its width.
        QTextLayout layout(shownText, font);
        // Repeats the label's word wrapping with the same text, font, alignment and width, because
        // QLabel does not tell where its lines break.
        QTextOption option(question->alignment());
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before textStart and textLength are read, since it decides how
            // much text the line takes. Each pair is a half-open range: the first character and
            // the one after the last.
            line.setLineWidth(question->contentsRect().width());
            lines << qMakePair(line.textStart(), line.textStart() + line.textLength());
        }
        layout.endLayout();
        // Makes sure there is something to test: if the sentence fitted on one line, the path
        // could not be broken.
        QVERIFY(QFontMetrics(font).horizontalAdvance(shownText) > question->contentsRect().width()); // it does wrap
        QVERIFY(dialog.width() <= dialog.screen()->availableGeometry().width());
        dialog.reject();
    };
    // Called by its qualified name to get past the scripted answer of ScriptedPrompt. The dialog
    // is rejected in onShown, which must count as "do not close".
    QVERIFY(!prompt.UiPrompt::confirmClose(path));
    // The path as shown: its characters in order (joined so that no line break falls inside).
    QString plain = shownText;
    // The label may hold invisible word joiners (U+2060) and no-break spaces (U+00A0) that keep
    // the path together. Joiners are dropped and no-break spaces become plain ones, so the path
    // can be searched for as it was given.
    plain.remove(QChar(0x2060)).replace(QChar(0x00A0), ' ');
    const qsizetype at = plain.indexOf(path);
    QVERIFY2(at >= 0, qPrintable(plain));
    // Map the plain positions back to the label's text.
    qsizetype start = -1, end = -1, seen = 0;
    // `seen` counts the characters that also exist in `plain`, so joiners are passed over. With
    // the label text x, joiner, y, the y is at 2 in the label but at 1 in `plain`. `start` and
    // `end` become the label positions of the path's first and last characters.
    for (qsizetype i = 0; i < shownText.size(); ++i) {
        if (shownText[i] == QChar(0x2060))
            continue;
        if (seen == at)
            start = i;
        if (seen == at + path.size() - 1)
            end = i;
        ++seen;
    }
    QVERIFY(start >= 0 && end >= start);
    QVERIFY(lines.size() >= 2);
    bool oneLine = false;
    // `end` is the last character itself and `to` is one past the line, hence <= at the front and
    // < at the back.
    for (const auto& [from, to] : lines)
        oneLine |= from <= start && end < to;
    QVERIFY2(oneLine, "the path is broken over two lines");
}

void TestApp::menusFollowTheOpenDocuments()
{
    AppRig rig;
    QVERIFY(rig.start());
    QMenuBar& bar = *rig.app().mainFrame()->menuBar();
    // These three popups are the same with and without a document, so they are written once and
    // used in both expectations.
    const QStringList view = {"&View: &File Bar=59392 &Tools Bar=32789 &Zoom Bar=32791 Si&ze Bar=32792 "
                              "Custom &Size Bar=32814 &Color Bar=32797 P&review Bar=32790 &Status Bar=59393 "
                              "Ca&pture Bar=32824 &History=32872 F&ace Panel=32860 - Before/After &Divider\tCtrl+D=32873",
                              "&Settings: &Watermarks=32816 - &Language>",
                              "&Performance: Max image size=32835"};
    const QString community = "&Community: Kelvara &community site=32833";
    // Without a document the Edit and Window menus are missing, and File offers nothing that needs
    // a picture, such as Save or Print.
    const QStringList noDocument = QStringList{"&File: &New\tCtrl+N=57600 &Open image folder\tCtrl+O=57601 - "
                                               "Open workspace=32821 - P&rint Setup...=57606 - Recent File=57616 - "
                                               "&Close=57602 E&xit=57665"}
                                   + view
                                   + QStringList{community, "&Help: &About Kelvara...=57664 &Documentation=32837 "
                                                            "&Make suggestions=32838"};
    QCOMPARE(menuItems(bar), noDocument);
    QVERIFY(!rig.app().router()->state(cmd::UndoRedo).enabled);
    // Counted before anything is opened. Opening and closing a document swaps the menus twice, and
    // a popup left behind would make the second count larger.
    const int popups = int(bar.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size());

    QVERIFY(rig.app().OpenDocumentFile(photo()));
    QCOMPARE(menuItems(bar),
             QStringList({"&File: &New\tCtrl+N=57600 &Open image folder\tCtrl+O=57601 &Close=57602 "
                          "&Save image\tCtrl+S=57603 Save image &as...=57604 Export &Film...=32880 - Open workspace=32821 "
                          "Save selected workspace=32822 - &Print...\tCtrl+P=57607 Print Pre&view=57609 "
                          "P&rint Setup...=57606 - Recent File=57616 - E&xit=57665",
                          "&Edit: &Undo/Redo\tCtrl+Z=57643 Step &Backward\tCtrl+Alt+Z=32870 Step &Forward\tCtrl+Shift+Z=32871 "
                          "Reset=32804 - Mirror strokes\tCtrl+M=32840 Place the axis on the &face=32850"})
                 + view
                 + QStringList({"&Window: &New Window=57648 &Cascade=57650 &Tile=57651 &Arrange Icons=57649",
                                community,
                                "&Help: &About Kelvara Software - KLVR...=57664 &Documentation=32837 "
                                "&Make suggestions=32838"}));
    QVERIFY(rig.app().router()->state(cmd::UndoRedo).enabled);

    rig.app().router()->execute(cmd::Close);
    // Objects marked with deleteLater go only when their deferred-delete event is delivered. The
    // test does not return to an event loop here, so it delivers these events by hand before
    // counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(int(rig.app().documents()->documentCount()), 0);
    QCOMPARE(menuItems(bar), noDocument);
    // The popups of the menus replaced are gone, not merely unplugged.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(int(bar.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size()), popups);
}

void TestApp::titleFollowsTheCurrentDocument()
{
    AppRig rig;
    QVERIFY(rig.start());
    QMainWindow& frame = *rig.app().mainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(frame.windowTitle(), QString("Kelvara Software - KLVR"));

    // The first window fills the area: its title shows in brackets.
    QVERIFY(rig.app().OpenDocumentFile(photo()));
    QCOMPARE(frame.windowTitle(), QString("Kelvara Software - KLVR - [photo.png]"));
    // Cascade takes the window out of its maximised state, and with that the brackets go.
    rig.app().router()->execute(cmd::Cascade);
    QCOMPARE(frame.windowTitle(), QString("Kelvara Software - KLVR - photo.png"));

    const QString other = m_dir.filePath("other.png");
    QVERIFY(klvr::test::writePicture(klvr::test::filled(40, 30, Qt::red), other, "png"));
    QVERIFY(rig.app().OpenDocumentFile(other));
    QCOMPARE(frame.windowTitle(), QString("Kelvara Software - KLVR - other.png"));

    // Clicking the first window's title bar makes it current again.
    QMdiSubWindow* first = rig.app().mainFrame()->mdiArea()->subWindowList().first();
    // The point is halfway along the top and 6 pixels down, on the title bar and away from the
    // buttons at its ends.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() / 2, 6));
    QCOMPARE(frame.windowTitle(), QString("Kelvara Software - KLVR - photo.png"));

    // One Close for each of the two documents; the title must then fall back to the bare program
    // name.
    rig.app().router()->execute(cmd::Close);
    rig.app().router()->execute(cmd::Close);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(int(rig.app().documents()->documentCount()), 0);
    QCOMPARE(frame.windowTitle(), QString("Kelvara Software - KLVR"));
}

void TestApp::documentWindowsKeepARoomySize()
{
    AppRig rig;
    QVERIFY(rig.start());
    QVERIFY(QTest::qWaitForWindowExposed(rig.app().mainFrame()));
    QMdiArea& area = *rig.app().mainFrame()->mdiArea();
    // At least half of the area each way: in an area of 800 x 600 a window must measure 400 x 300
    // or more. Measured against the viewport, so it holds for any size of the main window.
    auto roomy = [&area](const QMdiSubWindow* window) {
        return window->width() >= area.viewport()->width() / 2 && window->height() >= area.viewport()->height() / 2;
    };
    QVERIFY(rig.app().OpenDocumentFile(photo()));
    // The first window opens maximised and would pass any size check. Cascade restores it, and the
    // size it takes then is the one in question.
    rig.app().router()->execute(cmd::Cascade);
    QVERIFY(!area.subWindowList().first()->isMaximized());
    QVERIFY(roomy(area.subWindowList().first()));
    // A window opened beside a restored one is not squeezed to its title bar either.
    QVERIFY(rig.app().OpenDocumentFile(m_dir.filePath("second.png")));
    QVERIFY(roomy(area.subWindowList().last()));
}

void TestApp::droppedFilesOpen()
{
    AppRig rig;
    QVERIFY(rig.start());
    // The events keep only a pointer to the data, so it has to live until both have been sent.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(photo())});
    // In a real drag the drop arrives only if the enter event was accepted, so acceptance is
    // checked on its own; the drop below is sent directly and would arrive regardless.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.app().mainFrame(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.app().mainFrame(), &drop);
    QCOMPARE(int(rig.app().documents()->documentCount()), 1);
}

void TestApp::settingsCommandsAreRouted()
{
    AppRig rig;
    QVERIFY(rig.start());
    QStringList dialogs;
    // Tells the dialogs apart by class name and rejects each one, so that no setting is changed.
    rig.prompt.onExec = [&](QDialog& dialog) {
        dialogs << dialog.metaObject()->className();
        return int(QDialog::Rejected);
    };
    QVERIFY(rig.app().router()->execute(cmd::Watermarks));
    QVERIFY(rig.app().router()->execute(cmd::MaxImageSize));
    QCOMPARE(dialogs, QStringList({"CWatermarkDialog", "CImageSizeDlg"}));
}

namespace {

// The action of `menuTitle`'s item `id` in the menu bar.
QAction* menuAction(const QMenuBar& bar, const QString& menuTitle, int id)
{
    // Titles are compared exactly, including the "&" of the keyboard mnemonic: "&File", not
    // "File". Gives null when the menu or the item is not there.
    for (const QAction* popup : bar.actions()) {
        if (popup->text() != menuTitle)
            continue;
        for (QAction* act : popup->menu()->actions())
            if (act->data().toInt() == id)
                return act;
    }
    return nullptr;
}

// The menu belongs to the bar, which replaces its popups when the first document opens or the last
// one closes. Fetch it after such a step and do not keep the pointer across one.
QMenu* menuOf(const QMenuBar& bar, const QString& menuTitle)
{
    for (const QAction* popup : bar.actions())
        if (popup->text() == menuTitle)
            return popup->menu();
    return nullptr;
}

} // namespace

void TestApp::closeEndsTheWholeDocument()
{
    AppRig rig;
    QVERIFY(rig.start());
    // Opened first so that photo.png is the active document when New Window and Close are
    // triggered.
    QVERIFY(rig.app().OpenDocumentFile(m_dir.filePath("second.png")));
    QVERIFY(rig.app().OpenDocumentFile(photo()));
    QMenuBar& bar = *rig.app().mainFrame()->menuBar();
    menuAction(bar, "&Window", cmd::NewWindow)->trigger();
    QMdiArea& area = *rig.app().mainFrame()->mdiArea();
    // Three windows for two documents: one of second.png and two of photo.png.
    QCOMPARE(area.subWindowList().size(), 3);
    QCOMPARE(int(rig.app().documents()->documentCount()), 2);

    // Close takes both windows of photo.png, and only them.
    menuAction(bar, "&File", cmd::Close)->trigger();
    // The closed windows are removed by deferred deletion, so the window list is reliable only
    // after these events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(int(rig.app().documents()->documentCount()), 1);
    QCOMPARE(area.subWindowList().size(), 1);
    QCOMPARE(area.subWindowList().first()->windowTitle(), QString("second.png"));
}

void TestApp::windowMenuListsTheWindows()
{
    AppRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.app().OpenDocumentFile(photo()));
    QMenuBar& bar = *rig.app().mainFrame()->menuBar();
    menuAction(bar, "&Window", cmd::NewWindow)->trigger();
    QVERIFY(rig.app().OpenDocumentFile(m_dir.filePath("second.png")));
    QMdiArea& area = *rig.app().mainFrame()->mdiArea();
    // In the order of creation: the two windows of photo.png, then second.png. This copy is used
    // to the end of the test, but windows[1] is no longer valid once it has been closed and
    // deleted below.
    const QList<QMdiSubWindow*> windows = area.subWindowList();
    QCOMPARE(windows.size(), 3);
    // The windows of a document with two are numbered.
    QCOMPARE(windows[0]->windowTitle(), QString("photo.png:1"));
    QCOMPARE(windows[1]->windowTitle(), QString("photo.png:2"));
    QCOMPARE(windows[2]->windowTitle(), QString("second.png"));

    QMenu* menu = menuOf(bar, "&Window");
    QVERIFY(menu);
    // Pops the menu up before reading it, so the list is the one a user would see at that moment,
    // and the menu is laid out for the click that follows. A checked entry, the active window,
    // gets a "*".
    auto listed = [menu] {
        menu->popup(QPoint(0, 0));
        QStringList items;
        for (const QAction* act : menu->actions())
            if (act->isSeparator())
                items << "-";
            else
                items << act->text() + (act->isChecked() ? "*" : "");
        return items;
    };
    QCOMPARE(listed(), QStringList({"&New Window", "&Cascade", "&Tile", "&Arrange Icons", "-", "&1 photo.png:1",
                                    "&2 photo.png:2", "&3 second.png*"}));
    // Choosing an entry activates its window.
    QAction* first = menu->actions().at(5);
    // Item 5 is the first window: four commands and a separator occupy 0 to 4. The mid(5) below
    // skips the same five.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(first).center());
    QCOMPARE(area.activeSubWindow(), windows[0]);
    QCOMPARE(static_cast<QWidget*>(rig.app().documents()->activeView()), windows[0]->widget());
    QCOMPARE(listed().mid(5), QStringList({"&1 photo.png:1*", "&2 photo.png:2", "&3 second.png"}));
    menu->hide();

    // With one window left, a document's window drops its number.
    windows[1]->close();
    // The number can go only when the second window is really gone, so its deferred deletion is
    // carried out first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(windows[0]->windowTitle(), QString("photo.png"));
    QCOMPARE(listed().mid(5), QStringList({"&1 photo.png*", "&2 second.png"}));
    menu->hide();
}

void TestApp::openingAnOpenFileActivatesIt()
{
    // Entered before start-up so that the File menu has an entry for the photo to click later on.
    klvr::Settings().addRecentFile(photo());
    AppRig rig;
    QVERIFY(rig.start());
    CKelvaraDoc* doc = rig.app().OpenDocumentFile(photo());
    QVERIFY(doc);
    QVERIFY(rig.app().OpenDocumentFile(m_dir.filePath("second.png")));
    QMdiArea& area = *rig.app().mainFrame()->mdiArea();
    QMdiSubWindow* photoWindow = area.subWindowList().first();
    QVERIFY(area.activeSubWindow() != photoWindow);

    // Another spelling of the same path, through the New command's file dialog.
    rig.prompt.fileNames.push_back(m_dir.path() + "/./photo.png");
    QVERIFY(rig.app().router()->execute(cmd::New));
    // Still two documents, and the active one is the very object returned by the first opening:
    // the file was not loaded again.
    QCOMPARE(int(rig.app().documents()->documentCount()), 2);
    QCOMPARE(area.activeSubWindow(), photoWindow);
    QCOMPARE(rig.app().documents()->activeDocument(), doc);

    // The recent-file list of the File menu.
    QVERIFY(rig.app().OpenDocumentFile(m_dir.filePath("second.png")));
    QVERIFY(area.activeSubWindow() != photoWindow);
    QMenu* file = menuOf(*rig.app().mainFrame()->menuBar(), "&File");
    file->popup(QPoint(0, 0));
    QAction* entry = nullptr;
    for (QAction* act : file->actions())
        if (act->text().endsWith(QDir::toNativeSeparators(photo())))
            entry = act;
    QVERIFY(entry);
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(entry).center());
    QCOMPARE(int(rig.app().documents()->documentCount()), 2);
    QCOMPARE(area.activeSubWindow(), photoWindow);
    QVERIFY(rig.prompt.messages.empty());
}

void TestApp::commandLineIsParsed_data()
{
    // The action goes through the table as an int and is compared as one. In these rows `file` is
    // empty whenever the action is anything but Run, even if a path was given, as in "a.jpg -h".
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file");
    using Action = klvr::CommandLine::Action;
    QTest::newRow("nothing") << QStringList{"klvr"} << int(Action::Run) << QString();
    QTest::newRow("a path") << QStringList{"klvr", "a.jpg"} << int(Action::Run) << "a.jpg";
    QTest::newRow("--help") << QStringList{"klvr", "--help"} << int(Action::Help) << QString();
    QTest::newRow("-h after a path") << QStringList{"klvr", "a.jpg", "-h"} << int(Action::Help) << QString();
    QTest::newRow("help beats a bad option") << QStringList{"klvr", "--bad", "--help"} << int(Action::Help) << QString();
    QTest::newRow("--version") << QStringList{"klvr", "--version"} << int(Action::Version) << QString();
    QTest::newRow("unknown option") << QStringList{"klvr", "--bogus"} << int(Action::Error) << QString();
    QTest::newRow("unknown short option") << QStringList{"klvr", "-x", "a.jpg"} << int(Action::Error) << QString();
    QTest::newRow("two paths") << QStringList{"klvr", "a.jpg", "b.jpg"} << int(Action::Error) << QString();
    // After "--" nothing is an option any more, so "-a.jpg", "--help" and "--languages" are taken
    // as file names.
    QTest::newRow("dash path after --") << QStringList{"klvr", "--", "-a.jpg"} << int(Action::Run) << "-a.jpg";
    QTest::newRow("--help after -- is a path") << QStringList{"klvr", "--", "--help"} << int(Action::Run) << "--help";
    QTest::newRow("a lone dash is a path") << QStringList{"klvr", "-"} << int(Action::Run) << "-";
    QTest::newRow("--languages") << QStringList{"klvr", "a.jpg", "--languages"} << int(Action::Languages) << QString();
    QTest::newRow("--languages after -- is a path") << QStringList{"klvr", "--", "--languages"} << int(Action::Run)
                                                    << "--languages";
    QTest::newRow("--print a file") << QStringList{"klvr", "--print", "a.jpg"} << int(Action::Run) << "a.jpg";
    QTest::newRow("a file then --print") << QStringList{"klvr", "a.jpg", "--print"} << int(Action::Run) << "a.jpg";
    // Printing needs a file; there is no start choice to fall back on.
    QTest::newRow("--print alone") << QStringList{"klvr", "--print"} << int(Action::Error) << QString();
}

void TestApp::commandLineIsParsed()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, file);
    const klvr::CommandLine line = klvr::parseCommandLine(arguments);
    QCOMPARE(int(line.action), action);
    QCOMPARE(line.file, file);
    // An error text belongs to the action Error and to no other: it must be there for each bad
    // command line and empty for each good one.
    QCOMPARE(line.error.isEmpty(), action != int(klvr::CommandLine::Action::Error));
    // Derived from the arguments instead of a column of its own. It holds for "--print" alone too,
    // where the flag is set although the action is Error. A row with "--print" in front of "--"
    // would not fit this formula.
    QCOMPARE(line.print, arguments.contains("--print") && !arguments.contains("--"));
}

void TestApp::helpVersionAndBadOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Taken from the function that the program's own parser module provides, so the wording can
    // change without touching the table.
    const QString usage = klvr::usageText();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QString("KLVR 1.0\n") << QString();
    // A wrong command line ends with 2, apart from the 1 of a print job that fails, and writes to
    // standard error so that standard output stays empty.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QString()
                                    << QString("Unknown option '--bogus'.\n") + usage;
}

// Starts the real program for each row and checks exit code and both output streams.
void TestApp::helpVersionAndBadOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess klvr;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY"); // help and version need no window system
    environment.remove("WAYLAND_DISPLAY");
    // A successful run gets no display and no platform at all, which proves that help and version
    // are answered without a window system. The failing run is given the offscreen platform.
    if (exitCode != 0)
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    else
        environment.remove("QT_QPA_PLATFORM");
    klvr.setProcessEnvironment(environment);
    // KLVR_PROGRAM is the program's path, defined by the build as a string literal.
    klvr.start(QStringLiteral(KLVR_PROGRAM), arguments);
    QVERIFY(klvr.waitForFinished(30000));
    QCOMPARE(klvr.exitStatus(), QProcess::NormalExit);
    QCOMPARE(klvr.exitCode(), exitCode);
    QCOMPARE(QString::fromLocal8Bit(klvr.readAllStandardOutput()), out);
    // The toolkit may add notes of its own before ours.
    const QString errors = QString::fromLocal8Bit(klvr.readAllStandardError());
    // A successful run must keep standard error empty. For an error only the end is compared.
    QVERIFY2(err.isEmpty() ? errors.isEmpty() : errors.endsWith(err), qPrintable(errors));
}

void TestApp::languagesAreListedWithoutAWindow()
{
    // The modules beside the program, the current one marked, in the current language.
    klvr::Settings().write(QStringLiteral("Lang"), QStringLiteral("klvrDEU.qm"));
    QProcess klvr;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    klvr.setProcessEnvironment(environment);
    klvr.start(QStringLiteral(KLVR_PROGRAM), {"--languages"});
    QVERIFY(klvr.waitForFinished(30000));
    // Put back before the first comparison that could end the test early.
    klvr::Settings().write(QStringLiteral("Lang"), QString());
    QCOMPARE(klvr.exitCode(), 0);
    const QString folder = QFileInfo(QStringLiteral(KLVR_PROGRAM)).absolutePath() + "/lang";
    // The current module is marked with "* ", the other is indented by two spaces, and file name
    // and language are separated by a tab. Read as UTF-8 because of the umlaut in the heading.
    QCOMPARE(QString::fromUtf8(klvr.readAllStandardOutput()),
             QStringLiteral("Sprachen der Oberfläche in %1:\n* klvrDEU.qm\tDeutsch\n  klvrENU.qm\tEnglish\n").arg(folder));
}

void TestApp::pathAfterDoubleDashOpens()
{
    const QString dashed = m_dir.filePath("-dash.png");
    // The name must begin with a dash as an argument, so the file is opened by its relative name
    // from its own folder; a full path would begin with "/" and prove nothing.
    QVERIFY(QFile::copy(photo(), dashed));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    AppRig rig;
    int shown = 0;
    const CKelvaraApp::Hooks hooks{[&](klvr::UiPrompt&) { ++shown; return 1; }, {}, {}, {}};
    const bool started = rig.start({"--", "-dash.png"}, hooks);
    QDir::setCurrent(before);
    QVERIFY(started);
    QCOMPARE(shown, 0);
    QCOMPARE(rig.app().documents()->activeDocument()->pathName(), dashed);
}

void TestApp::pictureBombOnTheCommandLineEndsStartUp()
{
    const QString bomb = m_dir.filePath("bomb.png");
    // A small file whose header claims 20000 x 20000 pixels. Decoded at 4 bytes a pixel that would
    // take 1.6 GB, so the program must refuse it by its stated size; the message quotes that size.
    QVERIFY(klvr::test::writeBytes(bomb, klvr::test::pngClaiming(20000, 20000)));
    AppRig rig;
    QVERIFY(!rig.start({bomb}));
    QCOMPARE(int(rig.prompt.messages.size()), 1);
    QCOMPARE(rig.prompt.messages[0].text,
             QString("The picture '%1' is too large to open (20000 × 20000 pixels).").arg(bomb));
}

// The program's environment for `klvr --print` runs: `home` as home and settings folder, no
// printer anywhere (the print system's server is a path that does not exist), no display.
static QProcessEnvironment printEnvironment(const QTemporaryDir& home)
{
    // The entries below replace inherited ones, among them the XDG_CONFIG_HOME from initTestCase.
    // The child therefore writes its settings into `home`, where the tests look for them, and not
    // into the shared folder. `home` must outlive the process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.path());
    environment.insert("CUPS_SERVER", home.filePath("no-such-server"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

void TestApp::printOptionPrintsWithoutADialog()
{
    // No printer anywhere (the print system's server is a path that does not exist): the page
    // goes into a PDF file in the home folder, since there is no documents folder.
    QTemporaryDir home;
    QProcess klvr;
    klvr.setProcessEnvironment(printEnvironment(home));
    klvr.start(QStringLiteral(KLVR_PROGRAM), {"--print", photo()});
    QVERIFY(klvr.waitForFinished(60000));
    QCOMPARE(klvr.exitStatus(), QProcess::NormalExit);
    QCOMPARE(klvr.exitCode(), 0);
    // Named after the picture, with the suffix replaced.
    const QString pdf = home.filePath("photo.pdf");
    QVERIFY2(QFile::exists(pdf), klvr.readAllStandardError().constData());
    QVERIFY(QString::fromLocal8Bit(klvr.readAllStandardOutput()).contains(pdf));

    // The page as Print makes it: both pictures whole under their captions.
    constexpr int kDpi = 100;
    const QImage page = klvr::test::renderPdfPage(pdf, kDpi);
    QVERIFY(!page.isNull());
    // Used only for its default page layout, to learn which part of the page can be printed on.
    QPrinter printer(QPrinter::HighResolution);
    const QRectF printable = printer.pageLayout().paintRectPoints().toRectF();
    // Accepts the photo's (0, 128, 0) with room for small changes of colour on the way through the
    // PDF.
    const auto green = [](QRgb c) { return qRed(c) < 60 && qGreen(c) > 100 && qGreen(c) < 160 && qBlue(c) < 60; };
    // Layout lengths are in points, 72 to the inch, and the page was rendered at kDpi, so each is
    // multiplied by 100 / 72: 72 points become 100 pixels. The same colour test is given twice
    // because an unchanged job prints the same picture on both sides.
    klvr::test::PrintedPageExpectation want{QRectF(printable.topLeft() * kDpi / 72, printable.size() * kDpi / 72),
                                            QSize(300, 200), green, green, true, true, true, 11.0 * kDpi / 72};
    QString failure;
    klvr::test::checkPrintedPage(page, want, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // A second print of the same job does not replace the first.
    klvr.start(QStringLiteral(KLVR_PROGRAM), {"--print", photo()});
    QVERIFY(klvr.waitForFinished(60000));
    QCOMPARE(klvr.exitCode(), 0);
    QVERIFY(QFile::exists(home.filePath("photo (2).pdf")));
}

void TestApp::printOptionWithABadFileFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // the file's content; none: the file is missing
    QTest::addColumn<QString>("reason");   // what standard error tells
    QTest::newRow("missing") << "missing.png" << QByteArray() << "doesn't exist";
    // Begins with the signature of a PNG file but continues with plain text, so the file is
    // recognised by its start and fails only when it is read.
    QTest::newRow("unreadable") << "broken.png" << QByteArray("\x89PNG\r\n\x1a\nnot a picture") << "broken.png";
}

void TestApp::printOptionWithABadFileFails()
{
    // The real program, as the desktop's Print action starts it: it ends by itself (a message
    // box would wait for ever), tells why on standard error and leaves the recent files alone.
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir home;
    const QString path = home.filePath(name);
    // Empty bytes stand for "no such file": nothing is written and the path stays missing.
    if (!bytes.isEmpty())
        QVERIFY(klvr::test::writeBytes(path, bytes));
    QProcess klvr;
    klvr.setProcessEnvironment(printEnvironment(home));
    klvr.start(QStringLiteral(KLVR_PROGRAM), {"--print", path});
    const bool ended = klvr.waitForFinished(60000);
    // A process that hangs is ended first, so that it does not outlive the test; `ended` still
    // holds the result of the wait and makes the test fail.
    if (!ended)
        klvr.kill();
    QVERIFY2(ended, "klvr --print waits: a dialog is open");
    QCOMPARE(klvr.exitStatus(), QProcess::NormalExit);
    QCOMPARE(klvr.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(klvr.readAllStandardError());
    QVERIFY2(error.contains(reason) && error.contains(path), qPrintable(error));
    QVERIFY(klvr.readAllStandardOutput().isEmpty());
    QVERIFY(QDir(home.path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
    const QString settings = home.filePath("Kelvara Software - KLVR.ini");
    // Passes both when the settings file has no such group and when there is no settings file at
    // all.
    QVERIFY(!QSettings(settings, QSettings::IniFormat).childGroups().contains("Recent File List"));

    // In the same process as a test drives it: no message box either, no recent file.
    ScriptedPrompt prompt;
    FakeDevices devices;
    int shown = 0;
    CKelvaraApp app(prompt, devices, {[&](klvr::UiPrompt&) { ++shown; return 1; }, {}, {}, {}});
    // InitInstance reports success although the print failed: the start itself was in order, and
    // the exit code waits in exitAtStart. A caller has to look there before entering the event
    // loop.
    QVERIFY(app.InitInstance({"klvr", "--print", path}));
    QCOMPARE(app.exitAtStart(), std::optional<int>(1));
    QCOMPARE(shown, 0);
    QCOMPARE(prompt.dialogsRun, 0);
    QVERIFY(prompt.messages.empty());
    QVERIFY(!klvr::Settings().recentFiles().contains(QDir::cleanPath(path)));
    QVERIFY(!app.mainFrame()->isVisible());
}

void TestApp::printOptionKeepsNoRecentFile()
{
    // A good print leaves the recent files as they were, too.
    QTemporaryDir home;
    QProcess klvr;
    klvr.setProcessEnvironment(printEnvironment(home));
    klvr.start(QStringLiteral(KLVR_PROGRAM), {"--print", photo()});
    QVERIFY(klvr.waitForFinished(60000));
    QCOMPARE(klvr.exitCode(), 0);
    QVERIFY(QFile::exists(home.filePath("photo.pdf")));
    // Opened by its path after the program has ended, so what is read is what the child left on
    // disk.
    const QSettings settings(home.filePath("Kelvara Software - KLVR.ini"), QSettings::IniFormat);
    QVERIFY2(!settings.childGroups().contains("Recent File List"), qPrintable(settings.childGroups().join(',')));
}

void TestApp::directPrintCommandUsesTheKeptPrinter()
{
    ScriptedPrompt prompt;
    FakeDevices devices;
    CKelvaraApp app(prompt, devices);
    QVERIFY(app.InitInstance({"klvr", photo()}));
    // An ordinary start leaves no exit code, unlike a start with --print.
    QCOMPARE(app.exitAtStart(), std::nullopt);
    const QString pdf = m_dir.filePath("direct.pdf");
    // The command prints on the printer object the application keeps, so pointing that object at a
    // PDF file is enough to catch the page.
    app.printer().setOutputFormat(QPrinter::PdfFormat);
    app.printer().setOutputFileName(pdf);
    QVERIFY(app.router()->state(cmd::PrintDirect).enabled);
    QVERIFY(app.router()->execute(cmd::PrintDirect));
    // No dialog: straight onto the printer.
    QCOMPARE(prompt.dialogsRun, 0);
    QVERIFY(QFile::exists(pdf));
    // Looks for the photo's green on the rendered page; an empty rectangle would mean that the
    // file exists but the picture is not on it.
    QVERIFY(!klvr::test::boundsWhere(klvr::test::renderPdfPage(pdf, 50), [](QRgb c) {
                 return qRed(c) < 60 && qGreen(c) > 100 && qBlue(c) < 60;
             }).isEmpty());
}

void TestApp::pipeOrDeviceOnTheCommandLineEndsStartUp_data()
{
    QTest::addColumn<QString>("file"); // empty: a pipe without a writer
    QTest::newRow("pipe") << QString();
    QTest::newRow("device") << QStringLiteral("/dev/zero");
}

void TestApp::pipeOrDeviceOnTheCommandLineEndsStartUp()
{
    QFETCH(QString, file);
    if (file.isEmpty()) {
        // The pipe is made here and not in the table. A leftover of the same name is removed
        // first, since mkfifo fails if the path exists.
        file = m_dir.filePath("pipe.jpg");
        QFile::remove(file);
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    }
    // Waiting on the pipe would end the test here rather than hang it.
    ::alarm(30);
    // Opening a pipe for reading waits until somebody writes, and /dev/zero never comes to an end.
    // The program therefore has to recognise both before it reads; if it does not, SIGALRM ends
    // the whole test process.
    ScriptedPrompt prompt;
    FakeDevices devices;
    CKelvaraApp app(prompt, devices);
    const bool started = app.InitInstance({"klvr", file});
    ::alarm(0);
    // Checked after the alarm has been switched off, so that a failure here cannot leave it
    // running into the next test.
    QVERIFY(!started);
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].text, QString("Unable to read the file '%1'!").arg(file));
}

void TestApp::unwritableSettingsWarnOnce()
{
    // The settings folder is a plain file: nothing can be written under it.
    const QString blocker = m_dir.filePath("not-a-folder");
    QVERIFY(klvr::test::writeBytes(blocker, "file"));
    // No folder can be created below a plain file, whatever the user's rights; a folder without
    // write permission would not stop root.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, blocker);
    ScriptedPrompt prompt;
    FakeDevices devices;
    // Kept in an optional so that the application can be destroyed in the middle of the test.
    // Prompt and devices are declared before it and outlive it.
    std::optional<CKelvaraApp> app(std::in_place, prompt, devices);
    QVERIFY(app->InitInstance({"klvr"}));
    QVERIFY(prompt.messages.empty()); // reading alone is no failure
    QVERIFY(app->OpenDocumentFile(photo()));
    QVERIFY(app->OpenDocumentFile(m_dir.filePath("second.png")));
    // One more write that fails, after those of the two opened files; together they may lead to a
    // single warning.
    klvr::Settings().write("WMTopLeft", QStringLiteral("X"));
    QCOMPARE(int(app->documents()->documentCount()), 2); // the documents opened all the same
    // Copied while the application still exists. Compared with the prompt's own list at the end,
    // it shows that the write after reset() added no message.
    const auto messages = prompt.messages;
    app.reset();
    // Later writes, with no program around to ask, go unreported.
    klvr::Settings().write("WMTopLeft", QStringLiteral("Y"));
    // Back to the folder of initTestCase before anything is compared, so that a failure does not
    // leave the process with settings that cannot be written.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    QCOMPARE(int(messages.size()), 1);
    QCOMPARE(messages[0].text, QString("Unable to save the settings in '%1'!")
                                   .arg(QDir::toNativeSeparators(blocker + "/Kelvara Software - KLVR.ini")));
    QVERIFY(messages[0].icon == klvr::Prompt::Icon::Warning);
    QCOMPARE(int(prompt.messages.size()), 1);
}

// Supplies main() with a QApplication and runs the slots. The moc file has to be included here
// because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(TestApp)
#include "test_app.moc"

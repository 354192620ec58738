// Image sets and the close question in the running program: the Save dialog worked like a
// user would, Save image as / Save image / Open image folder from the menus and keys, and
// every way of closing a modified job.
#include "app/CommandRouter.h"
#include "app/DocumentManager.h"
#include "app/KelvaraApp.h"
#include "app/MainFrame.h"
#include "ui/SaveConfirmDialog.h"
#include "ui/SaveDialog.h"
#include "common/CommandIds.h"
#include "document/KelvaraDoc.h"
#include "common/Settings.h"
#include "support/Fixtures.h"
#include "support/NoDevices.h"
#include "support/AppRig.h"
#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using klvr::test::NoDevices;
using klvr::test::AppRig;
using klvr::test::ScriptedPrompt;
namespace cmd = klvr::cmd;

namespace {

// A label's text as the user reads it: the close question joins the job's name with invisible
// word joiners and no-break spaces, so that no line break falls inside it.
QString readableText(const QLabel& label)
{
    // Only a copy is altered: text() returns its QString by value, so the label keeps its joiners
    // and its line breaks on screen.
    return label.text().remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' '));
}

// Fields are found by object name, built from the number: id 1021 looks for "edit1021". findChild
// gives null when no child has that name; retype() checks for this, while tests that use the
// result directly rely on the name being there.
QLineEdit* edit(QDialog& dialog, int id)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id));
}

QPushButton* button(QDialog& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

// Replaces a field's content through key events, so that the length limit and whatever reacts to a
// user's typing take part, which a plain setText() would partly bypass. A failed check on the
// field returns from this helper only: the test is marked as failed but goes on with its next
// line.
void retype(QLineEdit* field, const QString& text)
{
    QVERIFY(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Deleting is a step of its own because `text` may be empty. keyClicks then sends nothing, and
    // the field has to be left cleared.
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// Answers the close question on the shown dialog: "Yes quit", "Go back", Escape or close box;
// `texts` collects the questions' texts.
std::function<void(QDialog&)> answerClose(std::vector<QString>& script, int& asked, QStringList* texts = nullptr)
{
    // The script and the counter are captured by reference, so both must outlive every dialog
    // shown through the prompt. Each call uses up one answer from the front of the caller's
    // vector.
    return [&script, &asked, texts](QDialog& dialog) {
        // Any other kind of dialog fails here, before it is counted as a question.
        QVERIFY(qobject_cast<CSaveConfirmDlg*>(&dialog));
        ++asked;
        if (texts)
            *texts << readableText(*dialog.findChild<QLabel*>());
        // A used-up script answers "back", which keeps the job open, so one question too many
        // shows up in `asked` instead of closing something.
        const QString how = script.empty() ? QStringLiteral("back") : script.front();
        if (!script.empty())
            script.erase(script.begin());
        // The last branch takes every remaining word, "closebox" among them, and closes the dialog
        // without pressing either button.
        if (how == "quit")
            QTest::mouseClick(button(dialog, "button1"), Qt::LeftButton);
        else if (how == "back")
            QTest::mouseClick(button(dialog, "button2"), Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
    };
}

} // namespace

// Each test builds its own dialog or application, but they share the pictures in m_dir and the
// configuration folder m_config. A test that depends on the stored save path therefore sets it
// first, and one that writes into m_dir uses a subfolder or file name of its own. Slots ending in
// _data supply the rows for the slot of the same name.
class TestImageSetApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dialogOffersTheSizes();
    void dialogPairs_data();
    void dialogPairs();
    void upDownSteps();
    void browseChoosesTheParent();
    void browseShowsTheSavePathSelected();
    void typedSavePath_data();
    void typedSavePath();
    void badTypedSavePath_data();
    void badTypedSavePath();
    void dialogStartsInTheFolderUsedLast();
    void saveAsWithATypedPath();
    void confirmDialogTexts();
    void saveAsFromTheMenuThenCtrlS();
    void openImageFolderWithCtrlO();
    void commandLineAndDropOpenASet();
    void closeWindow_data();
    void closeWindow();
    void secondWindowClosesWithoutAsking();
    void exitAsksForEachModifiedJob_data();
    void exitAsksForEachModifiedJob();
    void mainWindowCloseBoxAsks();
    void sessionEndAsks();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QTemporaryDir m_config;
};

void TestImageSetApp::initTestCase()
{
    // This has to come before the first settings object is made. The XDG rules put a program's
    // configuration under this folder, and the tests must neither read nor change that of the user
    // who runs them.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    // The sizes matter: 820 by 615 is exactly 4:3, and the dialogs built by hand below are given
    // the same numbers, so the expected heights and widths hold for both.
    QVERIFY(klvr::test::writePicture(klvr::test::filled(820, 615, Qt::darkCyan), path("photo.jpg"), "jpeg"));
    QVERIFY(klvr::test::writePicture(klvr::test::filled(300, 200, Qt::darkRed), path("other.jpg"), "jpeg"));
}

void TestImageSetApp::dialogOffersTheSizes()
{
    klvr::Settings().setSavePath(QString()); // no folder used yet
    ScriptedPrompt prompt;
    // The two sizes are the single picture's and the combined picture's. They are both the values
    // first shown and the upper limits that the pair tests run into.
    CSaveDialog dialog(prompt, QStringLiteral("photo"), {820, 615}, {1648, 615});
    QCOMPARE(edit(dialog, 1031)->text(), QStringLiteral("photo"));
    QCOMPARE(edit(dialog, 1021)->text(), QStringLiteral("820"));
    QCOMPARE(edit(dialog, 1023)->text(), QStringLiteral("615"));
    QCOMPARE(edit(dialog, 1026)->text(), QStringLiteral("1648"));
    QCOMPARE(edit(dialog, 1029)->text(), QStringLiteral("615"));
    // Here the length limit equals the number of digits in the largest width: three for 820, four
    // for 1648. A value over the maximum can still be typed, such as 999, and is then clamped.
    QCOMPARE(edit(dialog, 1021)->maxLength(), 3);
    QCOMPARE(edit(dialog, 1026)->maxLength(), 4);
    // The path can be typed.
    QVERIFY(!edit(dialog, 1022)->isReadOnly());
    // The desktop folder where there is one, else the home folder.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // writableLocation() may name a desktop folder that does not exist, hence the check with
    // isDir() before expecting it.
    QCOMPARE(edit(dialog, 1022)->text(), QFileInfo(desktop).isDir() ? desktop : QDir::homePath());
    QVERIFY(button(dialog, "button1")->isEnabled());
}

// The ids come in pairs, 1021 with 1023 for the single picture and 1026 with 1029 for the combined
// one; typing into one side recomputes the other. "shown" is what the typed field holds
// afterwards. The two QSize columns are compared only in rows where Save is enabled.
void TestImageSetApp::dialogPairs_data()
{
    QTest::addColumn<int>("typedInto");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("other");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("otherShown");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("combined");
    // 410 * 615 / 820 is 307.5 and the field shows 307, so the fraction is dropped, not rounded
    // up.
    QTest::newRow("width 410 gives height 307") << 1021 << "410" << 1023 << "410" << "307" << true << QSize(410, 307)
                                                << QSize(1648, 615);
    // The way back is exact here: 300 * 820 / 615 = 400. The combined size stays at its maximum
    // because the pairs do not influence each other.
    QTest::newRow("height 300 gives width 400") << 1023 << "300" << 1021 << "300" << "400" << true << QSize(400, 300)
                                                << QSize(1648, 615);
    // 9 * 615 / 1648 is about 3.36, which gives 3.
    QTest::newRow("combined width 9 gives height 3") << 1026 << "9" << 1029 << "9" << "3" << true << QSize(820, 615)
                                                     << QSize(9, 3);
    // 999 fits the three digits but exceeds 820, so the field itself is set to 820 and the height
    // follows to 615.
    QTest::newRow("over the maximum is clamped") << 1021 << "999" << 1023 << "820" << "615" << true
                                                 << QSize(820, 615) << QSize(1648, 615);
    QTest::newRow("combined over the maximum") << 1029 << "700" << 1026 << "615" << "1648" << true
                                               << QSize(820, 615) << QSize(1648, 615);
    // An emptied field does not stay empty: it turns into 0 and takes its partner with it.
    QTest::newRow("cleared is 0 and disables Save") << 1021 << "" << 1023 << "0" << "0" << false << QSize(0, 0)
                                                    << QSize(1648, 615);
    // 2 * 615 / 1648 is about 0.75 and becomes 0. One side of 0 is enough to disable Save, even
    // though the width typed is valid.
    QTest::newRow("a small width rounds the height to 0") << 1026 << "2" << 1029 << "2" << "0" << false
                                                          << QSize(820, 615) << QSize(2, 0);
}

void TestImageSetApp::dialogPairs()
{
    QFETCH(int, typedInto);
    QFETCH(QString, typed);
    QFETCH(int, other);
    QFETCH(QString, shown);
    QFETCH(QString, otherShown);
    QFETCH(bool, saveEnabled);
    QFETCH(QSize, size);
    QFETCH(QSize, combined);
    ScriptedPrompt prompt;
    // The handler runs inside the imageSetDialog() call below, while the dialog is up. It has to
    // end the dialog itself, or that call would not return.
    prompt.onShown = [&](QDialog& dialog) {
        retype(edit(dialog, typedInto), typed);
        QCOMPARE(edit(dialog, typedInto)->text(), shown);
        QCOMPARE(edit(dialog, other)->text(), otherShown);
        QCOMPARE(button(dialog, "button1")->isEnabled(), saveEnabled);
        // The click is made in every row. Where Save is disabled it must have no effect, and
        // Escape then ends the dialog.
        QTest::mouseClick(button(dialog, "button1"), Qt::LeftButton);
        if (!saveEnabled)
            QTest::keyClick(&dialog, Qt::Key_Escape);
    };
    const auto chosen = prompt.imageSetDialog({QStringLiteral("photo"), {820, 615}, {1648, 615}});
    // A cancelled dialog yields an empty optional, so a value is expected exactly when Save could
    // be pressed.
    QCOMPARE(chosen.has_value(), saveEnabled);
    if (chosen) {
        QCOMPARE(chosen->size, size);
        QCOMPARE(chosen->combinedSize, combined);
        QCOMPARE(chosen->folderName, QStringLiteral("photo"));
    }
}

void TestImageSetApp::upDownSteps()
{
    ScriptedPrompt prompt;
    CSaveDialog dialog(prompt, QStringLiteral("photo"), {820, 615}, {1648, 615});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* down = dialog.findChild<QToolButton*>(QStringLiteral("spin1024down"));
    auto* up = dialog.findChild<QToolButton*>(QStringLiteral("spin1024up"));
    QVERIFY(down && up);
    // One step down changes the partner as typing does: 819 * 615 / 820 is 614.25, so the height
    // becomes 614.
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(edit(dialog, 1021)->text(), QStringLiteral("819"));
    QCOMPARE(edit(dialog, 1023)->text(), QStringLiteral("614"));
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton); // at the maximum: stays
    QCOMPARE(edit(dialog, 1021)->text(), QStringLiteral("820"));
    QCOMPARE(edit(dialog, 1023)->text(), QStringLiteral("615"));
    // A typed 0 puts the field at its lower limit, so the click on the down arrow tests the limit
    // itself and not a step towards it.
    retype(edit(dialog, 1029), "0");
    QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("spin1028down")), Qt::LeftButton);
    QCOMPARE(edit(dialog, 1029)->text(), QStringLiteral("0")); // never below 0
    // The dialog's own member is checked beside the text, since a value of -1 could be held there
    // while the field still showed 0.
    QCOMPARE(dialog.m_nCombinedHeight, 0);
    QVERIFY(!button(dialog, "button1")->isEnabled());
}

void TestImageSetApp::browseChoosesTheParent()
{
    ScriptedPrompt prompt;
    CSaveDialog dialog(prompt, QStringLiteral("photo"), {820, 615}, {1648, 615});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString before = edit(dialog, 1022)->text();
    // prompt.folders is still empty, and the scripted prompt then answers like a cancelled folder
    // dialog. The path must survive that.
    QTest::mouseClick(button(dialog, "button1020"), Qt::LeftButton); // cancelled
    QCOMPARE(edit(dialog, 1022)->text(), before);
    prompt.folders.push_back(m_dir.path());
    QTest::mouseClick(button(dialog, "button1020"), Qt::LeftButton);
    // Cancelled requests are recorded as well, which is why one chosen folder leaves two titles.
    QCOMPARE(prompt.folderDialogs, QStringList({"Select folder", "Select folder"}));
    QCOMPARE(edit(dialog, 1022)->text(), m_dir.path());
    retype(edit(dialog, 1031), "mine");
    QTest::mouseClick(button(dialog, "button1"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The chosen folder is only the parent. The set's own folder name is a separate field and is
    // returned separately, so "mine" is not appended to the path.
    QCOMPARE(dialog.choice().savePath, m_dir.path());
    QCOMPARE(dialog.choice().folderName, QStringLiteral("mine"));
}

void TestImageSetApp::browseShowsTheSavePathSelected()
{
    // The real folder chooser opens on the save path as it stands: in its parent, with the
    // save path itself selected, so OK keeps it.
    const QString savePath = m_dir.filePath(QStringLiteral("patients"));
    // mkpath creates the save path and a folder inside it. A chooser wrongly opened inside the
    // save path would report "patients" as its directory, not the parent.
    QVERIFY(QDir().mkpath(savePath + QStringLiteral("/smith")));
    ScriptedPrompt prompt;
    // From here on the prompt shows a real QFileDialog instead of answering from prompt.folders,
    // so its state can be examined in the handler below.
    prompt.realFileDialogs = true;
    CSaveDialog dialog(prompt, QStringLiteral("photo"), {820, 615}, {1648, 615});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    retype(edit(dialog, 1022), savePath);
    QString shownIn;
    QStringList selected;
    // The save dialog was opened with show() and not through the prompt, so the handler receives
    // the folder chooser and not the save dialog.
    prompt.onShown = [&](QDialog& shown) {
        auto* chooser = qobject_cast<QFileDialog*>(&shown);
        QVERIFY(chooser);
        shownIn = QDir::cleanPath(chooser->directory().absolutePath());
        selected = chooser->selectedFiles();
        // "fileNameEdit" is the name Qt's own file dialog gives its name field. A native platform
        // dialog has no such child, and the check would fail there.
        auto* name = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // Return accepts what is already filled in. Nothing is typed, so an unchanged path
        // afterwards proves that the preselection was right.
        QTest::keyClick(name, Qt::Key_Return);
    };
    QTest::mouseClick(button(dialog, "button1020"), Qt::LeftButton);
    QCOMPARE(shownIn, QDir::cleanPath(m_dir.path()));
    QCOMPARE(selected, QStringList{savePath});
    QCOMPARE(edit(dialog, 1022)->text(), savePath);
}

void TestImageSetApp::typedSavePath_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("wanted");
    // DIR stands for a temporary folder that typedSavePath() creates anew for each row, so a
    // folder made in one row cannot help the next.
    QTest::newRow("an existing folder") << "DIR" << "DIR";
    QTest::newRow("with a trailing slash and blanks") << "  DIR/  " << "DIR";
    QTest::newRow("a new folder") << "DIR/new" << "DIR/new";
    // The blank inside "b c" has to be kept, whereas those around the path in the row before last
    // are dropped. Three missing levels are created at once.
    QTest::newRow("new folders in a new folder") << "DIR/a/b c/d" << "DIR/a/b c/d";
}

void TestImageSetApp::typedSavePath()
{
    QFETCH(QString, typed);
    QFETCH(QString, wanted);
    QTemporaryDir dir;
    typed.replace("DIR", dir.path());
    wanted.replace("DIR", dir.path());
    ScriptedPrompt prompt;
    CSaveDialog dialog(prompt, QStringLiteral("photo"), {820, 615}, {1648, 615});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    retype(edit(dialog, 1022), typed);
    QTest::mouseClick(button(dialog, "button1"), Qt::LeftButton);
    // Missing folders are created without a question or a notice, so no message may have been
    // shown by now.
    QVERIFY(prompt.messages.empty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.choice().savePath, wanted);
    // The folder exists as soon as the dialog is accepted. Saving the set is not needed for that,
    // as no set is written in this test.
    QVERIFY(QFileInfo(wanted).isDir());
    QCOMPARE(klvr::Settings().savePath(), wanted);
    QVERIFY(prompt.folderDialogs.isEmpty()); // no Browse needed
}

void TestImageSetApp::badTypedSavePath_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // FILE, LOCKED and HOME are filled in by badTypedSavePath(), in the typed path and in the
    // message alike, so the whole text can be compared.
    QTest::newRow("a file") << "FILE" << "'FILE' is a file, not a folder.";
    QTest::newRow("under a file") << "FILE/sub" << "The folder 'FILE/sub' does not exist and cannot be created.";
    QTest::newRow("in a folder that cannot be written") << "LOCKED/sub" << "The folder 'LOCKED/sub' does not exist and cannot be created.";
    // A relative path is refused, not resolved against the current folder, which a user of the
    // dialog cannot see. An empty field gets the same message.
    QTest::newRow("relative") << "sets/new" << "Please type the full path of the folder to save in, such as 'HOME'.";
    QTest::newRow("empty") << "" << "Please type the full path of the folder to save in, such as 'HOME'.";
}

void TestImageSetApp::badTypedSavePath()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString file = dir.filePath("a file");
    QVERIFY(klvr::test::writeBytes(file, "x"));
    const QString locked = dir.filePath("locked");
    QVERIFY(QDir(dir.path()).mkdir("locked"));
    // Without write permission the folder can be entered and listed, but nothing can be created in
    // it, which is what the LOCKED row needs.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The text is taken by value because replace() changes the string it is called on; `typed` and
    // `message` stay as they were fetched.
    const auto fill = [&](QString text) {
        return text.replace("FILE", file).replace("LOCKED", locked).replace("HOME", QDir::homePath());
    };
    // An account such as root can write despite the permissions. The folder would then be created
    // and the row would have nothing to show, so it is skipped.
    if (typed.startsWith("LOCKED") && QFileInfo(locked).isWritable())
        QSKIP("running with rights that ignore folder permissions");
    // A known stored path makes the later comparison meaningful: a refused path that was
    // remembered all the same would replace it.
    klvr::Settings().setSavePath(dir.path());
    ScriptedPrompt prompt;
    CSaveDialog dialog(prompt, QStringLiteral("photo"), {820, 615}, {1648, 615});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    retype(edit(dialog, 1022), fill(typed));
    QTest::mouseClick(button(dialog, "button1"), Qt::LeftButton);
    // Told why; the dialog stays open with the path to mend, and nothing is remembered.
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].text, fill(message));
    QVERIFY(dialog.isVisible());
    // A QDialog's result is Rejected from the start, so this only shows that it was not accepted.
    // That the dialog is still open is shown by isVisible().
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(edit(dialog, 1022)->hasFocus());
    QCOMPARE(klvr::Settings().savePath(), dir.path());
    // Mended, it saves.
    retype(edit(dialog, 1022), dir.path());
    QTest::mouseClick(button(dialog, "button1"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Still the one message from the first attempt: the accepted path added none.
    QCOMPARE(int(prompt.messages.size()), 1);
    // Restores the write permission before QTemporaryDir removes the tree at the end of the test.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestImageSetApp::dialogStartsInTheFolderUsedLast()
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first");
    QVERIFY(QDir(dir.path()).mkdir("first"));
    ScriptedPrompt prompt;
    prompt.folders.push_back(first);
    {
        // The inner scope destroys this dialog before the next one is built, so the path can reach
        // the second dialog only through the stored settings.
        CSaveDialog dialog(prompt, QStringLiteral("photo"), {820, 615}, {1648, 615});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(button(dialog, "button1020"), Qt::LeftButton); // Browse
        QTest::mouseClick(button(dialog, "button1"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    {
        // The next dialog, as the next run's, starts there; cancelling remembers nothing new.
        CSaveDialog dialog(prompt, QStringLiteral("photo"), {820, 615}, {1648, 615});
        QCOMPARE(edit(dialog, 1022)->text(), first);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The typed folder does not exist. Leaving with reject() means it is neither created nor
        // stored, which the settings check below confirms.
        retype(edit(dialog, 1022), dir.filePath("not used"));
        dialog.reject();
    }
    QCOMPARE(klvr::Settings().savePath(), first);
    // A folder used last that is gone: the desktop or home folder again.
    QVERIFY(QDir(first).removeRecursively());
    // The settings still hold the removed folder at this point. The dialog has to notice on
    // construction that it is gone.
    CSaveDialog dialog(prompt, QStringLiteral("photo"), {820, 615}, {1648, 615});
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QCOMPARE(edit(dialog, 1022)->text(), QFileInfo(desktop).isDir() ? desktop : QDir::homePath());
}

void TestImageSetApp::saveAsWithATypedPath()
{
    ScriptedPrompt prompt;
    NoDevices devices;
    CKelvaraApp app(prompt, devices);
    // InitInstance() takes the complete argument list, program name first, unlike AppRig::start()
    // in the other tests, which is given the files alone.
    QVERIFY(app.InitInstance({"klvr", path("photo.jpg")}));
    // Neither "typed" nor "sets" exists yet, so this also covers creating the parent on the way to
    // a real save.
    const QString parent = path("typed/sets");
    prompt.onShown = [&](QDialog& dialog) {
        retype(edit(dialog, 1022), parent);
        QTest::mouseClick(button(dialog, "button1"), Qt::LeftButton);
    };
    app.router()->action(cmd::SaveImageAs)->trigger();
    // The set goes into a folder named after the job inside the chosen parent:
    // <parent>/photo/before-photo.jpg. For a missing file the reader returns an invalid size, so
    // the comparison covers existence too.
    QCOMPARE(QImageReader(parent + "/photo/before-photo.jpg").size(), QSize(820, 615));
    QVERIFY(QFile::exists(parent + "/photo/combined-photo.jpg"));
    QCOMPARE(int(prompt.messages.size()), 1); // the success message only
    QCOMPARE(prompt.messages[0].icon, klvr::Prompt::Icon::Information);
}

void TestImageSetApp::confirmDialogTexts()
{
    // The angle brackets would be swallowed as a tag if the label read the name as rich text.
    CSaveConfirmDlg dialog(QStringLiteral("photo <1>.jpg"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Warning"));
    // The job's title as it stands, never read as markup.
    QCOMPARE(readableText(*dialog.findChild<QLabel*>()),
             QStringLiteral("You are about to close the workspace \"photo <1>.jpg\". Your image isn't saved. Please confirm:"));
    QCOMPARE(dialog.findChild<QLabel*>()->textFormat(), Qt::PlainText);
    QCOMPARE(button(dialog, "button1")->text(), QStringLiteral("Yes quit"));
    // As the default button, "Yes quit" is what the Enter key presses.
    QVERIFY(button(dialog, "button1")->isDefault());
    QCOMPARE(button(dialog, "button2")->text(), QStringLiteral("Go back"));
}

void TestImageSetApp::saveAsFromTheMenuThenCtrlS()
{
    AppRig rig;
    QVERIFY(rig.start({path("photo.jpg")}));
    CKelvaraDoc* doc = rig.app().documents()->activeDocument();
    QVERIFY(doc);
    // The flag is set by hand so that its being clear afterwards can be put down to the save.
    doc->SetModifiedFlag(true);
    QVERIFY(QDir(m_dir.path()).mkpath("menu"));
    rig.prompt.folders.push_back(path("menu"));
    rig.prompt.onShown = [&](QDialog& dialog) {
        QTest::mouseClick(button(dialog, "button1020"), Qt::LeftButton);
        retype(edit(dialog, 1021), "410");
        QTest::mouseClick(button(dialog, "button1"), Qt::LeftButton);
    };
    rig.app().router()->action(cmd::SaveImageAs)->trigger();
    const QString folder = path("menu/photo");
    // 410 wide gives 307 high, as in the pair test, while the combined picture keeps its full size
    // because its fields were not touched.
    QCOMPARE(QImageReader(folder + "/before-photo.jpg").size(), QSize(410, 307));
    QCOMPARE(QImageReader(folder + "/combined-photo.jpg").size(), QSize(1648, 615));
    QCOMPARE(int(rig.prompt.messages.size()), 1);
    QVERIFY(!doc->IsModified());
    // After the save the window is titled with the set's folder, not with the picture it was
    // opened from.
    QCOMPARE(rig.app().mainFrame()->mdiArea()->activeSubWindow()->windowTitle(), folder);

    // Ctrl+S rewrites the set at working size, with no dialog and no message.
    doc->SetModifiedFlag(true);
    rig.prompt.onShown = [](QDialog&) { QFAIL("no dialog expected"); };
    // Shortcuts need an active window, so the key is sent only once the main window has become
    // active.
    rig.app().mainFrame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.app().mainFrame()));
    QTest::keyClick(rig.app().mainFrame(), Qt::Key_S, Qt::ControlModifier);
    // Back to 820 by 615: the reduced size chosen in the dialog applied to that one save and is
    // not reused by Ctrl+S.
    QCOMPARE(QImageReader(folder + "/before-photo.jpg").size(), QSize(820, 615));
    QCOMPARE(int(rig.prompt.messages.size()), 1);
    QVERIFY(!doc->IsModified());
}

void TestImageSetApp::openImageFolderWithCtrlO()
{
    QVERIFY(QDir(m_dir.path()).mkpath("keyset"));
    // The common part after "before-" and "after-" becomes the job's name, here k.jpg, while its
    // path is the folder and not either picture.
    QVERIFY(klvr::test::writePicture(klvr::test::filled(80, 60, Qt::red), path("keyset/before-k.jpg"), "jpeg"));
    QVERIFY(klvr::test::writePicture(klvr::test::filled(80, 60, Qt::blue), path("keyset/after-k.jpg"), "jpeg"));
    AppRig rig;
    QVERIFY(rig.start({path("other.jpg")}));
    rig.prompt.folders.push_back(path("keyset"));
    rig.app().mainFrame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.app().mainFrame()));
    QTest::keyClick(rig.app().mainFrame(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(rig.prompt.folderDialogs, QStringList({"Select folder"}));
    // The set opens beside other.jpg and does not replace it.
    QCOMPARE(int(rig.app().documents()->documentCount()), 2);
    CKelvaraDoc* doc = rig.app().documents()->activeDocument();
    QCOMPARE(doc->name(), QStringLiteral("k.jpg"));
    QCOMPARE(doc->pathName(), path("keyset"));
}

void TestImageSetApp::commandLineAndDropOpenASet()
{
    QVERIFY(QDir(m_dir.path()).mkpath("argset"));
    QVERIFY(klvr::test::writePicture(klvr::test::filled(80, 60, Qt::red), path("argset/before-a.png"), "png"));
    QVERIFY(klvr::test::writePicture(klvr::test::filled(80, 60, Qt::blue), path("argset/after-a.png"), "png"));
    QVERIFY(QDir(m_dir.path()).mkpath("dropset"));
    QVERIFY(klvr::test::writePicture(klvr::test::filled(80, 60, Qt::red), path("dropset/before-a.png"), "png"));
    QVERIFY(klvr::test::writePicture(klvr::test::filled(80, 60, Qt::blue), path("dropset/after-a.png"), "png"));
    AppRig rig;
    QVERIFY(rig.start({path("argset")}));
    // A set's title is its folder's name. Its name() is the pictures' common name, as the a.png
    // check after the drop shows.
    QCOMPARE(rig.app().documents()->activeDocument()->title(), QStringLiteral("argset"));

    // Another set folder dropped on the main window opens a second job.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path("dropset"))});
    // Enter and drop are sent in the order a window system would deliver them. Both events keep
    // only a pointer to the mime data, which must therefore live until the drop is handled.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.app().mainFrame(), &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.app().mainFrame(), &drop);
    QCOMPARE(int(rig.app().documents()->documentCount()), 2);
    QCOMPARE(rig.app().documents()->activeDocument()->name(), QStringLiteral("a.png"));
    QVERIFY(rig.prompt.messages.empty());
}

void TestImageSetApp::closeWindow_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("closed");
    // The same five cases run for both ways of closing, giving ten rows. The formatted row names
    // tell them apart in the log.
    for (bool byMenu : {false, true}) {
        const char* how = byMenu ? "File > Close" : "close box";
        // No question is expected here, so the empty answer is never looked up in the script.
        QTest::addRow("%s, unmodified", how) << false << "" << byMenu << 0 << true;
        QTest::addRow("%s, Yes quit", how) << true << "quit" << byMenu << 1 << true;
        QTest::addRow("%s, Go back", how) << true << "back" << byMenu << 1 << false;
        QTest::addRow("%s, Escape", how) << true << "escape" << byMenu << 1 << false;
        QTest::addRow("%s, dialog closed", how) << true << "closebox" << byMenu << 1 << false;
    }
}

void TestImageSetApp::closeWindow()
{
    QFETCH(bool, modified);
    QFETCH(QString, answer);
    QFETCH(bool, byMenu);
    QFETCH(int, asked);
    QFETCH(bool, closed);
    AppRig rig;
    QVERIFY(rig.start({path("photo.jpg")}));
    rig.app().documents()->activeDocument()->SetModifiedFlag(modified);
    std::vector<QString> script{answer};
    int questions = 0;
    rig.prompt.onShown = answerClose(script, questions);
    if (byMenu) {
        rig.app().router()->action(cmd::Close)->trigger();
    } else {
        QMdiSubWindow* window = rig.app().mainFrame()->mdiArea()->activeSubWindow();
        QVERIFY(window);
        window->close(); // what the window's close box does
    }
    // Objects released with deleteLater() go only when the event loop runs, which does not happen
    // between these lines. Sending the pending deletions by hand lets the count below see the
    // finished close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(questions, asked);
    QCOMPARE(int(rig.app().documents()->documentCount()), closed ? 0 : 1);
}

void TestImageSetApp::secondWindowClosesWithoutAsking()
{
    AppRig rig;
    QVERIFY(rig.start({path("photo.jpg")}));
    CKelvaraDoc* doc = rig.app().documents()->activeDocument();
    doc->SetModifiedFlag(true);
    rig.app().documents()->newWindow(*doc);
    std::vector<QString> script{"back"};
    int questions = 0;
    rig.prompt.onShown = answerClose(script, questions);
    // This closes one of the two windows of a modified job. The question belongs to the job's last
    // window, so the script must remain unused.
    rig.app().mainFrame()->mdiArea()->activeSubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(questions, 0); // the job still has a window
    QCOMPARE(rig.app().documents()->windowCount(*doc), 1);
    // Now the last window is being closed, and the "back" still waiting in the script is used.
    rig.app().mainFrame()->mdiArea()->activeSubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(questions, 1);
    QCOMPARE(rig.app().documents()->windowCount(*doc), 1); // "Go back" kept it
}

void TestImageSetApp::exitAsksForEachModifiedJob_data()
{
    QTest::addColumn<std::vector<QString>>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("exits");
    QTest::newRow("both Yes quit") << std::vector<QString>{"quit", "quit"} << 2 << true;
    // Exiting stops at the first refusal: one answer is enough, and the second modified job is not
    // asked about.
    QTest::newRow("Go back on the first") << std::vector<QString>{"back"} << 1 << false;
    QTest::newRow("Go back on the second") << std::vector<QString>{"quit", "back"} << 2 << false;
}

void TestImageSetApp::exitAsksForEachModifiedJob()
{
    QFETCH(std::vector<QString>, answers);
    QFETCH(int, asked);
    QFETCH(bool, exits);
    AppRig rig;
    QVERIFY(rig.start({path("photo.jpg")}));
    QVERIFY(rig.app().OpenDocumentFile(path("other.jpg")));
    // The shared folder still holds the copy made by the previous row, and QFile::copy() does not
    // overwrite an existing file.
    QFile::remove(path("third.jpg"));
    QVERIFY(QFile::copy(path("photo.jpg"), path("third.jpg")));
    QVERIFY(rig.app().OpenDocumentFile(path("third.jpg"))); // unmodified: never asked
    // The documents are listed in the order they were opened: photo.jpg, other.jpg, third.jpg. The
    // titles compared below rely on that order.
    rig.app().documents()->documents()[0]->SetModifiedFlag(true);
    rig.app().documents()->documents()[1]->SetModifiedFlag(true);
    int questions = 0;
    QStringList texts;
    rig.prompt.onShown = answerClose(answers, questions, &texts);
    rig.app().router()->action(cmd::Exit)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(questions, asked);
    // Each question names its job, so the two can be told apart.
    const QStringList titles{QStringLiteral("photo.jpg"), QStringLiteral("other.jpg")};
    for (int i = 0; i < texts.size(); ++i) {
        QVERIFY2(texts[i].contains(QLatin1Char('"') + titles[i] + QLatin1Char('"')), qPrintable(texts[i]));
        // With two modified jobs `i` is 0 or 1, so 1 - i picks the other job's title, which must
        // not appear in this question.
        QVERIFY(!texts[i].contains(titles[1 - i]));
    }
    QCOMPARE(rig.app().mainFrame()->isVisible(), !exits);
    QCOMPARE(int(rig.app().documents()->documentCount()), 3); // no window was closed on the way
}

void TestImageSetApp::mainWindowCloseBoxAsks()
{
    AppRig rig;
    QVERIFY(rig.start({path("photo.jpg")}));
    rig.app().documents()->activeDocument()->SetModifiedFlag(true);
    std::vector<QString> script{"back", "quit"};
    int questions = 0;
    rig.prompt.onShown = answerClose(script, questions);
    // close() returns false when the window refuses the close event, so "Go back" shows in the
    // return value as well as in the window staying visible.
    QVERIFY(!rig.app().mainFrame()->close());
    QVERIFY(rig.app().mainFrame()->isVisible());
    // The refusal is not remembered: the job is still modified, so a second attempt asks again and
    // takes the "quit" answer.
    QVERIFY(rig.app().mainFrame()->close());
    QCOMPARE(questions, 2);
    QVERIFY(!rig.app().mainFrame()->isVisible());
}

void TestImageSetApp::sessionEndAsks()
{
    // The session manager cannot be made in a test; its handler asks through queryExit.
    AppRig rig;
    QVERIFY(rig.start({path("photo.jpg")}));
    std::vector<QString> script{"back", "quit"};
    int questions = 0;
    rig.prompt.onShown = answerClose(script, questions);
    QVERIFY(rig.app().queryExit()); // unmodified: no question
    QCOMPARE(questions, 0);
    rig.app().documents()->activeDocument()->SetModifiedFlag(true);
    // The first answer, "back", is still unused because the unmodified call asked nothing. It
    // makes queryExit() return false, and "quit" then makes it return true.
    QVERIFY(!rig.app().queryExit());
    QVERIFY(rig.app().queryExit());
    QCOMPARE(questions, 2);
}

QTEST_MAIN(TestImageSetApp)
#include "test_imageset_app.moc"

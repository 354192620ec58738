// The Watermarks and Max image size commands on their real dialogs: values and the settings
// store change only on OK.
#include "common/CommandIds.h"
#include "common/FrameState.h"
#include "support/BasicFrameState.h"
#include "app/ImageSizeDialog.h"
#include "common/Settings.h"
#include "app/SettingsCommands.h"
#include "support/ScriptedPrompt.h"
#include "app/WatermarkDialog.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Shows the dialog as exec would and lets the test act on it like a user.

void clickButton(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    // A failing QVERIFY returns from this helper only; the calling test runs on with the dialog
    // still open.
    auto* box = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(box);
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

// Closes the dialog by OK, Cancel or the Escape key.
void finish(QDialog& dialog, const QString& how)
{
    // Any text other than "ok" and "cancel" ends in the Escape branch, so a new way of closing
    // needs its own branch here.
    if (how == QLatin1String("ok"))
        clickButton(dialog, QDialogButtonBox::Ok);
    else if (how == QLatin1String("cancel"))
        clickButton(dialog, QDialogButtonBox::Cancel);
    else
        QTest::keyClick(&dialog, Qt::Key_Escape);
}

// Selects and deletes the old text before typing. With an empty `text` nothing is typed, and the
// field ends up empty rather than unchanged.
void retype(QLineEdit* edit, const QString& text)
{
    QVERIFY(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Reads the raw file instead of single keys, so a before and after comparison notices any change.
// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray storeBytes()
{
    QFile file(klvr::Settings().fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The ways of leaving a dialog without OK, as rows for finish().
void closingWithoutOk()
{
    // The column name has to match the QFETCH(QString, how) in both cancel tests.
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
}

// Builds the expected label from the string table, so the tests check the number shown and do not
// depend on the wording around it.
QString pixels(int value)
{
    return klvr::formatString(klvr::loadString(klvr::str::Pixels), value);
}

} // namespace

// The command cases set m_prompt.onShown to act on the dialog and close it, send a command to
// m_commands, then compare the frame, the store and the redraw count. m_commands is declared after
// the frame and the prompt it is built with, so it is destroyed before them.
class TestSettingsDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;
    klvr::test::BasicFrameState m_frame;
    klvr::test::ScriptedPrompt m_prompt;
    // Counts the calls of the callback handed to SettingsCommands in init().
    int m_redraws = 0;
    std::unique_ptr<klvr::SettingsCommands> m_commands;

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        // Has to come before the first Settings in the process, as the location is fixed from then
        // on.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        // init() empties whatever file Settings names. If the redirection did not take hold, this
        // failure stops the run before the user's own settings are cleared.
        QVERIFY(klvr::Settings().fileName().startsWith(m_config.path()));
    }

    void init()
    {
        // Empties the store and flushes it at once, so the keys of the previous case are gone from
        // the file before the commands are built.
        QSettings store(klvr::Settings().fileName(), QSettings::IniFormat);
        store.clear();
        store.sync();
        m_frame = klvr::test::BasicFrameState();
        // The previous handler captured locals of a finished test by reference, so it must not be
        // called again.
        m_prompt.onShown = nullptr;
        m_prompt.dialogsRun = 0;
        m_redraws = 0;
        m_commands = std::make_unique<klvr::SettingsCommands>(m_frame, m_prompt, nullptr,
                                                              [this] { ++m_redraws; });
    }

    void bothCommandsAreEnabledAndOnlyThey()
    {
        for (const int id : {klvr::cmd::Watermarks, klvr::cmd::MaxImageSize}) {
            klvr::CommandState state;
            // Starts from disabled, so that only the handler can have made the state enabled.
            state.enabled = false;
            QVERIFY(m_commands->onUpdateCommand(id, state));
            QVERIFY(state.enabled);
        }
        klvr::CommandState state;
        // An id that belongs to other code must be refused by both methods, without a dialog being
        // run.
        QVERIFY(!m_commands->onUpdateCommand(klvr::cmd::New, state));
        QVERIFY(!m_commands->onCommand(klvr::cmd::New));
        QCOMPARE(m_prompt.dialogsRun, 0);
    }

    void watermarksOkStoresAndRedraws_data()
    {
        QTest::addColumn<QString>("topLeft");
        QTest::addColumn<QString>("topRight");
        QTest::addColumn<QString>("bottomCenter");
        QTest::newRow("new texts") << "Dr. Ana Lee" << "6 weeks" << "www.example.org";
        // Clearing a text is a choice to be stored, not the same as having no value.
        QTest::newRow("all cleared") << QString() << QString() << QString();
    }

    void watermarksOkStoresAndRedraws()
    {
        QFETCH(QString, topLeft);
        QFETCH(QString, topRight);
        QFETCH(QString, bottomCenter);
        // The bottom text of a fresh frame is empty; setting it shows that the dialog starts from
        // the frame's texts.
        m_frame.m_strWMBottomCenter = QStringLiteral("clinic");
        m_prompt.onShown = [&](QDialog& dialog) {
            auto* left = dialog.findChild<QLineEdit*>(QStringLiteral("edit1018"));
            auto* right = dialog.findChild<QLineEdit*>(QStringLiteral("edit1016"));
            auto* bottom = dialog.findChild<QLineEdit*>(QStringLiteral("edit1017"));
            QVERIFY(left && right && bottom);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Watermarks"));
            QCOMPARE(left->text(), QStringLiteral("BEFORE"));
            QCOMPARE(right->text(), QStringLiteral("AFTER"));
            QCOMPARE(bottom->text(), QStringLiteral("clinic"));
            retype(left, topLeft);
            retype(right, topRight);
            retype(bottom, bottomCenter);
            QCOMPARE(m_frame.wmTopLeft(), QStringLiteral("BEFORE")); // nothing applied before OK
            finish(dialog, QStringLiteral("ok"));
        };
        QVERIFY(m_commands->onCommand(klvr::cmd::Watermarks));

        QCOMPARE(m_prompt.dialogsRun, 1);
        QCOMPARE(m_frame.wmTopLeft(), topLeft);
        QCOMPARE(m_frame.wmTopRight(), topRight);
        QCOMPARE(m_frame.wmBottomCenter(), bottomCenter);
        // Stored values, even empty ones, win over the defaults on the next start.
        const klvr::Settings settings;
        // In the "all cleared" row a key that was not written would read back as the fallback
        // BEFORE, AFTER or none, and the comparison would fail.
        QCOMPARE(settings.readString(QStringLiteral("WMTopLeft"), QStringLiteral("BEFORE")), topLeft);
        QCOMPARE(settings.readString(QStringLiteral("WMTopRight"), QStringLiteral("AFTER")), topRight);
        QCOMPARE(settings.readString(QStringLiteral("WMBottomCenter"), QStringLiteral("none")), bottomCenter);
        QCOMPARE(m_redraws, 1);
    }

    void watermarksCancelChangesNothing_data() { closingWithoutOk(); }

    void watermarksCancelChangesNothing()
    {
        QFETCH(QString, how);
        // The store says "stored" while the frame still says "BEFORE". Because they differ, a
        // cancelled dialog that copied either one to the other would be noticed.
        klvr::Settings().write(QStringLiteral("WMTopLeft"), QStringLiteral("stored"));
        const QByteArray before = storeBytes();
        m_prompt.onShown = [&](QDialog& dialog) {
            retype(dialog.findChild<QLineEdit*>(QStringLiteral("edit1018")), QStringLiteral("typed"));
            retype(dialog.findChild<QLineEdit*>(QStringLiteral("edit1017")), QStringLiteral("typed"));
            finish(dialog, how);
        };
        QVERIFY(m_commands->onCommand(klvr::cmd::Watermarks));

        QCOMPARE(m_prompt.dialogsRun, 1);
        // Comparing the whole file also catches keys that were added or rewritten without being
        // typed into.
        QCOMPARE(storeBytes(), before);
        QCOMPARE(m_frame.wmTopLeft(), QStringLiteral("BEFORE"));
        QCOMPARE(m_frame.wmBottomCenter(), QString());
        QCOMPARE(m_redraws, 0);
    }

    // Accepting a dialog that never showed its edits keeps the caller's texts.
    void watermarkDialogAcceptedUnshownKeepsTexts()
    {
        // The dialog is filled and accepted directly, without a prompt or a command, so its edits
        // never receive the three texts. Reading them back on accept would wipe the texts.
        CWatermarkDialog dialog;
        dialog.m_strTopLeft = QStringLiteral("L");
        dialog.m_strTopRight = QStringLiteral("R");
        dialog.m_strBottomCenter = QStringLiteral("B");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.m_strTopLeft, QStringLiteral("L"));
        QCOMPARE(dialog.m_strTopRight, QStringLiteral("R"));
        QCOMPARE(dialog.m_strBottomCenter, QStringLiteral("B"));
    }

    void maxImageSizeOk_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("shownAtStart");
        QTest::addColumn<int>("expected");
        // An empty action leaves the slider alone, so OK confirms the value shown at the start.
        QTest::newRow("unchanged") << 820 << "" << 820 << 820;
        QTest::newRow("End key") << 820 << "end" << 820 << 4000;
        QTest::newRow("Home key") << 1500 << "home" << 1500 << 100;
        QTest::newRow("Right key") << 1500 << "right" << 1500 << 1501;
        QTest::newRow("Reset to default") << 1500 << "reset" << 1500 << 820;
        // Values outside 100 to 4000 are pulled to the nearest bound when the dialog opens.
        // Pressing OK then stores 100 in place of 50, although the slider was never moved.
        QTest::newRow("stored 50") << 50 << "" << 100 << 100;
        QTest::newRow("stored 9000") << 9000 << "" << 4000 << 4000;
    }

    void maxImageSizeOk()
    {
        QFETCH(int, current);
        QFETCH(QString, action);
        QFETCH(int, shownAtStart);
        QFETCH(int, expected);
        // Store and frame both start from the row's value, even one out of range, so a change in
        // either after OK comes from the command.
        klvr::Settings().write(QStringLiteral("MaxImageSize"), current);
        m_frame.m_nMaxImageSize = current;
        m_prompt.onShown = [&](QDialog& dialog) {
            auto* slider = dialog.findChild<QSlider*>(QStringLiteral("slider1017"));
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("label1035"));
            QVERIFY(slider && label);
            QCOMPARE(slider->value(), shownAtStart);
            QCOMPARE(label->text(), pixels(shownAtStart));
            if (action == QLatin1String("end"))
                QTest::keyClick(slider, Qt::Key_End);
            else if (action == QLatin1String("home"))
                QTest::keyClick(slider, Qt::Key_Home);
            else if (action == QLatin1String("right"))
                QTest::keyClick(slider, Qt::Key_Right);
            else if (action == QLatin1String("reset"))
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("button1034")), Qt::LeftButton);
            // Slider, label and m_nMaxSize must agree while the dialog is still open, not just
            // after OK.
            QCOMPARE(slider->value(), expected);
            QCOMPARE(label->text(), pixels(expected));
            // The cast is unchecked and relies on the Max image size command running a
            // CImageSizeDlg.
            QCOMPARE(static_cast<CImageSizeDlg&>(dialog).m_nMaxSize, expected);
            QCOMPARE(m_frame.maxImageSize(), current); // nothing applied before OK
            finish(dialog, QStringLiteral("ok"));
        };
        QVERIFY(m_commands->onCommand(klvr::cmd::MaxImageSize));

        QCOMPARE(m_prompt.dialogsRun, 1);
        QCOMPARE(m_frame.maxImageSize(), expected);
        // maxImageSize() clamps while reading, so in the "stored 9000" row it would give 4000 even
        // if OK had stored nothing. The fallback -1 lies outside the range and exposes a missing
        // key.
        QCOMPARE(klvr::Settings().readInt(QStringLiteral("MaxImageSize"), -1), expected);
        QCOMPARE(m_redraws, 0); // open pictures keep their size
    }

    void maxImageSizeCancelChangesNothing_data() { closingWithoutOk(); }

    void maxImageSizeCancelChangesNothing()
    {
        QFETCH(QString, how);
        // Differs from the default 820, so the reset below really moves the slider and there is
        // something to discard.
        klvr::Settings().write(QStringLiteral("MaxImageSize"), 1500);
        m_frame.m_nMaxImageSize = 1500;
        const QByteArray before = storeBytes();
        m_prompt.onShown = [&](QDialog& dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("button1034")), Qt::LeftButton);
            // Confirms that the reset reached the dialog; otherwise the unchanged store and frame
            // would prove nothing.
            QCOMPARE(dialog.findChild<QSlider*>(QStringLiteral("slider1017"))->value(), 820);
            finish(dialog, how);
        };
        QVERIFY(m_commands->onCommand(klvr::cmd::MaxImageSize));

        QCOMPARE(m_prompt.dialogsRun, 1);
        QCOMPARE(storeBytes(), before);
        QCOMPARE(m_frame.maxImageSize(), 1500);
    }
};

// Dialogs are widgets and need the QApplication this macro creates, unlike the guiless main of the
// plain settings test.
QTEST_MAIN(TestSettingsDialogs)
#include "test_settingsdialogs.moc"

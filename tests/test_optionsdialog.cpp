// The start-choice dialog on its real widgets, with and without a camera.
#include "app/OptionsDialog.h"
#include "support/ScriptedPrompt.h"
#include "capture/DevMan.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Stands in for the machine's capture devices: a row decides through the list of names whether
// there is a camera.
class FakeDevices : public klvr::DevMan {
public:
    explicit FakeDevices(QStringList names) : m_names(std::move(names)) {}
    QStringList videoInputNames() const override { return m_names; }

private:
    QStringList m_names;
};


// Null when the dialog has no such button, so startChoice checks all three before it uses them.
QRadioButton* radio(QDialog& dialog, int id)
{
    return dialog.findChild<QRadioButton*>(QStringLiteral("radio%1").arg(id));
}

// Acts on the dialog: "ok", "workspace", "webcam" (a radio, then OK), "software", "escape".
void act(QDialog& dialog, const QString& action)
{
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    if (action == QLatin1String("workspace")) {
        QTest::mouseClick(radio(dialog, 1029), Qt::LeftButton);
        QTest::mouseClick(ok, Qt::LeftButton);
    } else if (action == QLatin1String("webcam")) {
        QTest::mouseClick(radio(dialog, 1026), Qt::LeftButton);
        QTest::mouseClick(ok, Qt::LeftButton);
    } else if (action == QLatin1String("software")) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("button1030")), Qt::LeftButton);
    } else if (action == QLatin1String("escape")) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
    } else {
        // Any other action, "ok" among them, accepts the dialog with its radios as they stand.
        QTest::mouseClick(ok, Qt::LeftButton);
    }
}

} // namespace

// startChoice goes through the whole call with a scripted prompt; escapeLeavesTheChoiceAlone
// builds the dialog directly, to start from a choice that is not the default.
class TestOptionsDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        // Set before the first test function runs, so that settings kept under this folder neither
        // come from the user's own nor end up there.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    void startChoice_data()
    {
        QTest::addColumn<QStringList>("cameras");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        const QStringList camera{QStringLiteral("USB Camera")};
        QTest::newRow("OK untouched opens an image") << camera << "ok" << 1;
        QTest::newRow("workspace") << camera << "workspace" << 2;
        QTest::newRow("webcam") << camera << "webcam" << 3;
        QTest::newRow("just the software") << camera << "software" << 0;
        QTest::newRow("Escape") << camera << "escape" << 0;
        // The click falls on a disabled radio and changes nothing, so OK accepts the image radio
        // that was checked from the start: 1.
        QTest::newRow("no camera: webcam cannot be picked") << QStringList() << "webcam" << 1;
        QTest::newRow("no camera: workspace") << QStringList() << "workspace" << 2;
    }

    void startChoice()
    {
        QFETCH(QStringList, cameras);
        QFETCH(QString, action);
        QFETCH(int, expected);
        const FakeDevices devices(cameras);
        klvr::test::ScriptedPrompt prompt;
        // Everything about the untouched dialog is checked before act, which ends it. A failing
        // check returns from this lambda, not from the test function.
        prompt.onShown = [&](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Kelvara Software - KLVR"));
            QVERIFY(radio(dialog, 1025) && radio(dialog, 1029) && radio(dialog, 1026));
            QVERIFY(radio(dialog, 1025)->isChecked());
            QCOMPARE(radio(dialog, 1026)->isEnabled(), !cameras.isEmpty());
            QCOMPARE(radio(dialog, 1026)->text(), QStringLiteral("Go to your webcam to capture an image"));
            QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
            act(dialog, action);
            QVERIFY(!radio(dialog, 1026)->isChecked() || !cameras.isEmpty());
        };
        QCOMPARE(klvr::runStartChoice(prompt, devices), expected);
        QCOMPARE(prompt.dialogsRun, 1);
        // The software button and Escape both give 0; the dialog result tells them apart, Accepted
        // for the button and Rejected for Escape.
        QCOMPARE(prompt.lastResult, int(action == QLatin1String("escape") ? QDialog::Rejected : QDialog::Accepted));
    }

    // Escape leaves whatever the choice was; the software button always clears it.
    void escapeLeavesTheChoiceAlone()
    {
        const FakeDevices devices({QStringLiteral("cam")});
        for (const auto& [action, expected] : {std::pair{QStringLiteral("escape"), 2},
                                               std::pair{QStringLiteral("software"), 0}}) {
            // Neither action picks 2, so a 2 afterwards means that nothing was written. The dialog
            // changes this variable itself, so it has to outlive the dialog.
            int choice = 2;
            COptionsDlg dialog(choice, devices);
            dialog.show();
            // The events are sent once the window is really on screen.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            act(dialog, action);
            QCOMPARE(choice, expected);
        }
    }
};

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestOptionsDialog)
#include "test_optionsdialog.moc"

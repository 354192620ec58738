// The capture dialog and the webcam command on their real widgets, with cameras the test owns
// and, where the machine has none, with Qt Multimedia itself.
#include "common/CommandIds.h"
#include "app/CommandRouter.h"
#include "app/DocumentManager.h"
#include "common/FrameStateBlock.h"
#include "app/KelvaraApp.h"
#include "app/MainFrame.h"
#include "capture/CameraControlsDlg.h"
#include "capture/CapturePreview.h"
#include "capture/Capturer.h"
#include "capture/DevMan.h"
#include "capture/PropertiesDlg.h"
#include "capture/VideoSettingsDlg.h"
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "support/FakeCamera.h"
#include "support/Fixtures.h"
#include "support/CaptureDialogParts.h"
#include "support/ScriptedPrompt.h"
#include "support/VideoFrames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using klvr::test::FakeCamera;
using klvr::test::FakeCameraSystem;
using klvr::test::ScriptedPrompt;
using PF = QVideoFrameFormat::PixelFormat;
using Kind = klvr::CameraControl::Kind;
using klvr::test::button;
using klvr::test::child;
using klvr::test::deviceList;
using klvr::test::preview;

namespace {

// Drives the capture dialog from callbacks: a test puts handlers in a Rig, starts the dialog
// through run() or a whole CKelvaraApp, and the prompt's onShown passes each shown dialog to the
// handlers. Frames enter through FakeCamera::deliverPicture. The grabbed picture comes back as DIB
// bytes, or as a document when the app ran the command. A failed check inside a handler leaves
// just that lambda, and a handler that never runs checks nothing, so several tests set a flag or
// counter there and check it afterwards.
const QString kBusy = QStringLiteral("Please check the device connection\nand make sure that the device is not being "
                                     "used by another application or user.");

// A null widget records a failure and skips the click, but QVERIFY returns from this helper only,
// so the calling test goes on.
void click(QWidget* widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Compares channel by channel with an inclusive bound and ignores alpha: 250 against 244 passes,
// 250 against 243 does not. Pictures that were scaled or went through a YUV format such as NV12
// need this slack.
bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The fake devices, the capturer over them and a prompt whose dialogs the test acts on: the
// capture dialog through `onCapture`, its two sub-dialogs through their own handlers.
struct Rig {
    // The declaration order matters: devices is built over system, and capturer over devices and
    // prompt. Destruction runs in reverse, so the capturer goes before what it refers to.
    FakeCameraSystem system;
    klvr::DevMan devices{system};
    ScriptedPrompt prompt;
    klvr::Capturer capturer{devices, prompt};
    // The handlers are read anew at each shown dialog, so a test may replace one between two runs.
    std::function<void(CPropertiesDlg&)> onCapture;
    std::function<void(CVideoSettingsDlg&)> onSettings;
    std::function<void(CCameraControlsDlg&)> onControls;

    explicit Rig(QStringList names = {QStringLiteral("USB Camera")})
    {
        system.names = std::move(names);
        // Captures this, so a Rig has to stay where it was built; a copy or move would leave the
        // prompt calling into the old object.
        prompt.onShown = [this](QDialog& dialog) { klvr::test::actOnDialog(dialog, onCapture, onSettings, onControls); };
    }
    // Runs the dialog without the app or the command in front of it. The result is empty after
    // Cancel and holds the frame as a DIB after Grab.
    QByteArray run() { return klvr::runCaptureDialog(prompt, capturer); }
    // Start choice 3 takes InitInstance straight to the webcam command, while 0 leaves the capture
    // for the test to start. The capture hook refers to this Rig, so the Rig is declared before
    // the app and outlives it.
    CKelvaraApp::Hooks hooks(int startChoice = 0)
    {
        return {[startChoice](klvr::UiPrompt&) { return startChoice; },
                [this](klvr::UiPrompt& p, const QStringList&) { return klvr::runCaptureDialog(p, capturer); }, {}, {}};
    }
};

// Presses the tool button that the bar made for the router's action, so the bar, the action and
// the command are tested together instead of calling execute directly.
void clickCaptureBarButton(CKelvaraApp& app)
{
    auto* bar = qobject_cast<QToolBar*>(app.mainFrame()->bar(klvr::FrameStateBlock::CaptureBar));
    QVERIFY(bar);
    click(bar->widgetForAction(app.router()->action(klvr::cmd::WebcamCapture)));
}

} // namespace

// Qt Test runs each private slot as a test of its own, apart from initTestCase, which comes first,
// and the _data slot, which supplies rows to the test of the same name.
class TestCaptureDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void oneDeviceIsListedSelectedAndRunning();
    void deviceChangeRestartsThePreview();
    void grabAtStartMakesAJobOfTheFittedFrame();
    void captureBarButtonAndCancel();
    void videoSettingsChangeTheFrameSize();
    void propertiesAdjustTheCamera();
    void noDeviceAtTheCommand();
    void deviceGoneAfterTheCommand_data();
    void deviceGoneAfterTheCommand();
    void busyDevice();
    void qtMultimediaWithoutCamera();

private:
    // A member, so that the directory lasts through all the tests; it is removed with the test
    // object.
    QTemporaryDir m_config;
};

void TestCaptureDialog::initTestCase()
{
    // Has to happen before the first app is created, so that what is stored under the XDG
    // configuration directory lands in the temporary one and not in the user's own.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

void TestCaptureDialog::oneDeviceIsListedSelectedAndRunning()
{
    Rig rig;
    const QImage scene = klvr::test::quadrants(640, 480);
    // Stays false if the dialog is never shown, in which case none of the checks in the handler
    // would have run.
    bool acted = false;
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        acted = true;
        QCOMPARE(dialog.windowTitle(), QString("Kelvara Software - KLVR"));
        QComboBox* list = deviceList(dialog);
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(list->currentText(), QString("USB Camera"));
        FakeCamera* camera = rig.system.last();
        // The dialog has selected and started the camera before the handler gets control, so no
        // click is needed to see it running.
        QVERIFY(camera && camera->isActive());
        QCOMPARE(camera->starts, 1);
        // Buttons are looked up by id: 1031 opens the camera controls, 1032 the video settings, 1
        // is Grab and 2 is Cancel.
        QVERIFY(!button(dialog, 1031)->isEnabled()); // the camera offers no controls
        QVERIFY(button(dialog, 1032)->isEnabled());
        QVERIFY(!button(dialog, 1)->isEnabled()); // nothing to grab before the first frame

        camera->deliverPicture(scene);
        QCOMPARE(preview(dialog)->picture(), scene);
        QVERIFY(preview(dialog)->isVisible());
        QVERIFY(button(dialog, 1)->isEnabled());
        click(button(dialog, 2)); // Cancel
    };
    // A frame had arrived before Cancel, so the empty result shows that a cancelled dialog drops
    // it.
    QVERIFY(rig.run().isEmpty());
    QVERIFY(acted);
    QCOMPARE(rig.prompt.lastResult, int(QDialog::Rejected));
    QVERIFY(!rig.system.last()->isActive()); // closing stops the camera
    QVERIFY(rig.prompt.messages.empty());
}

// Picking another device must destroy the old camera, open the new one and put the dialog back to
// waiting for a first frame.
void TestCaptureDialog::deviceChangeRestartsThePreview()
{
    Rig rig({"Camera A", "Camera B"});
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        FakeCamera* first = rig.system.last();
        bool firstGone = false;
        // The fake reports its own destruction through this flag. After the key press below, first
        // dangles and only firstGone may be read.
        first->destroyed = &firstGone;
        first->deliverPicture(klvr::test::filled(640, 480, Qt::red));
        QCOMPARE(preview(dialog)->picture().pixel(0, 0), qRgb(255, 0, 0));

        QComboBox* list = deviceList(dialog);
        list->setFocus();
        // A real key press on the focused list takes the same path as a user's choice.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentText(), QString("Camera B"));
        QVERIFY(firstGone);
        QCOMPARE(rig.system.opened.size(), std::size_t(2));
        // The first member of an entry is the device's index in the list, so 1 is Camera B.
        QCOMPARE(rig.system.opened.back().first, 1);
        FakeCamera* second = rig.system.last();
        QVERIFY(second->isActive());
        QVERIFY(preview(dialog)->picture().isNull()); // the old camera's picture is gone
        QVERIFY(!button(dialog, 1)->isEnabled());

        second->deliverPicture(klvr::test::filled(640, 480, Qt::blue));
        QCOMPARE(preview(dialog)->picture().pixel(0, 0), qRgb(0, 0, 255));
        click(button(dialog, 1)); // Grab
    };
    const QImage grabbed = klvr::imageFromDib(rig.run());
    // Blue came only from the second camera, so a leftover red frame from the first would show up
    // here.
    QCOMPARE(grabbed.pixel(0, 0), qRgb(0, 0, 255));
}

void TestCaptureDialog::grabAtStartMakesAJobOfTheFittedFrame()
{
    Rig rig;
    // Larger than the biggest picture the app keeps, so the grab has to be scaled; NV12 also sends
    // it through a colour conversion.
    rig.system.modes = {klvr::test::videoMode(1000, 500, PF::Format_NV12)};
    const QImage scene = klvr::test::quadrants(1000, 500);
    CKelvaraApp* appSeen = nullptr;
    CKelvaraApp app(rig.prompt, rig.devices, rig.hooks(3));
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        // The start choice runs once the main window is there, and the dialog sits on it.
        QVERIFY(app.mainFrame());
        QCOMPARE(dialog.parentWidget(), app.mainFrame());
        appSeen = &app;
        FakeCamera* camera = rig.system.last();
        // The white frame is there to be replaced: if Grab took the first frame and not the
        // latest, the colour checks below would fail.
        camera->deliverPicture(klvr::test::filled(1000, 500, Qt::white));
        camera->deliverPicture(scene); // the frame on screen when Grab is pressed
        click(button(dialog, 1));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    };
    QVERIFY(app.InitInstance({"klvr"}));
    QVERIFY(appSeen);
    CKelvaraDoc* doc = app.documents()->activeDocument();
    QVERIFY(doc);
    QCOMPARE(doc->name(), QString("CapturedPicture1.jpg"));
    // The new document counts as modified even though its edited picture still equals the
    // original, as checked below.
    QVERIFY(doc->IsModified());
    const QImage& picture = *doc->edited();
    // Both sides shrink by the same factor: 1000 * 0.82 = 820 and 500 * 0.82 = 410, so the 2:1
    // shape is kept.
    QCOMPARE(picture.size(), QSize(820, 410)); // fitted to the maximum image size
    // The four points are the centres of the quadrants, far from the borders where scaling blends
    // neighbouring colours.
    for (const QPoint p : {QPoint(205, 102), QPoint(615, 102), QPoint(205, 307), QPoint(615, 307)}) {
        // Maps a point back to the unscaled scene in whole numbers: (205, 102) becomes (250, 124)
        // and (615, 307) becomes (750, 374).
        const QPoint source(p.x() * 1000 / 820, p.y() * 500 / 410);
        QVERIFY2(near(picture.pixel(p), scene.pixel(source)), qPrintable(QStringLiteral("at %1,%2").arg(p.x()).arg(p.y())));
    }
    QCOMPARE(*doc->original(), picture);
    QVERIFY(!rig.system.last()->isActive());
    QVERIFY(rig.prompt.messages.empty());

    // The next grab is the second captured picture.
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        rig.system.last()->deliverPicture(scene);
        click(button(dialog, 1));
    };
    // This time the command comes through the router and not from the start choice, yet the
    // numbering of captured pictures carries on.
    app.router()->execute(klvr::cmd::WebcamCapture);
    QCOMPARE(app.documents()->activeDocument()->name(), QString("CapturedPicture2.jpg"));
    QCOMPARE(int(app.documents()->documentCount()), 2);
}

void TestCaptureDialog::captureBarButtonAndCancel()
{
    Rig rig;
    CKelvaraApp app(rig.prompt, rig.devices, rig.hooks());
    QVERIFY(app.InitInstance({"klvr"}));
    // Counts across both handlers, which shows that each click on the bar opens the dialog exactly
    // once.
    int shown = 0;
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        ++shown;
        rig.system.last()->deliverPicture(klvr::test::filled(640, 480, Qt::red));
        // Escape rejects the dialog, so no document appears although a frame was ready to grab.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    };
    clickCaptureBarButton(app);
    QCOMPARE(shown, 1);
    QCOMPARE(int(app.documents()->documentCount()), 0);

    rig.onCapture = [&](CPropertiesDlg& dialog) {
        ++shown;
        // The frame has to arrive before Return, because Grab is disabled until there is one and
        // the key would do nothing.
        rig.system.last()->deliverPicture(klvr::test::filled(640, 480, Qt::red));
        QTest::keyClick(&dialog, Qt::Key_Return); // Grab is the default button
    };
    clickCaptureBarButton(app);
    QCOMPARE(shown, 2);
    QCOMPARE(int(app.documents()->documentCount()), 1);
}

void TestCaptureDialog::videoSettingsChangeTheFrameSize()
{
    Rig rig;
    // Four modes but two sizes. 320 x 240 comes at 30 fps in NV12 alone and at 15 fps in NV12 and
    // YUYV, so each choice narrows what the next list offers.
    rig.system.modes = {klvr::test::videoMode(640, 480), klvr::test::videoMode(320, 240, PF::Format_NV12, 30),
                        klvr::test::videoMode(320, 240, PF::Format_NV12, 15),
                        klvr::test::videoMode(320, 240, PF::Format_YUYV, 15)};
    const QImage scene = klvr::test::quadrants(320, 240);
    int settingsShown = 0;
    // Runs nested inside the capture handler, during its click on 1032; that click returns once
    // the settings dialog has closed.
    rig.onSettings = [&](CVideoSettingsDlg& settings) {
        ++settingsShown;
        auto* resolution = child<QComboBox>(settings, "resolution");
        auto* rate = child<QComboBox>(settings, "frameRate");
        auto* format = child<QComboBox>(settings, "pixelFormat");
        QCOMPARE(resolution->count(), 2);
        QCOMPARE(resolution->currentText(), QString("640 \u00d7 480"));
        QCOMPARE(format->currentText(), QString("BGRA8888"));
        resolution->setFocus();
        QTest::keyClick(resolution, Qt::Key_Down);
        QCOMPARE(resolution->currentText(), QString("320 \u00d7 240"));
        // Three modes have this size but only two distinct rates, since both 15 fps modes share
        // one entry. The higher rate is listed first.
        QCOMPARE(rate->count(), 2);
        QCOMPARE(rate->itemText(0), QString("30 fps"));
        QCOMPARE(format->count(), 1); // at 30 fps only NV12
        rate->setFocus();
        QTest::keyClick(rate, Qt::Key_Down);
        QCOMPARE(rate->currentText(), QString("15 fps"));
        // The format list is refilled when the rate changes: NV12 and YUYV both exist at 15 fps.
        QCOMPARE(format->count(), 2);
        format->setFocus();
        QTest::keyClick(format, Qt::Key_Down);
        QCOMPARE(format->currentText(), QString("YUYV"));
        click(settings.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    };
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        FakeCamera* camera = rig.system.last();
        camera->deliverPicture(klvr::test::filled(640, 480, Qt::red));
        click(button(dialog, 1032));
        QCOMPARE(settingsShown, 1);
        // The same camera object takes the new mode; it is not closed and opened again, so the
        // pointer fetched above stays valid.
        QCOMPARE(camera->mode(), klvr::test::videoMode(320, 240, PF::Format_YUYV, 15));
        QCOMPARE(camera->stops, 1); // stopped for the settings, then started again
        QCOMPARE(camera->starts, 2);
        QVERIFY(camera->isActive());
        QVERIFY(!button(dialog, 1)->isEnabled()); // a frame at the new size is awaited
        camera->deliverPicture(scene);
        QCOMPARE(preview(dialog)->picture().size(), QSize(320, 240));
        click(button(dialog, 1));
    };
    const QByteArray frame = rig.run();
    const QImage grabbed = klvr::imageFromDib(frame);
    QCOMPARE(grabbed.size(), QSize(320, 240));
    // These points are the centres of the upper left and lower right quadrants. YUYV does not keep
    // colours exactly, hence the tolerance.
    QVERIFY(near(grabbed.pixel(80, 60), scene.pixel(80, 60)));
    QVERIFY(near(grabbed.pixel(240, 180), scene.pixel(240, 180)));
}

void TestCaptureDialog::propertiesAdjustTheCamera()
{
    Rig rig;
    // Each entry gives the kind, the lowest and highest value and the current one. Focus can also
    // be automatic and starts that way; the other two cannot.
    rig.system.controls = {{Kind::Zoom, 1, 4, 1, false, false}, {Kind::Focus, 0, 1, 0.5, true, true},
                           {Kind::Brightness, -2, 2, 0, false, false}};
    rig.onControls = [&](CCameraControlsDlg& controls) {
        QCOMPARE(controls.windowTitle(), QString("Properties"));
        QVERIFY(!controls.findChild<QSlider*>("sliderExposure")); // not offered
        auto* zoom = child<QSlider>(controls, "sliderZoom");
        zoom->setFocus();
        // End moves the slider to its maximum, which must reach the camera as exactly 4.0, the top
        // of the zoom range.
        QTest::keyClick(zoom, Qt::Key_End);
        auto* focus = child<QSlider>(controls, "sliderFocus");
        auto* autoFocus = child<QCheckBox>(controls, "autoFocus");
        QVERIFY(autoFocus->isChecked());
        // While the camera focuses by itself the slider is locked; clearing the box hands control
        // back to it.
        QVERIFY(!focus->isEnabled());
        click(autoFocus);
        QVERIFY(focus->isEnabled());
        QVERIFY(!controls.findChild<QCheckBox*>("autoZoom"));
        click(controls.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close));
    };
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        FakeCamera* camera = rig.system.last();
        QVERIFY(button(dialog, 1031)->isEnabled());
        click(button(dialog, 1031));
        // Two changes for two user actions: filling the sliders when the dialog opens must not
        // write anything to the camera.
        QCOMPARE(camera->controlChanges.size(), std::size_t(2));
        QVERIFY(camera->controlChanges[0].kind == Kind::Zoom);
        QCOMPARE(camera->controlChanges[0].value, 4.0);
        QVERIFY(!camera->controlChanges[0].automatic);
        QVERIFY(camera->controlChanges[1].kind == Kind::Focus);
        // Switching automatic focus off sends the current value, 0.5, along with the new state,
        // though the slider was not moved.
        QCOMPARE(camera->controlChanges[1].value, 0.5);
        QVERIFY(!camera->controlChanges[1].automatic);
        QVERIFY(camera->isActive()); // the preview keeps running
        QCOMPARE(camera->starts, 1);
        click(button(dialog, 2));
    };
    rig.run();
}

void TestCaptureDialog::noDeviceAtTheCommand()
{
    Rig rig{QStringList()};
    CKelvaraApp app(rig.prompt, rig.devices, rig.hooks(3));
    QVERIFY(app.InitInstance({"klvr"}));
    // The command checks for devices first, so with none it only warns and no dialog is run.
    QCOMPARE(rig.prompt.dialogsRun, 0);
    QCOMPARE(int(rig.prompt.messages.size()), 1);
    QCOMPARE(rig.prompt.messages[0].text, QString("Unable to find any video device!"));
    QVERIFY(rig.prompt.messages[0].icon == klvr::Prompt::Icon::Warning);
    // The bar button stays usable after the warning, and each try warns once more.
    clickCaptureBarButton(app);
    QCOMPARE(int(rig.prompt.messages.size()), 2);
    QCOMPARE(rig.prompt.dialogsRun, 0);
}

void TestCaptureDialog::deviceGoneAfterTheCommand_data()
{
    QTest::addColumn<int>("listings"); // how many listings still see the camera
    QTest::addColumn<QString>("message");
    // True expects the Error icon, false the Warning icon.
    QTest::addColumn<bool>("errorIcon");
    // Entries expected in the dialog's list; the list is enabled only if there is at least one.
    QTest::addColumn<int>("listed");
    // The command sees the camera, the dialog's list does not.
    QTest::newRow("gone when the dialog lists") << 1 << "No video capture device found!" << true << 0;
    // Listed by the command and by the dialog, gone when opened.
    QTest::newRow("gone when opened") << 2 << "Can't find Video capture device!" << false << 1;
}

void TestCaptureDialog::deviceGoneAfterTheCommand()
{
    QFETCH(int, listings);
    QFETCH(QString, message);
    QFETCH(bool, errorIcon);
    QFETCH(int, listed);
    Rig rig;
    // The command uses up the first listing and the dialog the second. With 1 the dialog finds
    // nothing to list; with 2 it lists the camera, which is missing once it is to be opened.
    rig.system.vanishAfterListings = listings;
    CKelvaraApp app(rig.prompt, rig.devices, rig.hooks());
    QVERIFY(app.InitInstance({"klvr"}));
    bool acted = false;
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        acted = true;
        // The message is already there when the handler starts, because the dialog picks its
        // device while it is being set up.
        QCOMPARE(int(rig.prompt.messages.size()), 1);
        QCOMPARE(rig.prompt.messages[0].text, message);
        QVERIFY(rig.prompt.messages[0].icon == (errorIcon ? klvr::Prompt::Icon::Error : klvr::Prompt::Icon::Warning));
        QCOMPARE(deviceList(dialog)->count(), listed);
        QCOMPARE(deviceList(dialog)->isEnabled(), listed > 0);
        QVERIFY(!button(dialog, 1031)->isEnabled());
        QVERIFY(!button(dialog, 1032)->isEnabled());
        QVERIFY(!button(dialog, 1)->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Return); // Grab cannot be pressed
        // Still visible, so Return neither accepted nor closed the dialog while Grab was disabled.
        QVERIFY(dialog.isVisible());
        click(button(dialog, 2));
    };
    app.router()->execute(klvr::cmd::WebcamCapture);
    QVERIFY(acted);
    // No camera was ever opened in either row, so this test must not ask the system for its last
    // one.
    QVERIFY(rig.system.opened.empty());
    QCOMPARE(int(app.documents()->documentCount()), 0);
}

void TestCaptureDialog::busyDevice()
{
    Rig rig;
    // The camera can be listed and opened but fails when started, unlike the vanished device
    // above.
    rig.system.camerasFailOnStart = true;
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        QCOMPARE(int(rig.prompt.messages.size()), 1);
        QCOMPARE(rig.prompt.messages[0].text, kBusy);
        QVERIFY(!button(dialog, 1)->isEnabled());
        QVERIFY(dialog.isVisible()); // the user may pick another camera or cancel
        click(button(dialog, 2));
    };
    QVERIFY(rig.run().isEmpty());
}

void TestCaptureDialog::qtMultimediaWithoutCamera()
{
    ScriptedPrompt prompt;
    klvr::DevMan devices; // Qt Multimedia's own
    // The expected messages hold only without a camera, so the test is skipped where one is
    // present.
    if (!devices.videoInputNames().isEmpty())
        QSKIP("this machine has a camera");
    klvr::Capturer capturer(devices, prompt);
    CKelvaraApp app(prompt, devices,
                    {[](klvr::UiPrompt&) { return 3; },
                     [&](klvr::UiPrompt& p, const QStringList&) { return klvr::runCaptureDialog(p, capturer); }, {}, {}});
    QVERIFY(app.InitInstance({"klvr"}));
    QCOMPARE(prompt.dialogsRun, 0);
    QCOMPARE(prompt.messages.at(0).text, QString("Unable to find any video device!"));

    // The dialog itself, as when the camera went between the command and the dialog.
    prompt.onShown = [](QDialog& dialog) { click(button(dialog, 2)); };
    QVERIFY(klvr::runCaptureDialog(prompt, capturer).isEmpty());
    QCOMPARE(prompt.messages.at(1).text, QString("No video capture device found!"));
    // Selecting a name that is not found returns false and shows its own message.
    QVERIFY(!capturer.SelectDevice("USB Camera"));
    QCOMPARE(prompt.messages.at(2).text, QString("Can't find Video capture device!"));
    // With no device selected Run fails quietly, so the message count stays at three.
    QVERIFY(!capturer.Run());
    QCOMPARE(int(prompt.messages.size()), 3);
}

// Creates a QApplication, which the real widgets need. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCaptureDialog)
#include "test_capturedialog.moc"

// The capture flow through the real camera stack: Qt Multimedia, GStreamer and the test camera
// plugin built beside the program (two cameras showing colour bars), on the real widgets.
#include "app/DocumentManager.h"
#include "app/KelvaraApp.h"
#include "app/MainFrame.h"
#include "app/OptionsDialog.h"
#include "capture/CameraControlsDlg.h"
#include "capture/CapturePreview.h"
#include "capture/Capturer.h"
#include "capture/DevMan.h"
#include "capture/PropertiesDlg.h"
#include "capture/VideoSettingsDlg.h"
#include "common/CommandIds.h"
#include "app/CommandRouter.h"
#include "common/FrameStateBlock.h"
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "support/CaptureDialogParts.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>

#include <gst/gst.h>

Q_DECLARE_METATYPE(klvr::VideoMode)

using klvr::test::ScriptedPrompt;
using PF = QVideoFrameFormat::PixelFormat;
using klvr::test::button;
using klvr::test::child;
using klvr::test::deviceList;
using klvr::test::preview;

namespace {

const QString kFirst = QStringLiteral("KLVR Test Camera");
const QString kSecond = QStringLiteral("KLVR Test Camera 2");
const QString kPlugin = QStringLiteral(KLVR_TEST_CAMERA_DIR "/libgstklvrtestcamera.so");
// Generous: the sanitizer builds run several times slower, on a machine shared with others.
constexpr int kWait = 20000;


void click(QWidget* widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
}

QStringList items(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

// What a colour may differ by after the camera's YUV or JPEG coding and the conversion back.
constexpr int kTolerance = 48;

bool near(QRgb seen, QRgb expected)
{
    return std::abs(qRed(seen) - qRed(expected)) <= kTolerance && std::abs(qGreen(seen) - qGreen(expected)) <= kTolerance
           && std::abs(qBlue(seen) - qBlue(expected)) <= kTolerance;
}

QString rgbText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Checks `picture` against a camera's pattern: seven bars of full colours across the upper part
// (white, yellow, cyan, green, magenta, red, blue); below them at the left, the first camera
// has a navy block and the second its white bar. Empty when it matches, else what differs.
QString patternMismatch(const QImage& picture, int camera)
{
    if (picture.isNull())
        return QStringLiteral("no picture");
    static const QRgb bars[] = {qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(0, 255, 0),
                                qRgb(255, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};
    const int w = picture.width();
    const int h = picture.height();
    QString mismatch;
    for (int k = 0; k < 7; ++k) {
        const QPoint at(int((k + 0.5) * w / 7), h / 3);
        const QRgb seen = picture.pixel(at);
        if (!near(seen, bars[k]))
            mismatch += QStringLiteral("bar %1 at %2,%3 is %4, not %5; ").arg(k).arg(at.x()).arg(at.y()).arg(rgbText(seen), rgbText(bars[k]));
    }
    const QRgb low = picture.pixel(w / 14, h * 9 / 10);
    const bool navy = qBlue(low) > 100 && qRed(low) < 60 && qGreen(low) < 90 && qBlue(low) > qGreen(low) + 40;
    if (camera == 0 ? !navy : !near(low, bars[0]))
        mismatch += QStringLiteral("lower left is %1, not %2").arg(rgbText(low), camera == 0 ? QStringLiteral("navy") : QStringLiteral("white"));
    return mismatch;
}

// The first camera's picture as GStreamer itself turns it into RGB: videotestsrc's frame of
// `size` in `rawFormat` (GStreamer's name), with `colorimetry` stated or, empty, its default
// for the size, converted by videoconvert. Null when the pipeline fails.
QImage gstreamerPicture(QSize size, const QString& rawFormat, const QString& colorimetry)
{
    const QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("frame.bgrx"));
    QString caps = QStringLiteral("video/x-raw,format=%1,width=%2,height=%3").arg(rawFormat).arg(size.width()).arg(size.height());
    if (!colorimetry.isEmpty())
        caps += QStringLiteral(",colorimetry=(string)") + colorimetry;
    const QString description = QStringLiteral("videotestsrc pattern=smpte num-buffers=1 ! %1 ! videoconvert ! "
                                               "video/x-raw,format=BGRx ! filesink location=\"%2\"").arg(caps, out);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!pipeline) {
        qWarning("%s: %s", qPrintable(description), error ? error->message : "?");
        g_clear_error(&error);
        return {};
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    QFile file(out);
    if (!ended || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() != qsizetype(size.width()) * size.height() * 4)
        return {};
    return QImage(reinterpret_cast<const uchar*>(bytes.constData()), size.width(), size.height(), size.width() * 4,
                  QImage::Format_RGB32).copy();
}

// Where the pictures are compared: the middle of each of the seven bars and of the blocks
// below them, away from edges, where chroma subsampling and JPEG blocks change nothing.
QList<QPoint> colourPoints(QSize size)
{
    QList<QPoint> points;
    for (int k = 0; k < 7; ++k)
        points << QPoint(int((k + 0.5) * size.width() / 7), size.height() / 3);
    for (int k = 0; k < 7; ++k)
        points << QPoint(int((k + 0.5) * size.width() / 7), size.height() * 70 / 100);
    points << QPoint(size.width() / 14, size.height() * 9 / 10);
    return points;
}

// Empty when `seen` shows the same colours as `expected` within `tolerance` at each point.
QString colourMismatch(const QImage& seen, const QImage& expected, int tolerance)
{
    if (seen.isNull() || expected.isNull())
        return QStringLiteral("no picture");
    if (seen.size() != expected.size())
        return QStringLiteral("size %1x%2").arg(seen.width()).arg(seen.height());
    QString mismatch;
    for (const QPoint at : colourPoints(seen.size())) {
        const QRgb a = seen.pixel(at);
        const QRgb b = expected.pixel(at);
        if (std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
            || std::abs(qBlue(a) - qBlue(b)) > tolerance)
            mismatch += QStringLiteral("at %1,%2 %3, GStreamer %4; ").arg(at.x()).arg(at.y()).arg(rgbText(a), rgbText(b));
    }
    return mismatch;
}

QString modeText(const klvr::VideoMode& mode)
{
    return QStringLiteral("%1 %2x%3").arg(QVideoFrameFormat::pixelFormatToString(mode.pixelFormat)).arg(mode.size.width()).arg(mode.size.height());
}

// The real device list and capturer, and a prompt whose dialogs the test acts on.
struct Rig {
    klvr::DevMan devices;
    ScriptedPrompt prompt;
    std::unique_ptr<klvr::Capturer> capturer = std::make_unique<klvr::Capturer>(devices, prompt);
    std::function<void(CPropertiesDlg&)> onCapture;
    std::function<void(CVideoSettingsDlg&)> onSettings;
    std::function<void(COptionsDlg&)> onStartChoice;

    Rig()
    {
        prompt.onShown = [this](QDialog& dialog) { klvr::test::actOnDialog(dialog, onCapture, onSettings, onStartChoice); };
    }
    QByteArray run() { return klvr::runCaptureDialog(prompt, *capturer); }
};

// Picks `size` and `format` in the Video Settings dialog with the keyboard and presses OK.
void chooseMode(CVideoSettingsDlg& settings, const QString& size, const QString& format)
{
    auto* resolution = child<QComboBox>(settings, "resolution");
    auto* pixelFormat = child<QComboBox>(settings, "pixelFormat");
    QVERIFY(resolution && pixelFormat);
    resolution->setFocus();
    for (int i = 0; i < resolution->count() && resolution->currentText() != size; ++i)
        QTest::keyClick(resolution, resolution->currentIndex() + 1 < resolution->count() ? Qt::Key_Down : Qt::Key_Home);
    QCOMPARE(resolution->currentText(), size);
    pixelFormat->setFocus();
    for (int i = 0; i < pixelFormat->count() && pixelFormat->currentText() != format; ++i)
        QTest::keyClick(pixelFormat, pixelFormat->currentIndex() + 1 < pixelFormat->count() ? Qt::Key_Down : Qt::Key_Home);
    QCOMPARE(pixelFormat->currentText(), format);
    click(settings.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
}

} // namespace

class TestCaptureStack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void deviceListing();
    void eachFormat_data();
    void eachFormat();
    void coloursAsGStreamerConverts_data();
    void coloursAsGStreamerConverts();
    void startChoiceGrabMakesAJob();
    void formatSwitchRestartsTheStream();
    void chosenModeStaysForTheNextCapture();
    void cancelMakesNoJob();
    void closeWhileStreaming();
    void twoCameras();

private:
    QTemporaryDir m_config;
};

void TestCaptureStack::initTestCase()
{
    if (!QFileInfo::exists(kPlugin))
        QSKIP("GStreamer's plugin folder with the test camera is missing (" KLVR_TEST_CAMERA_DIR
              "): it is built only where libgstreamer1.0-dev is installed");
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

void TestCaptureStack::deviceListing()
{
    // This process asked for two cameras; without the variable there is one.
    QCOMPARE(klvr::DevMan().videoInputNames(), QStringList({kFirst, kSecond}));
    QProcess single;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("KLVR_TEST_CAMERAS"));
    environment.insert(QStringLiteral("KLVR_STACK_LIST_CAMERAS"), QStringLiteral("1"));
    single.setProcessEnvironment(environment);
    single.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(single.waitForFinished(kWait));
    QCOMPARE(single.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(single.readAllStandardOutput()).trimmed(), kFirst);

    // Each camera offers raw YUYV and NV12 and motion JPEG, at both sizes.
    Rig rig;
    QVERIFY(rig.capturer->SelectDevice(kFirst));
    const QList<klvr::VideoMode> modes = rig.capturer->camera()->modes();
    QStringList seen;
    for (const klvr::VideoMode& mode : modes)
        seen << modeText(mode);
    qInfo("formats: %s", qPrintable(seen.join(QStringLiteral(", "))));
    for (const PF format : {PF::Format_YUYV, PF::Format_NV12, PF::Format_Jpeg}) {
        for (const QSize size : {QSize(640, 480), QSize(1280, 720)}) {
            const auto offered = [&](const klvr::VideoMode& mode) { return mode.pixelFormat == format && mode.size == size; };
            QVERIFY2(std::any_of(modes.begin(), modes.end(), offered),
                     qPrintable(QVideoFrameFormat::pixelFormatToString(format)));
        }
    }
    QVERIFY(rig.prompt.messages.empty());
}

void TestCaptureStack::eachFormat_data()
{
    QTest::addColumn<klvr::VideoMode>("mode");
    ScriptedPrompt prompt;
    klvr::DevMan devices;
    klvr::Capturer capturer(devices, prompt);
    if (!capturer.SelectDevice(kFirst))
        return;
    for (const klvr::VideoMode& mode : capturer.camera()->modes())
        QTest::newRow(qPrintable(modeText(mode))) << mode;
}

void TestCaptureStack::eachFormat()
{
    QFETCH(klvr::VideoMode, mode);
    Rig rig;
    klvr::Capturer& capturer = *rig.capturer;
    QVERIFY(capturer.SelectDevice(kFirst));
    QVERIFY(capturer.SetVideoMode(mode));
    QVERIFY(capturer.Run());
    QTRY_VERIFY_WITH_TIMEOUT(capturer.framesCopiedSinceStart() >= 2, kWait);
    capturer.clearLiveFlag();
    const QImage frame = capturer.CreateFrameBitmap();
    QCOMPARE(frame.size(), mode.size);
    const QString mismatch = patternMismatch(frame, 0);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    capturer.Stop();
    QVERIFY(!capturer.camera()->isActive());
    QVERIFY(rig.prompt.messages.empty());
}

void TestCaptureStack::coloursAsGStreamerConverts_data()
{
    QTest::addColumn<QString>("size");        // as Video Settings lists it
    QTest::addColumn<QString>("format");      // as Video Settings lists it
    QTest::addColumn<QString>("colorimetry"); // what the camera's raw frames state; empty: nothing
    const QString sd = QStringLiteral("640 \u00d7 480");
    const QString hd = QStringLiteral("1280 \u00d7 720");
    for (const QString& format : {QStringLiteral("YUYV"), QStringLiteral("NV12"), QStringLiteral("MJPEG")}) {
        // Nothing stated: BT.601 for SD, BT.709 for HD.
        QTest::newRow(qPrintable(format + " SD")) << sd << format << QString();
        QTest::newRow(qPrintable(format + " HD")) << hd << format << QString();
    }
    // Frames that state their standard are taken by it, whatever their size; also full range.
    QTest::newRow("YUYV HD stating BT.601") << hd << "YUYV" << "bt601";
    QTest::newRow("NV12 HD stating BT.601") << hd << "NV12" << "bt601";
    QTest::newRow("YUYV SD stating BT.709") << sd << "YUYV" << "bt709";
    QTest::newRow("NV12 SD stating BT.709") << sd << "NV12" << "bt709";
    QTest::newRow("NV12 HD stating full-range BT.709") << hd << "NV12" << "1:3:5:1";
    QTest::newRow("YUYV SD stating full-range BT.601") << sd << "YUYV" << "1:4:0:0";
}

void TestCaptureStack::coloursAsGStreamerConverts()
{
    // Through the capture dialog: Video Settings picks the mode, the live preview shows the
    // frames and Grab keeps one; both against GStreamer's own conversion of the same frame.
    QFETCH(QString, size);
    QFETCH(QString, format);
    QFETCH(QString, colorimetry);
    qputenv("KLVR_TEST_CAMERA_COLORIMETRY", colorimetry.toUtf8());
    const auto restore = qScopeGuard([] { qunsetenv("KLVR_TEST_CAMERA_COLORIMETRY"); });
    const QSize pixels = size.startsWith("640") ? QSize(640, 480) : QSize(1280, 720);
    // The camera codes motion JPEG from the bars painted in RGB (its coding costs a few levels).
    const bool jpeg = format == "MJPEG";
    const QImage expected = gstreamerPicture(pixels, jpeg ? QStringLiteral("BGRx") : format == "YUYV" ? QStringLiteral("YUY2") : format,
                                             jpeg ? QString() : colorimetry);
    QVERIFY(!expected.isNull());
    // GStreamer rounds its fast conversion to within a few levels of the exact one.
    const int tolerance = jpeg ? 10 : 6;

    Rig rig;
    rig.onSettings = [&](CVideoSettingsDlg& settings) { chooseMode(settings, size, format); };
    QString previewMismatch = QStringLiteral("no frame shown");
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        QTRY_VERIFY_WITH_TIMEOUT(!preview(dialog)->picture().isNull(), kWait);
        click(button(dialog, 1032));
        QTRY_COMPARE_WITH_TIMEOUT(preview(dialog)->picture().size(), pixels, kWait);
        // A frame or two of the earlier mode may still be on its way.
        QTRY_VERIFY_WITH_TIMEOUT((previewMismatch = colourMismatch(preview(dialog)->picture(), expected, tolerance)).isEmpty(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(button(dialog, 1)->isEnabled(), kWait);
        click(button(dialog, 1));
    };
    const QImage grabbed = klvr::imageFromDib(rig.run());
    QVERIFY2(previewMismatch.isEmpty(), qPrintable("preview: " + previewMismatch));
    const QString mismatch = colourMismatch(grabbed, expected, tolerance);
    QVERIFY2(mismatch.isEmpty(), qPrintable("grabbed: " + mismatch));
    QVERIFY(rig.prompt.messages.empty());
}

void TestCaptureStack::startChoiceGrabMakesAJob()
{
    Rig rig;
    bool startChoiceShown = false;
    rig.onStartChoice = [&](COptionsDlg& dialog) {
        startChoiceShown = true;
        auto* webcam = child<QRadioButton>(dialog, QStringLiteral("radio1026"));
        QVERIFY(webcam && webcam->isEnabled());
        click(webcam);
        click(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    };
    QElapsedTimer opened;
    qint64 firstFrameAfter = -1;
    QImage shown;
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        QCOMPARE(items(*deviceList(dialog)), QStringList({kFirst, kSecond}));
        QCOMPARE(deviceList(dialog)->currentText(), kFirst);
        QTRY_VERIFY_WITH_TIMEOUT(!preview(dialog)->picture().isNull(), kWait);
        firstFrameAfter = opened.elapsed();
        // The test camera has no settings of its own, so Properties is greyed.
        QCOMPARE(button(dialog, 1031)->isEnabled(), !rig.capturer->camera()->controls().isEmpty());
        QVERIFY(button(dialog, 1032)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(button(dialog, 1)->isEnabled(), kWait);
        shown = preview(dialog)->picture();
        click(button(dialog, 1));
    };
    CKelvaraApp app(rig.prompt, rig.devices,
                    {[&](klvr::UiPrompt& p) { return klvr::runStartChoice(p, rig.devices); },
                     [&](klvr::UiPrompt& p, const QStringList&) {
                         opened.start();
                         return klvr::runCaptureDialog(p, *rig.capturer);
                     },
                     {},
                     {}});
    QVERIFY(app.InitInstance({"klvr"}));
    QVERIFY(startChoiceShown);
    qInfo("first frame %lld ms after the capture dialog opened", firstFrameAfter);

    CKelvaraDoc* doc = app.documents()->activeDocument();
    QVERIFY(doc);
    QCOMPARE(doc->name(), QString("CapturedPicture1.jpg"));
    const QImage& picture = *doc->edited();
    // The camera starts in its largest mode; the job is fitted to the maximum image size.
    QCOMPARE(shown.size(), QSize(1280, 720));
    QCOMPARE(picture.size(), QSize(820, 461));
    const QString mismatch = patternMismatch(picture, 0);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY(!rig.capturer->camera()->isActive());

    // The capture bar's button is enabled and runs the command again.
    auto* bar = qobject_cast<QToolBar*>(app.mainFrame()->bar(klvr::FrameStateBlock::CaptureBar));
    QVERIFY(bar);
    QAction* webcam = app.router()->action(klvr::cmd::WebcamCapture);
    app.router()->updateActions();
    QVERIFY(webcam->isEnabled());
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        QTRY_VERIFY_WITH_TIMEOUT(button(dialog, 1)->isEnabled(), kWait);
        click(button(dialog, 1));
    };
    click(bar->widgetForAction(webcam));
    QCOMPARE(app.documents()->activeDocument()->name(), QString("CapturedPicture2.jpg"));
    QVERIFY(rig.prompt.messages.empty());
}

void TestCaptureStack::formatSwitchRestartsTheStream()
{
    Rig rig;
    int settingsShown = 0;
    QString size;
    QString format;
    rig.onSettings = [&](CVideoSettingsDlg& settings) {
        ++settingsShown;
        auto* resolution = child<QComboBox>(settings, "resolution");
        auto* pixelFormat = child<QComboBox>(settings, "pixelFormat");
        QCOMPARE(items(*resolution), QStringList({"1280 \u00d7 720", "640 \u00d7 480"}));
        QCOMPARE(items(*child<QComboBox>(settings, "frameRate")), QStringList({"30 fps"}));
        QCOMPARE(items(*pixelFormat), QStringList({"YUYV", "NV12", "MJPEG"}));
        chooseMode(settings, size, format);
    };
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        QTRY_VERIFY_WITH_TIMEOUT(!preview(dialog)->picture().isNull(), kWait);
        const QList<std::tuple<QString, QString, QSize>> steps = {
            {"640 \u00d7 480", "MJPEG", QSize(640, 480)},
            {"1280 \u00d7 720", "NV12", QSize(1280, 720)},
            {"640 \u00d7 480", "YUYV", QSize(640, 480)}};
        for (const auto& [stepSize, stepFormat, pixels] : steps) {
            size = stepSize;
            format = stepFormat;
            click(button(dialog, 1032));
            QTRY_COMPARE_WITH_TIMEOUT(preview(dialog)->picture().size(), pixels, kWait);
            const QString mismatch = patternMismatch(preview(dialog)->picture(), 0);
            QVERIFY2(mismatch.isEmpty(), qPrintable(stepFormat + ": " + mismatch));
        }
        QTRY_VERIFY_WITH_TIMEOUT(button(dialog, 1)->isEnabled(), kWait);
        click(button(dialog, 1));
    };
    const QImage grabbed = klvr::imageFromDib(rig.run());
    QCOMPARE(settingsShown, 3);
    QCOMPARE(grabbed.size(), QSize(640, 480));
    const QString mismatch = patternMismatch(grabbed, 0);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY(rig.prompt.messages.empty());
}

void TestCaptureStack::chosenModeStaysForTheNextCapture()
{
    // The mode picked in Video Settings is the camera's mode the next time the dialog opens.
    Rig rig;
    QStringList shownNextTime;
    rig.onSettings = [&](CVideoSettingsDlg& settings) { chooseMode(settings, "640 \u00d7 480", "MJPEG"); };
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        QTRY_VERIFY_WITH_TIMEOUT(!preview(dialog)->picture().isNull(), kWait);
        click(button(dialog, 1032));
        QTRY_COMPARE_WITH_TIMEOUT(preview(dialog)->picture().size(), QSize(640, 480), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(button(dialog, 1)->isEnabled(), kWait);
        click(button(dialog, 1));
    };
    QCOMPARE(klvr::imageFromDib(rig.run()).size(), QSize(640, 480));

    rig.onSettings = [&](CVideoSettingsDlg& settings) {
        shownNextTime << child<QComboBox>(settings, "resolution")->currentText()
                      << child<QComboBox>(settings, "pixelFormat")->currentText();
        click(settings.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
    };
    QSize firstFrame;
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        QTRY_VERIFY_WITH_TIMEOUT(!preview(dialog)->picture().isNull(), kWait);
        firstFrame = preview(dialog)->picture().size();
        click(button(dialog, 1032));
        QTRY_VERIFY_WITH_TIMEOUT(button(dialog, 1)->isEnabled(), kWait);
        click(button(dialog, 1));
    };
    QCOMPARE(klvr::imageFromDib(rig.run()).size(), QSize(640, 480));
    QCOMPARE(firstFrame, QSize(640, 480));
    QCOMPARE(shownNextTime, QStringList({"640 \u00d7 480", "MJPEG"}));
    QVERIFY(rig.prompt.messages.empty());
}

void TestCaptureStack::cancelMakesNoJob()
{
    Rig rig;
    CKelvaraApp app(rig.prompt, rig.devices,
                    {[](klvr::UiPrompt&) { return 0; },
                     [&](klvr::UiPrompt& p, const QStringList&) { return klvr::runCaptureDialog(p, *rig.capturer); }, {}, {}});
    QVERIFY(app.InitInstance({"klvr"}));
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        QTRY_VERIFY_WITH_TIMEOUT(button(dialog, 1)->isEnabled(), kWait);
        click(button(dialog, 2));
    };
    app.router()->execute(klvr::cmd::WebcamCapture);
    QCOMPARE(rig.prompt.dialogsRun, 1);
    QCOMPARE(int(app.documents()->documentCount()), 0);
    QVERIFY(rig.prompt.messages.empty());
}

void TestCaptureStack::closeWhileStreaming()
{
    Rig rig;
    for (int round = 0; round < 3; ++round) {
        rig.onCapture = [&](CPropertiesDlg& dialog) {
            QTRY_VERIFY_WITH_TIMEOUT(!preview(dialog)->picture().isNull(), kWait);
            click(button(dialog, 2));
        };
        QVERIFY(rig.run().isEmpty());
        // A closed dialog leaves the camera really stopped: no frame comes any more.
        klvr::Camera* camera = rig.capturer->camera();
        QVERIFY(camera && !camera->isActive());
        QSignalSpy frames(camera, &klvr::Camera::frameArrived);
        QTest::qWait(300);
        QCOMPARE(frames.count(), 0);
    }

    // The camera let go while it streams, as at the end of the program.
    QVERIFY(rig.capturer->Run());
    QTRY_VERIFY_WITH_TIMEOUT(rig.capturer->framesCopiedSinceStart() >= 3, kWait);
    rig.capturer.reset();
    QTest::qWait(200);
    QVERIFY(rig.prompt.messages.empty());
}

void TestCaptureStack::twoCameras()
{
    Rig rig;
    rig.onCapture = [&](CPropertiesDlg& dialog) {
        QComboBox* list = deviceList(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(!preview(dialog)->picture().isNull(), kWait);
        QVERIFY2(patternMismatch(preview(dialog)->picture(), 0).isEmpty(), "the first camera shows");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentText(), kSecond);
        QTRY_VERIFY_WITH_TIMEOUT(patternMismatch(preview(dialog)->picture(), 1).isEmpty(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(button(dialog, 1)->isEnabled(), kWait);
        click(button(dialog, 1));
    };
    const QImage grabbed = klvr::imageFromDib(rig.run());
    const QString mismatch = patternMismatch(grabbed, 1);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY(rig.prompt.messages.empty());
}

int main(int argc, char** argv)
{
    // The test cameras must be announced before Qt Multimedia first asks GStreamer for devices.
    qputenv("GST_PLUGIN_PATH", KLVR_TEST_CAMERA_DIR);
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    const bool listOnly = qEnvironmentVariableIsSet("KLVR_STACK_LIST_CAMERAS");
    if (!listOnly)
        qputenv("KLVR_TEST_CAMERAS", "2");
    QApplication application(argc, argv);
    gst_init(nullptr, nullptr);
    if (listOnly) {
        // The child of deviceListing: the cameras announced when nothing asks for more.
        std::puts(qPrintable(klvr::DevMan().videoInputNames().join(QLatin1Char('\n'))));
        return 0;
    }
    TestCaptureStack test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_capture_stack.moc"

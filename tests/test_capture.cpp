// The capture layer without its dialog: device lookup, the frame buffer's layout, the live
// flag, failure reports and the conversion of real video frames in each pixel format.
#include "common/Prompt.h"
#include "capture/CapturePreview.h"
#include "capture/Capturer.h"
#include "capture/DevMan.h"
#include "capture/FrameConversion.h"
#include "capture/FrameMailbox.h"
#include "capture/QtCamera.h"
#include "document/DibFrame.h"
#include "support/FakeCamera.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompt.h"
#include "support/VideoFrames.h"

#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using klvr::test::FakeCamera;
using klvr::test::FakeCameraSystem;
using klvr::test::ScriptedPrompt;
using PF = QVideoFrameFormat::PixelFormat;

// Drives the capture layer from a fake camera whose frames and failures the tests trigger by hand.
// Most tests build a Rig, choose and start a device through it, hand frames to the camera, then
// read what the capturer kept, either as raw bitmap bytes or as an image. Messages meant for the
// user land in a scripted prompt, where their text and icon are checked. Device lookup, frame
// conversion and the mailbox are also tested directly, without a capturer. The mailbox test is the
// one that starts a second thread.
Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)

namespace {

// Reads one 32-bit field of the bitmap header by its byte offset: 0 header size, 4 width, 8
// height, 16 compression, 20 image size. The four bytes from offset on must lie inside dib, since
// nothing here checks the length.
qint32 field(const QByteArray& dib, int offset)
{
    return qFromLittleEndian<qint32>(dib.constData() + offset);
}

// The pixel at (x, y) of the picture, read from the bitmap's bottom-up 24-bit rows.
QRgb dibPixel(const QByteArray& dib, int x, int y)
{
    const int w = field(dib, 4);
    const int h = field(dib, 8);
    // Rows are padded to a multiple of four bytes: 641 pixels take 1923 bytes and a stride of
    // 1924, while 64 pixels take exactly 192.
    const int stride = (w * 3 + 3) & ~3;
    // The stored rows run from the bottom up, so with h = 3 the picture's row 0 is stored row 2.
    // Without the flip a picture turned upside down would pass.
    const auto* p = reinterpret_cast<const uchar*>(dib.constData()) + klvr::kDibHeaderSize + (h - 1 - y) * stride + x * 3;
    return qRgb(p[2], p[1], p[0]);
}

// Compares channel by channel and ignores alpha. A tolerance of 0 demands equal colours.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString rgbText(QRgb c)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Compares the quadrant centres of the bitmap with those of `expected`.
void compareQuadrants(const QByteArray& dib, const QImage& expected, int tolerance)
{
    // A failed QCOMPARE returns from this helper only, which keeps the pixel reads below from
    // running on a bitmap of the wrong size. The calling test is marked as failed but goes on
    // after the call.
    QCOMPARE(field(dib, 4), expected.width());
    QCOMPARE(field(dib, 8), expected.height());
    const int w = expected.width();
    const int h = expected.height();
    // For 64 x 48 the points are (16,12), (48,12), (16,36) and (48,36), far from the edges where
    // chroma subsampling and JPEG blur the colours. Four points are enough to tell a flip in
    // either direction.
    for (const QPoint p : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4), QPoint(3 * w / 4, 3 * h / 4)}) {
        const QRgb got = dibPixel(dib, p.x(), p.y());
        const QRgb want = expected.pixel(p);
        QVERIFY2(near(got, want, tolerance), qPrintable(QStringLiteral("at %1,%2: %3, expected %4")
                                                            .arg(p.x()).arg(p.y()).arg(rgbText(got), rgbText(want))));
    }
}

// The order of the members matters: devices is built from system, and capturer from devices and
// prompt. Destruction runs in reverse, so the capturer goes before the objects it was given.
struct Rig {
    FakeCameraSystem system;
    klvr::DevMan devices{system};
    ScriptedPrompt prompt;
    klvr::Capturer capturer{devices, prompt};

    // The names are filled in after devices and capturer exist, so the tests rely on DevMan asking
    // the system when it is called, not when it is constructed.
    explicit Rig(QStringList names = {QStringLiteral("Camera")}) { system.names = std::move(names); }
    FakeCamera* running()
    {
        // Run is not tried when the selection fails. The null result is why callers check the
        // pointer before they use it.
        if (!capturer.SelectDevice(system.names.value(0)) || !capturer.Run())
            return nullptr;
        // The pointer is borrowed. Selecting a device again destroys this camera, as
        // stopAndRunAgain shows.
        return system.last();
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name. Each test builds its own objects, so no test depends on another having run.
class TestCapture : public QObject {
    Q_OBJECT
private slots:
    void namesInDiscoveryOrderWithDuplicates();
    void camerasQtListsTwice_data();
    void camerasQtListsTwice();
    void mailboxCloseWaitsForARunningPut();
    void findVideoDevice_data();
    void findVideoDevice();
    void deviceThatCannotBeOpenedIsReported();
    void vanishedDeviceIsReported();
    void frameConversion_data();
    void frameConversion();
    void frameBufferLayoutOfAnOddWidth();
    void liveFlagAndGrab();
    void stopAndRunAgain();
    void previewShowsFramesScaledToFit();
    void failureBeforeTheFirstFrameMeansBusy();
    void failureWhileStreamingIsReported();
    void unreadableFramesAreReportedOnce();
    void refusedVideoModeIsReported();
};

void TestCapture::namesInDiscoveryOrderWithDuplicates()
{
    FakeCameraSystem system;
    system.names = {"USB Camera", "Integrated Webcam", "USB Camera"};
    const klvr::DevMan devices(system);
    // The whole list is compared, so sorting it or dropping the second "USB Camera" would fail.
    QCOMPARE(devices.videoInputNames(), system.names);
}

// The rows pin an exact, case-sensitive match on the full name. "USB Camera" stands at positions 0
// and 2, and position 0 must win.
void TestCapture::findVideoDevice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("openedIndex"); // -1: nothing opened
    QTest::newRow("exact name") << "Integrated Webcam" << 1;
    QTest::newRow("duplicate opens the first") << "USB Camera" << 0;
    QTest::newRow("case differs: no device") << "usb camera" << -1;
    QTest::newRow("unknown name") << "Camera" << -1;
    QTest::newRow("prefix only") << "USB" << -1;
}

void TestCapture::findVideoDevice()
{
    QFETCH(QString, name);
    QFETCH(int, openedIndex);
    FakeCameraSystem system;
    system.names = {"USB Camera", "Integrated Webcam", "USB Camera"};
    const klvr::DevMan devices(system);
    std::unique_ptr<klvr::Camera> camera;
    // The result tests true only for a failure, so a name that is not found shows solely in camera
    // staying null.
    QVERIFY(!devices.FindVideoDevice(name, camera)); // no device is not a failure
    QCOMPARE(camera != nullptr, openedIndex >= 0);
    if (openedIndex >= 0) {
        QCOMPARE(system.opened.size(), std::size_t(1));
        QCOMPARE(system.opened[0].first, openedIndex);
        // The same pointer on both sides shows that the caller received the very camera the system
        // opened.
        QCOMPARE(system.opened[0].second, camera.get());
    } else {
        QVERIFY(system.opened.empty());
    }
}

void TestCapture::deviceThatCannotBeOpenedIsReported()
{
    Rig rig;
    rig.system.openFailure = {0x1F, QStringLiteral("Could not open the device")};
    QVERIFY(!rig.capturer.SelectDevice("Camera"));
    QVERIFY(!rig.capturer.camera());
    QCOMPARE(int(rig.prompt.messages.size()), 1);
    // The text is matched to the letter, with the source labels and the failure code 0x1F in
    // hexadecimal, so a change to the message format has to be made here too.
    QCOMPARE(rig.prompt.messages[0].text, QString("File: DevMan\nLine: 94\nCould not open the device\n0x1F"));
    QVERIFY(rig.prompt.messages[0].icon == klvr::Prompt::Icon::Error);
    QVERIFY(!rig.capturer.Run()); // nothing to run, nothing touched
}

void TestCapture::vanishedDeviceIsReported()
{
    Rig rig;
    // This is a copy, so the name is still at hand after the system's own list is emptied below.
    const QStringList listed = rig.devices.videoInputNames();
    rig.system.names.clear(); // unplugged after listing
    QVERIFY(!rig.capturer.SelectDevice(listed.value(0)));
    QCOMPARE(int(rig.prompt.messages.size()), 1);
    QCOMPARE(rig.prompt.messages[0].text, QString("Can't find Video capture device!"));
    // A missing device is a warning, whereas a device that is found but cannot be opened is an
    // error.
    QVERIFY(rig.prompt.messages[0].icon == klvr::Prompt::Icon::Warning);
    QVERIFY(!rig.capturer.camera());
}

// The RGB formats must come through exactly. The YUV formats may be off by 4 per channel for
// rounding, and JPEG by 10 because its coding loses detail.
void TestCapture::frameConversion_data()
{
    QTest::addColumn<PF>("format");
    QTest::addColumn<bool>("bottomUp");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("BGRA") << PF::Format_BGRA8888 << false << false << 0;
    QTest::newRow("BGRX") << PF::Format_BGRX8888 << false << false << 0;
    QTest::newRow("RGBA") << PF::Format_RGBA8888 << false << false << 0;
    QTest::newRow("NV12") << PF::Format_NV12 << false << false << 4;
    QTest::newRow("YUV420P") << PF::Format_YUV420P << false << false << 4;
    QTest::newRow("YUYV") << PF::Format_YUYV << false << false << 4;
    QTest::newRow("MJPEG") << PF::Format_Jpeg << false << false << 10;
    QTest::newRow("BGRA stored bottom-up") << PF::Format_BGRA8888 << true << false << 0;
    QTest::newRow("NV12 stored bottom-up") << PF::Format_NV12 << true << false << 4;
    QTest::newRow("BGRA marked mirrored") << PF::Format_BGRA8888 << false << true << 0;
}

void TestCapture::frameConversion()
{
    QFETCH(PF, format);
    QFETCH(bool, bottomUp);
    QFETCH(bool, mirrored);
    QFETCH(int, tolerance);
    const QImage scene = klvr::test::quadrants(64, 48);
    // A frame marked mirrored holds the scene mirrored; the picture must show the scene.
    QVideoFrame frame = klvr::test::videoFrame(mirrored ? scene.mirrored(true, false) : scene, format, bottomUp);
    QVERIFY(frame.isValid());
    // The flag changes no pixels. It tells the conversion that the content is flipped left to
    // right, so the conversion has to flip it back for the quadrants to match.
    frame.setMirrored(mirrored);

    const QByteArray dib = klvr::dibFromVideoFrame(frame);
    // A row of 64 pixels is 192 bytes, already a multiple of four, so the size has no padding
    // term.
    QCOMPARE(dib.size(), klvr::kDibHeaderSize + 64 * 3 * 48);
    QCOMPARE(field(dib, 0), 40);
    // The bit count is a 16-bit field. Reading it with field() would also take in the low half of
    // the compression field after it.
    QCOMPARE(qFromLittleEndian<quint16>(dib.constData() + 14), quint16(24));
    QCOMPARE(field(dib, 16), 0); // uncompressed
    compareQuadrants(dib, scene, tolerance);
}

// An odd width makes padding visible: 641 * 3 = 1923 bytes, rounded up to the stride of 1924.
void TestCapture::frameBufferLayoutOfAnOddWidth()
{
    Rig rig;
    rig.system.modes = {klvr::test::videoMode(641, 3)};
    FakeCamera* camera = rig.running();
    QVERIFY(camera);
    // Each row its own colour, so the row order shows in the bytes.
    QImage picture(641, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    for (int x = 0; x < 641; ++x)
        picture.setPixel(x, 2, qRgb(200, 100, 50));
    // One pixel of the top row differs from the rest, which tells the top row from the middle one,
    // otherwise the same colour.
    picture.setPixel(0, 0, qRgb(1, 2, 3));
    camera->deliverPicture(picture);

    const QByteArray& dib = rig.capturer.frame();
    const int stride = 1924;
    QCOMPARE(dib.size(), 40 + stride * 3);
    QCOMPARE(field(dib, 4), 641);
    QCOMPARE(field(dib, 8), 3); // positive: bottom row first
    QCOMPARE(field(dib, 20), stride * 3);
    const auto* bits = reinterpret_cast<const uchar*>(dib.constData()) + 40;
    // First stored row is the picture's last (200, 100, 50 as blue, green, red bytes).
    QCOMPARE(int(bits[0]), 50);
    QCOMPARE(int(bits[1]), 100);
    QCOMPARE(int(bits[2]), 200);
    // Byte 1922 is the red of the last pixel, so the single padding byte is 1923. It must be zero,
    // not whatever the memory held before.
    QCOMPARE(int(bits[640 * 3 + 2]), 200);
    QCOMPARE(int(bits[1923]), 0); // padding
    // Last stored row is the picture's first.
    QCOMPARE(int(bits[2 * stride]), 3);
    QCOMPARE(int(bits[2 * stride + 2]), 1);
    QCOMPARE(int(bits[stride]), 30);
    // The way back to an image must undo the row order and the padding. QImage equality also
    // covers size and pixel format.
    QCOMPARE(rig.capturer.CreateFrameBitmap(), picture);
}

void TestCapture::liveFlagAndGrab()
{
    Rig rig;
    QVERIFY(rig.capturer.frame().isEmpty());
    QVERIFY(rig.capturer.CreateFrameBitmap().isNull());
    FakeCamera* camera = rig.running();
    QVERIFY(camera && camera->isActive());
    QVERIFY(rig.capturer.isLive());
    camera->deliverPicture(klvr::test::filled(640, 480, Qt::red));
    camera->deliverPicture(klvr::test::filled(640, 480, Qt::blue));
    // Each frame replaces the one before, so the count is 2 while the bitmap shows only the blue
    // one.
    QCOMPARE(rig.capturer.framesCopiedSinceStart(), 2);
    QCOMPARE(rig.capturer.CreateFrameBitmap().pixel(5, 5), qRgb(0, 0, 255));

    rig.capturer.clearLiveFlag(); // Grab
    camera->deliverPicture(klvr::test::filled(640, 480, Qt::green));
    // The green frame arrives but is not copied: both the count and the blue picture stay as they
    // were at the grab.
    QCOMPARE(rig.capturer.framesCopiedSinceStart(), 2);
    QCOMPARE(rig.capturer.CreateFrameBitmap().pixel(5, 5), qRgb(0, 0, 255));
    QVERIFY(camera->isActive()); // the camera still runs until the dialog closes
}

void TestCapture::stopAndRunAgain()
{
    Rig rig;
    FakeCamera* camera = rig.running();
    QVERIFY(camera);
    camera->deliverPicture(klvr::test::filled(640, 480, Qt::red));
    rig.capturer.Stop();
    QVERIFY(!camera->isActive());
    QVERIFY(!rig.capturer.isLive());
    QCOMPARE(camera->stops, 1);
    rig.capturer.Stop(); // a stopped camera is not stopped again
    QCOMPARE(camera->stops, 1);
    QCOMPARE(rig.capturer.CreateFrameBitmap().pixel(0, 0), qRgb(255, 0, 0)); // kept

    QVERIFY(rig.capturer.Run());
    QCOMPARE(camera->starts, 2);
    // Run starts the count again from 0 although the kept picture is still there. The blue frame
    // below shows that copying is live again.
    QCOMPARE(rig.capturer.framesCopiedSinceStart(), 0);
    camera->deliverPicture(klvr::test::filled(640, 480, Qt::blue));
    QCOMPARE(rig.capturer.CreateFrameBitmap().pixel(0, 0), qRgb(0, 0, 255));

    // Choosing the device again lets go of the old camera first.
    bool destroyed = false;
    // The flag lives in the test because camera points to a deleted object once SelectDevice
    // returns. Nothing after that call may use camera.
    camera->destroyed = &destroyed;
    QVERIFY(rig.capturer.SelectDevice("Camera"));
    QVERIFY(destroyed);
    QCOMPARE(rig.system.opened.size(), std::size_t(2));
}

void TestCapture::previewShowsFramesScaledToFit()
{
    Rig rig;
    klvr::CapturePreview preview;
    preview.resize(400, 400);
    FakeCamera* camera = rig.running();
    QVERIFY(camera);
    rig.capturer.AttachVideoWindow(&preview);
    const QImage scene = klvr::test::quadrants(640, 480);
    camera->deliverPicture(scene);
    QCOMPARE(preview.picture(), scene);
    // The scale is the smaller of 400/640 and 400/480, which is 0.625. The picture becomes 400 x
    // 300, leaving 100 rows that split into bands of 50 above and below.
    QCOMPARE(preview.pictureRect(), QRect(0, 50, 400, 300));
    const QImage shown = preview.grab().toImage();
    // Widget point (100,125) maps back to (100 / 0.625, (125 - 50) / 0.625) = (160,120), the
    // centre of the first quadrant. The grabbed image is in device pixels, so these points assume
    // a pixel ratio of 1.
    QCOMPARE(shown.pixel(100, 125), scene.pixel(160, 120));
    QCOMPARE(shown.pixel(300, 275), scene.pixel(480, 360));
    QCOMPARE(shown.pixel(200, 10), qRgb(0, 0, 0)); // the band above the picture

    // After Grab the preview goes on; detached, it shows nothing.
    rig.capturer.clearLiveFlag();
    camera->deliverPicture(klvr::test::filled(640, 480, Qt::white));
    QCOMPARE(preview.picture().pixel(0, 0), qRgb(255, 255, 255));
    rig.capturer.AttachVideoWindow(nullptr);
    QVERIFY(preview.picture().isNull());
}

void TestCapture::failureBeforeTheFirstFrameMeansBusy()
{
    Rig rig;
    rig.system.names = {"Camera"};
    QVERIFY(rig.capturer.SelectDevice("Camera"));
    // The camera object exists only after SelectDevice, and the failure must be set before Run, so
    // running() cannot be used here.
    rig.system.last()->failOnStart = true;
    rig.capturer.Run();
    QCOMPARE(int(rig.prompt.messages.size()), 1);
    QCOMPARE(rig.prompt.messages[0].text,
             QString("Please check the device connection\nand make sure that the device is not being used by another "
                     "application or user."));
    QVERIFY(rig.prompt.messages[0].icon == klvr::Prompt::Icon::Error);
}

void TestCapture::failureWhileStreamingIsReported()
{
    Rig rig;
    FakeCamera* camera = rig.running();
    QVERIFY(camera);
    // This frame is what separates the case from the busy device: after a picture has arrived, a
    // failure is reported with its own text and code.
    camera->deliverPicture(klvr::test::filled(640, 480, Qt::red));
    camera->fail({1, QStringLiteral("Internal data stream error.")});
    camera->fail({1, QStringLiteral("Internal data stream error.")});
    QCOMPARE(int(rig.prompt.messages.size()), 1); // once per start
    QCOMPARE(rig.prompt.messages[0].text, QString("File: Capturer\nLine: 533\nInternal data stream error.\n0x1"));
    QVERIFY(rig.prompt.messages[0].icon == klvr::Prompt::Icon::Error);
}

void TestCapture::unreadableFramesAreReportedOnce()
{
    Rig rig;
    rig.system.modes = {klvr::test::videoMode(64, 48, PF::Format_Jpeg)};
    FakeCamera* camera = rig.running();
    QVERIFY(camera);
    QVideoFrame broken{QVideoFrameFormat(QSize(64, 48), PF::Format_Jpeg)}; // zero bytes: no JPEG
    // A stray broken frame is passed over; a stream of them is a mode we cannot read.
    for (int i = 0; i < 4; ++i)
        camera->deliver(broken);
    QVERIFY(rig.prompt.messages.empty());
    camera->deliverPicture(klvr::test::filled(64, 48, Qt::red));
    // Four bad frames must stay silent and twelve more after a good one must give exactly one
    // message. The precise limit in between is left open.
    for (int i = 0; i < 12; ++i)
        camera->deliver(broken);
    QCOMPARE(int(rig.prompt.messages.size()), 1);
    QCOMPARE(rig.prompt.messages[0].text, QString("Can't find RGB compatible camera mode!"));
    QVERIFY(near(rig.capturer.CreateFrameBitmap().pixel(8, 8), qRgb(255, 0, 0), 4)); // the last good frame stays
}

void TestCapture::refusedVideoModeIsReported()
{
    Rig rig;
    FakeCamera* camera = rig.running();
    QVERIFY(camera);
    QVERIFY(!rig.capturer.SetVideoMode(klvr::test::videoMode(1, 1)));
    QCOMPARE(rig.prompt.messages.at(0).text, QString("File: Capturer\nLine: 756\nMode not offered\n0x1"));
    // A refusal must leave the capturer usable, so a mode the camera does offer is still accepted.
    QVERIFY(rig.capturer.SetVideoMode(camera->modes().at(0)));
}

// The rows fit a rule of halves: when the second half of the list repeats the first in the same
// order, only one half counts. A, B, A, B gives 2, while A, B, B, A gives 4 and the odd-length A,
// B, A gives 3.
void TestCapture::camerasQtListsTwice_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("cameras");
    QTest::newRow("none") << QStringList() << 0;
    QTest::newRow("one") << QStringList{"A"} << 1;
    QTest::newRow("one, listed twice") << QStringList{"A", "A"} << 1;
    QTest::newRow("two") << QStringList{"A", "B"} << 2;
    QTest::newRow("two, listed twice") << QStringList{"A", "B", "A", "B"} << 2;
    QTest::newRow("twins, listed twice") << QStringList{"A", "A", "A", "A"} << 2;
    QTest::newRow("not the first list twice") << QStringList{"A", "B", "B", "A"} << 4;
    QTest::newRow("three") << QStringList{"A", "B", "A"} << 3;
}

void TestCapture::camerasQtListsTwice()
{
    QFETCH(QStringList, listed);
    QFETCH(int, cameras);
    QCOMPARE(int(klvr::camerasWithoutRepeats(listed)), cameras);
}

// A camera's streaming thread puts frames in without pause while the owner closes the mailbox
// and goes (or just goes): closing waits for the put that is running, and nothing is
// delivered after it.
void TestCapture::mailboxCloseWaitsForARunningPut()
{
    const QVideoFrame frame = klvr::test::videoFrame(klvr::test::filled(64, 48, Qt::red), PF::Format_BGRA8888);
    for (int round = 0; round < 20; ++round) {
        auto owner = std::make_unique<QObject>();
        // Plain variables are enough here because the callback is expected to run on the owner's
        // thread, which is this one. The check on offThread verifies that.
        int delivered = 0;
        bool offThread = false;
        auto mailbox = klvr::FrameMailbox::create(*owner, [&](const QVideoFrame& seen) {
            offThread = offThread || QThread::currentThread() != owner->thread() || !seen.isValid();
            ++delivered;
        });
        std::atomic<bool> stop = false;
        std::atomic<int> puts = 0;
        // The thread uses mailbox, stop and puts by reference and keeps calling put after the
        // owner is gone, so the mailbox has to outlive its owner and the thread must be joined
        // before the round ends.
        std::thread camera([&] {
            while (!stop) {
                mailbox->put(frame);
                mailbox->put(QVideoFrame()); // "no picture now" is never delivered
                ++puts;
            }
        });
        // QTRY_VERIFY runs the event loop while it waits, which gives deliveries to this thread
        // their chance to run.
        QTRY_VERIFY(delivered > 0);
        if (round % 2 == 0)
            mailbox->close();
        owner.reset(); // on odd rounds without closing first, which closes it too
        const int deliveredAtClose = delivered;
        const int putsAtClose = puts;
        // A hundred further rounds of puts show that the camera thread neither hangs nor stops on
        // a closed mailbox.
        QTRY_VERIFY(puts > putsAtClose + 100);
        // A delivery still queued from before the close would run here and raise the count
        // compared below.
        QCoreApplication::processEvents();
        stop = true;
        camera.join();
        QCOMPARE(delivered, deliveredAtClose);
        QVERIFY(!offThread);
    }
}

// The main function supplies the application object that the preview widget and the event loop
// need. The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCapture)
#include "test_capture.moc"

/*
 * Lists cameras through Qt, opens one by its place in the list and translates between Qt's camera
 * settings and the program's modes and controls. While the camera runs, the sink passes each frame
 * to the mailbox, which calls back on the owner's thread, where frameArrived is emitted. Errors
 * are stored in m_lastFailure before they are signalled, so a slot that asks lastFailure() sees
 * the same one.
 */
#include "capture/QtCamera.h"

#include <QCameraFormat>
#include <QCoreApplication>
#include <QMediaDevices>

#include <cmath>
#include <utility>

namespace klvr {
namespace {

// setMode() finds a format by comparing this value, so formats equal in these four fields count as
// one mode.
VideoMode modeOf(const QCameraFormat& format)
{
    return {format.resolution(), format.minFrameRate(), format.maxFrameRate(), format.pixelFormat()};
}

// Qt does not tell the ranges of these two; these cover what cameras commonly offer.
constexpr double kMinColorTemperature = 2800;
constexpr double kMaxColorTemperature = 6500;
constexpr double kExposureCompensationRange = 2; // EV either way

// Takes in every format as well as the description, so cameras that share a name but differ in
// formats get different keys. The description stays outside the arg() chain, where a percent sign
// in it could be taken for a place marker.
QString cameraKey(const QCameraDevice& device)
{
    QString key = device.description();
    for (const QCameraFormat& format : device.videoFormats())
        key += QStringLiteral("|%1:%2x%3@%4-%5")
                   .arg(int(format.pixelFormat()))
                   .arg(format.resolution().width())
                   .arg(format.resolution().height())
                   .arg(format.minFrameRate())
                   .arg(format.maxFrameRate());
    return key;
}

// The cameras as Qt lists them, each once.
QList<QCameraDevice> videoInputs()
{
    QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    QStringList keys;
    for (const QCameraDevice& device : devices)
        keys << cameraKey(device);
    devices.resize(camerasWithoutRepeats(keys));
    return devices;
}

} // namespace

qsizetype camerasWithoutRepeats(const QStringList& keys)
{
    // The keys A B A B give 2. A B A has an odd count and A B B A has unequal halves, so these
    // give 3 and 4.
    const qsizetype half = keys.size() / 2;
    if (half > 0 && keys.size() % 2 == 0 && keys.mid(0, half) == keys.mid(half))
        return half;
    return keys.size();
}

QStringList QtCameraSystem::deviceNames() const
{
    QStringList names;
    for (const QCameraDevice& device : videoInputs())
        names << device.description();
    return names;
}

std::unique_ptr<Camera> QtCameraSystem::open(int index)
{
    // The list is read afresh, so the index counts among the cameras present now, which may differ
    // from an earlier deviceNames().
    const QList<QCameraDevice> devices = videoInputs();
    if (index < 0 || index >= devices.size())
        return nullptr;
    return std::make_unique<QtCamera>(devices.at(index));
}

QtCamera::QtCamera(const QCameraDevice& device)
    : m_device(device), m_camera(device),
      m_mailbox(FrameMailbox::create(*this, [this](const QVideoFrame& frame) { emit frameArrived(frame); }))
{
    m_session.setVideoSink(&m_sink);
    // An error raised while m_camera was constructed came before the connection below, so it is
    // picked up here, without a signal.
    if (m_camera.error() != QCamera::NoError)
        m_lastFailure = {int(m_camera.error()), m_camera.errorString()};

    // No context object: the copy runs on whichever thread the sink is fed from, and the
    // connection keeps the mailbox alive for as long as it may run.
    connect(&m_sink, &QVideoSink::videoFrameChanged, [mailbox = m_mailbox](const QVideoFrame& frame) { mailbox->put(frame); });
    connect(&m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        if (error == QCamera::NoError)
            return;
        m_lastFailure = {int(error), text};
        emit failed(m_lastFailure);
    });
    // These two signals take no arguments and share one pointer type, so a loop can hold them;
    // maximumZoomFactorChanged carries a float and needs its own connect.
    for (auto signal : {&QCamera::supportedFeaturesChanged, &QCamera::cameraFormatChanged})
        connect(&m_camera, signal, this, &Camera::controlsChanged);
    connect(&m_camera, &QCamera::maximumZoomFactorChanged, this, &Camera::controlsChanged);
}

QtCamera::~QtCamera()
{
    // Waits for a frame copy running on the streaming thread; none starts after it.
    m_mailbox->close();
    // stop() still uses the mailbox: drop() works on a closed one.
    stop();
}

void QtCamera::start()
{
    m_session.setCamera(&m_camera);
    m_camera.start();
}

void QtCamera::stop()
{
    m_camera.stop();
    m_session.setCamera(nullptr);
    // Dropped last, so a frame that came in while the camera was stopping is discarded too.
    m_mailbox->drop();
}

bool QtCamera::isActive() const
{
    return m_camera.isActive();
}

QList<VideoMode> QtCamera::modes() const
{
    QList<VideoMode> modes;
    for (const QCameraFormat& format : m_device.videoFormats())
        modes << modeOf(format);
    return modes;
}

VideoMode QtCamera::mode() const
{
    return modeOf(m_camera.cameraFormat());
}

bool QtCamera::setMode(const VideoMode& mode)
{
    // The first format with an equal mode is used. Without one the camera keeps its format, and
    // the caller learns of it from the result and lastFailure(), not from the failed signal.
    for (const QCameraFormat& format : m_device.videoFormats()) {
        if (modeOf(format) == mode) {
            m_camera.setCameraFormat(format);
            return true;
        }
    }
    m_lastFailure = {int(QCamera::CameraError),
                     QCoreApplication::translate("klvr", "The camera does not offer this video mode.")};
    return false;
}

QList<CameraControl> QtCamera::controls() const
{
    using Kind = CameraControl::Kind;
    const QCamera::Features features = m_camera.supportedFeatures();
    QList<CameraControl> controls;
    // The last two fields of each entry tell whether an automatic mode is offered and whether it
    // is on. An exposure range without width leaves nothing to set, so the control is left out.
    if (features.testFlag(QCamera::Feature::ManualExposureTime)
        && m_camera.maximumExposureTime() > m_camera.minimumExposureTime()) {
        const bool automatic = m_camera.exposureMode() == QCamera::ExposureAuto;
        controls << CameraControl{Kind::Exposure, m_camera.minimumExposureTime(), m_camera.maximumExposureTime(),
                                  m_camera.exposureTime(), m_camera.isExposureModeSupported(QCamera::ExposureAuto),
                                  automatic};
    }
    if (features.testFlag(QCamera::Feature::ColorTemperature)) {
        const bool automatic = m_camera.whiteBalanceMode() == QCamera::WhiteBalanceAuto;
        // In automatic mode no temperature has been chosen, so the middle of the range is shown:
        // (2800 + 6500) / 2 = 4650.
        const double value = automatic ? (kMinColorTemperature + kMaxColorTemperature) / 2 : m_camera.colorTemperature();
        controls << CameraControl{Kind::WhiteBalance, kMinColorTemperature, kMaxColorTemperature, value,
                                  m_camera.isWhiteBalanceModeSupported(QCamera::WhiteBalanceAuto), automatic};
    }
    if (features.testFlag(QCamera::Feature::FocusDistance)) {
        // Every mode but manual counts as automatic, a fixed infinity focus included.
        const bool automatic = m_camera.focusMode() != QCamera::FocusModeManual;
        controls << CameraControl{Kind::Focus, 0, 1, m_camera.focusDistance(),
                                  m_camera.isFocusModeSupported(QCamera::FocusModeAuto), automatic};
    }
    if (m_camera.maximumZoomFactor() > m_camera.minimumZoomFactor())
        controls << CameraControl{Kind::Zoom, m_camera.minimumZoomFactor(), m_camera.maximumZoomFactor(),
                                  m_camera.zoomFactor(), false, false};
    // Qt has no brightness setting of its own; exposure compensation is what brightens or
    // darkens the picture.
    if (features.testFlag(QCamera::Feature::ExposureCompensation))
        controls << CameraControl{Kind::Brightness, -kExposureCompensationRange, kExposureCompensationRange,
                                  m_camera.exposureCompensation(), false, false};
    return controls;
}

void QtCamera::setControl(CameraControl::Kind kind, double value, bool automatic)
{
    const auto v = static_cast<float>(value);
    // For the first three kinds, automatic wins and the value is ignored. Zoom and brightness
    // ignore automatic, which controls() does not offer for them.
    switch (kind) {
    case CameraControl::Kind::Exposure:
        if (automatic)
            m_camera.setAutoExposureTime();
        else
            m_camera.setManualExposureTime(v);
        break;
    case CameraControl::Kind::WhiteBalance:
        // Qt goes to manual white balance by itself when given a non-zero temperature. Rounding
        // makes 4649.6 into 4650, where a plain cast would give 4649.
        if (automatic)
            m_camera.setWhiteBalanceMode(QCamera::WhiteBalanceAuto);
        else
            m_camera.setColorTemperature(static_cast<int>(std::lround(value)));
        break;
    case CameraControl::Kind::Focus:
        if (automatic) {
            m_camera.setFocusMode(QCamera::FocusModeAuto);
        } else {
            // Qt ignores a focus distance unless the mode is already manual, so the mode is set
            // first.
            m_camera.setFocusMode(QCamera::FocusModeManual);
            m_camera.setFocusDistance(v);
        }
        break;
    case CameraControl::Kind::Zoom:
        m_camera.setZoomFactor(v);
        break;
    case CameraControl::Kind::Brightness:
        m_camera.setExposureCompensation(v);
        break;
    }
}

} // namespace klvr

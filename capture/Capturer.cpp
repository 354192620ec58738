#include "capture/Capturer.h"

#include "common/Prompt.h"
#include "capture/CapturePreview.h"
#include "capture/CaptureError.h"
#include "capture/DevMan.h"
#include "capture/FrameConversion.h"
#include "document/DibFrame.h"

#include <QCoreApplication>

namespace klvr {
namespace {

const QString kUnit = QStringLiteral("Capturer");
// The steps the error report names: starting the stream and setting the camera's mode.
constexpr int kLineRun = 533;
constexpr int kLineSetMode = 756;
// Cameras send a broken frame now and then; this many in a row means we cannot read the mode.
constexpr int kUnreadableFramesInARow = 5;

QString uiText(const char* source)
{
    return QCoreApplication::translate("klvr", source);
}

} // namespace

Capturer::Capturer(const DevMan& devices, Prompt& prompt, QObject* parent)
    : QObject(parent), m_devices(devices), m_prompt(prompt)
{
}

Capturer::~Capturer()
{
    Stop();
    AttachVideoWindow(nullptr);
}

bool Capturer::SelectDevice(const QString& name)
{
    Stop();
    m_camera.reset();
    emit stateChanged();

    std::unique_ptr<Camera> camera;
    if (const std::optional<CaptureError> error = m_devices.FindVideoDevice(name, camera)) {
        reportCaptureError(m_prompt, *error);
        return false;
    }
    if (!camera) {
        m_prompt.message(Prompt::Icon::Warning, uiText(QT_TRANSLATE_NOOP("klvr", "Can't find Video capture device!")));
        return false;
    }
    m_camera = std::move(camera);
    m_deviceName = name;
    // The mode chosen for this camera before, if it still offers it; else the camera's own.
    if (const auto chosen = m_chosenModes.constFind(name); chosen != m_chosenModes.cend() && m_camera->modes().contains(*chosen))
        m_camera->setMode(*chosen);
    connect(m_camera.get(), &Camera::frameArrived, this, &Capturer::onFrame);
    connect(m_camera.get(), &Camera::failed, this, &Capturer::onFailure);
    connect(m_camera.get(), &Camera::controlsChanged, this, &Capturer::stateChanged);
    emit stateChanged();
    return true;
}

void Capturer::AttachVideoWindow(CapturePreview* host)
{
    if (m_host && m_host != host)
        m_host->clear();
    m_host = host;
}

bool Capturer::Run()
{
    m_live = true;
    if (!m_camera)
        return false;
    if (!m_camera->isActive()) {
        m_framesArrived = 0;
        m_framesCopied = 0;
        m_unreadableInARow = 0;
        m_reported = false;
        m_camera->start();
        emit stateChanged();
    }
    return true;
}

void Capturer::Stop()
{
    m_live = false;
    if (m_camera && m_camera->isActive()) {
        m_camera->stop();
        emit stateChanged();
    }
}

bool Capturer::SetVideoMode(const VideoMode& mode)
{
    if (!m_camera)
        return false;
    if (m_camera->setMode(mode)) {
        m_chosenModes.insert(m_deviceName, mode);
        return true;
    }
    reportCaptureError(m_prompt, CaptureError::status(kUnit, kLineSetMode, m_camera->lastFailure()));
    return false;
}

QImage Capturer::CreateFrameBitmap() const
{
    return imageFromDib(m_frame);
}

void Capturer::onFrame(const QVideoFrame& frame)
{
    ++m_framesArrived;
    // Nothing wants the frame: the preview is detached and Grab has kept the buffer.
    if (!m_host && !m_live)
        return;
    const QImage picture = pictureFromVideoFrame(frame);
    if (picture.isNull()) {
        if (++m_unreadableInARow >= kUnreadableFramesInARow)
            reportOncePerStart(CaptureError::text(uiText(QT_TRANSLATE_NOOP("klvr", "Can't find RGB compatible camera mode!"))));
        return;
    }
    m_unreadableInARow = 0;
    if (m_host)
        m_host->showPicture(picture);
    if (m_live) {
        m_frame = dibFromImage(picture);
        if (++m_framesCopied == 1)
            emit stateChanged();
    }
}

void Capturer::onFailure(const CameraFailure& failure)
{
    // A camera that fails before its first frame could not be opened for streaming, most
    // often because another program holds it.
    if (m_framesArrived == 0)
        reportOncePerStart(CaptureError::text(uiText(QT_TRANSLATE_NOOP(
            "klvr", "Please check the device connection\nand make sure that the device is not being used by "
                    "another application or user."))));
    else
        reportOncePerStart(CaptureError::status(kUnit, kLineRun, failure));
    emit stateChanged();
}

void Capturer::reportOncePerStart(const CaptureError& error)
{
    if (m_reported)
        return;
    m_reported = true;
    reportCaptureError(m_prompt, error);
}

} // namespace klvr

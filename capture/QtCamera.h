// The camera behind Qt Multimedia: a QCamera in a capture session whose video sink hands the
// frames on. The sink may be fed from the streaming thread; frames reach the owner's thread
// through a FrameMailbox, one at a time, the newest winning. The camera is in the session only
// while it runs: Qt 6.4 keeps streaming a stopped camera that is still in a session.
#pragma once

#include "capture/Camera.h"
#include "capture/FrameMailbox.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QVideoSink>

#include <memory>

namespace klvr {

class QtCameraSystem : public CameraSystem {
public:
    QStringList deviceNames() const override;
    std::unique_ptr<Camera> open(int index) override;
};

// Qt 6.4 lists every camera a second time once the event loop has run (it takes both GStreamer's
// first list and the device monitor's announcement of each device in it), so the list then
// is the first list twice. Given one key per listed camera (name and formats), how many at the
// front are the cameras themselves: half of a list that repeats its first half, else all.
qsizetype camerasWithoutRepeats(const QStringList& keys);

class QtCamera : public Camera {
    Q_OBJECT
public:
    explicit QtCamera(const QCameraDevice& device);
    ~QtCamera() override;

    void start() override;
    void stop() override;
    bool isActive() const override;

    QList<VideoMode> modes() const override;
    VideoMode mode() const override;
    bool setMode(const VideoMode& mode) override;

    QList<CameraControl> controls() const override;
    void setControl(CameraControl::Kind kind, double value, bool automatic) override;

    CameraFailure lastFailure() const override { return m_lastFailure; }

    // Where the frames come in; tests feed it directly.
    QVideoSink& videoSink() { return m_sink; }

private:

    QCameraDevice m_device;
    QCamera m_camera;
    QVideoSink m_sink;
    QMediaCaptureSession m_session; // after the camera and sink, so it lets go of them first
    CameraFailure m_lastFailure;
    std::shared_ptr<FrameMailbox> m_mailbox;
};

} // namespace klvr

// The camera behind Qt Multimedia: a QCamera in a capture session whose video sink hands the
// frames on. The sink may be fed from the streaming thread; frames reach the owner's thread one
// at a time, the newest winning, so a slow receiver never makes a queue of old frames.
#pragma once

#include "capture/Camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QVideoSink>

#include <mutex>

namespace klvr {

class QtCameraSystem : public CameraSystem {
public:
    QStringList deviceNames() const override;
    std::unique_ptr<Camera> open(int index) override;
};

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

private:
    void takeFrame(const QVideoFrame& frame); // any thread
    void deliverPending();
    void dropPending();

    QCameraDevice m_device;
    QCamera m_camera;
    QVideoSink m_sink;
    QMediaCaptureSession m_session; // after the camera and sink, so it lets go of them first
    CameraFailure m_lastFailure;

    std::mutex m_pendingMutex;
    QVideoFrame m_pending;
    bool m_deliveryPosted = false;
};

} // namespace klvr

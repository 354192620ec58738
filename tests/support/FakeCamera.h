// Cameras the tests own: a list of device names that the test can change at any time, and
// opened cameras that deliver the frames the test gives them.
#pragma once

#include "capture/Camera.h"

#include <QImage>

#include <vector>

namespace klvr::test {

class FakeCamera : public Camera {
public:
    FakeCamera(QString name, QList<VideoMode> modes, QList<CameraControl> controls);
    ~FakeCamera() override;

    void start() override;
    void stop() override;
    bool isActive() const override { return m_active; }
    QList<VideoMode> modes() const override { return m_modes; }
    VideoMode mode() const override { return m_mode; }
    bool setMode(const VideoMode& mode) override;
    QList<CameraControl> controls() const override { return m_controls; }
    void setControl(CameraControl::Kind kind, double value, bool automatic) override;
    CameraFailure lastFailure() const override { return m_failure; }

    // Delivers `frame` as a camera does: only while running.
    void deliver(const QVideoFrame& frame);
    // Delivers `picture` scaled to the current mode's size in its pixel format.
    void deliverPicture(const QImage& picture);
    // Reports a failure as the camera layer does.
    void fail(const CameraFailure& failure);

    const QString name;
    int starts = 0;
    int stops = 0;
    bool failOnStart = false; // like a device that another program holds
    struct ControlChange {
        CameraControl::Kind kind;
        double value;
        bool automatic;
    };
    std::vector<ControlChange> controlChanges;
    bool* destroyed = nullptr; // set to true when the camera goes

private:
    QList<VideoMode> m_modes;
    VideoMode m_mode;
    QList<CameraControl> m_controls;
    CameraFailure m_failure;
    bool m_active = false;
};

class FakeCameraSystem : public CameraSystem {
public:
    QStringList deviceNames() const override;
    std::unique_ptr<Camera> open(int index) override;

    QStringList names;
    // After this many listings the devices are gone, as if unplugged (-1: never).
    int vanishAfterListings = -1;
    mutable int listings = 0;
    // Opened cameras fail when started, like a device another program holds.
    bool camerasFailOnStart = false;
    // What each opened camera offers; a mode of 640 x 480 BGRA at 30 fps unless set.
    QList<VideoMode> modes;
    QList<CameraControl> controls;
    // Opening fails with this failure (code 0: opening works).
    CameraFailure openFailure;
    // Each open, as (index, camera); the camera pointer is valid while the capturer holds it.
    std::vector<std::pair<int, FakeCamera*>> opened;
    FakeCamera* last() const { return opened.empty() ? nullptr : opened.back().second; }
};

// A mode of the given size and pixel format.
VideoMode videoMode(int w, int h, QVideoFrameFormat::PixelFormat format = QVideoFrameFormat::Format_BGRA8888,
                    double frameRate = 30);

} // namespace klvr::test

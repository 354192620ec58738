/*
 * Plays the part of the capture devices without hardware. The system hands out cameras by index
 * and remembers a plain pointer to each, through which a test delivers frames, causes failures and
 * reads what was asked of the camera. Frames get through only between a successful start and the
 * next stop.
 */
#include "support/FakeCamera.h"

#include "support/VideoFrames.h"

namespace klvr::test {

VideoMode videoMode(int w, int h, QVideoFrameFormat::PixelFormat format, double frameRate)
{
    return {QSize(w, h), frameRate, frameRate, format};
}

// The first mode is read from m_modes, not from the moved-from parameter, so m_modes must stay
// declared before m_mode. An empty list gives a default mode.
FakeCamera::FakeCamera(QString cameraName, QList<VideoMode> modes, QList<CameraControl> controls)
    : name(std::move(cameraName)), m_modes(std::move(modes)), m_mode(m_modes.value(0)), m_controls(std::move(controls))
{
}

FakeCamera::~FakeCamera()
{
    if (destroyed)
        *destroyed = true;
}

void FakeCamera::start()
{
    // Counted before the failure check, so failed attempts show in the count too.
    ++starts;
    if (failOnStart) {
        fail({1, QStringLiteral("Device is busy")});
        return;
    }
    m_active = true;
}

void FakeCamera::stop()
{
    ++stops;
    m_active = false;
}

bool FakeCamera::setMode(const VideoMode& mode)
{
    if (!m_modes.contains(mode)) {
        // A refused mode is only recorded for lastFailure; unlike fail, no signal goes out, and
        // the current mode stays.
        m_failure = {1, QStringLiteral("Mode not offered")};
        return false;
    }
    m_mode = mode;
    return true;
}

void FakeCamera::setControl(CameraControl::Kind kind, double value, bool automatic)
{
    controlChanges.push_back({kind, value, automatic});
    for (CameraControl& control : m_controls) {
        if (control.kind == kind) {
            control.value = value;
            control.automatic = automatic;
        }
    }
}

void FakeCamera::deliver(const QVideoFrame& frame)
{
    if (m_active)
        emit frameArrived(frame);
}

void FakeCamera::deliverPicture(const QImage& picture)
{
    deliver(videoFrame(picture.scaled(m_mode.size), m_mode.pixelFormat));
}

void FakeCamera::fail(const CameraFailure& failure)
{
    m_failure = failure;
    emit failed(failure);
}

QStringList FakeCameraSystem::deviceNames() const
{
    // The count goes up first: with vanishAfterListings 2, two calls return the names and the
    // third returns none.
    ++listings;
    if (vanishAfterListings >= 0 && listings > vanishAfterListings)
        return {};
    return names;
}

std::unique_ptr<Camera> FakeCameraSystem::open(int index)
{
    if (index < 0 || index >= names.size())
        return nullptr;
    auto camera = std::make_unique<FakeCamera>(names.at(index), modes.isEmpty() ? QList<VideoMode>{videoMode(640, 480)} : modes,
                                               controls);
    camera->failOnStart = camerasFailOnStart;
    // Nobody can have connected to the new camera yet, so the caller learns of this failure from
    // lastFailure. The camera is still returned and listed in `opened`.
    if (openFailure.code != 0)
        camera->fail(openFailure);
    opened.emplace_back(index, camera.get());
    return camera;
}

} // namespace klvr::test

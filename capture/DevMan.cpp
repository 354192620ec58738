#include "capture/DevMan.h"

#include "capture/QtCamera.h"

namespace klvr {
namespace {

// The step that opens the device found, as the error report numbers it.
constexpr int kLineOpenDevice = 94;

} // namespace

DevMan::DevMan() : m_ownSystem(std::make_unique<QtCameraSystem>()), m_system(m_ownSystem.get()) {}

DevMan::DevMan(CameraSystem& system) : m_system(&system) {}

DevMan::~DevMan() = default;

QStringList DevMan::videoInputNames() const
{
    return m_system->deviceNames();
}

std::optional<CaptureError> DevMan::FindVideoDevice(const QString& name, std::unique_ptr<Camera>& camera) const
{
    camera.reset();
    // The list as it is now: a device unplugged since the caller listed it is simply not found.
    const int index = m_system->deviceNames().indexOf(name);
    if (index < 0)
        return std::nullopt;
    std::unique_ptr<Camera> opened = m_system->open(index);
    if (!opened)
        return std::nullopt;
    if (const CameraFailure failure = opened->lastFailure(); failure.code != 0)
        return CaptureError::status(QStringLiteral("DevMan"), kLineOpenDevice, failure);
    camera = std::move(opened);
    return std::nullopt;
}

} // namespace klvr

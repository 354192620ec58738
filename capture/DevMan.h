// The video input devices by name: lists them in the order the system gives and opens one by
// its exact name. Qt Multimedia's devices unless a camera system of its own is given (tests).
#pragma once

#include "capture/Camera.h"
#include "capture/CaptureError.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace klvr {

class DevMan {
public:
    DevMan();
    explicit DevMan(CameraSystem& system);
    virtual ~DevMan();

    // The device names in discovery order, duplicates kept; empty without a camera.
    virtual QStringList videoInputNames() const;

    // Opens the first device whose name equals `name` exactly (case counts) into `camera`.
    // No such device is not a failure: `camera` is then empty. A device that is there but
    // cannot be opened gives the failure to report.
    std::optional<CaptureError> FindVideoDevice(const QString& name, std::unique_ptr<Camera>& camera) const;

private:
    std::unique_ptr<CameraSystem> m_ownSystem;
    CameraSystem* m_system = nullptr;
};

} // namespace klvr

// The camera as the capture code sees it: a device that can be listed and opened by name,
// started and stopped, set to one of its video modes and adjusted through a few controls. Qt
// Multimedia stands behind it in the program; tests put a camera of their own in its place.
#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <memory>

namespace klvr {

// One way the camera can stream: size, frame rate and the pixel format it delivers.
struct VideoMode {
    QSize size;
    double minFrameRate = 0;
    double maxFrameRate = 0;
    QVideoFrameFormat::PixelFormat pixelFormat = QVideoFrameFormat::Format_Invalid;

    friend bool operator==(const VideoMode&, const VideoMode&) = default;
};

// An adjustable setting of the camera, as a value in a range; some can also run by themselves.
struct CameraControl {
    enum class Kind { Exposure, WhiteBalance, Focus, Zoom, Brightness };
    Kind kind = Kind::Exposure;
    double minimum = 0;
    double maximum = 0;
    double value = 0;
    bool canBeAutomatic = false;
    bool automatic = false;
};

// What the camera layer reports when something fails: its own code and description.
struct CameraFailure {
    int code = 0;
    QString text;
};

// One opened device. Frames and failures arrive as signals on the thread the camera lives in.
class Camera : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    virtual QList<VideoMode> modes() const = 0;
    virtual VideoMode mode() const = 0;
    // False, with lastFailure() telling why, when the camera refuses the mode.
    virtual bool setMode(const VideoMode& mode) = 0;

    virtual QList<CameraControl> controls() const = 0;
    virtual void setControl(CameraControl::Kind kind, double value, bool automatic) = 0;

    // The last failure of the camera; code 0 when there was none.
    virtual CameraFailure lastFailure() const = 0;

signals:
    void frameArrived(const QVideoFrame& frame);
    void failed(const CameraFailure& failure);
    // The set of controls or their ranges changed (some cameras tell only once running).
    void controlsChanged();
};

// The video input devices of the machine.
class CameraSystem {
public:
    virtual ~CameraSystem() = default;
    // Names in the order the system lists the devices; two devices may share a name.
    virtual QStringList deviceNames() const = 0;
    // Opens the device at `index` of the list as it is now; null when there is no such device.
    virtual std::unique_ptr<Camera> open(int index) = 0;
};

} // namespace klvr

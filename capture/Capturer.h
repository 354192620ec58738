// One camera at a time: opened by name, shown live in a host widget, and while the live flag
// is set every frame is copied into the frame buffer as a device-independent bitmap (40-byte
// header, 24-bit blue-green-red rows padded to four bytes, bottom row first). Grab clears the
// flag, so the buffer keeps the frame the user saw; a new job is made from it. The capturer
// lives as long as the program, so the buffer outlives each capture dialog.
#pragma once

#include "capture/Camera.h"
#include "capture/CaptureError.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <memory>

namespace klvr {

class CapturePreview;
class DevMan;
class Prompt;

class Capturer : public QObject {
    Q_OBJECT
public:
    Capturer(const DevMan& devices, Prompt& prompt, QObject* parent = nullptr);
    ~Capturer() override;

    const DevMan& devices() const { return m_devices; }

    // Stops, lets go of the camera held and opens the one named; says so when it is gone.
    bool SelectDevice(const QString& name);
    // Shows the camera in `host` while it runs; none hides it.
    void AttachVideoWindow(CapturePreview* host);
    // Sets the live flag and starts the camera when it is not running.
    bool Run();
    // Clears the live flag and stops the camera.
    void Stop();
    // Grab: no frame is copied any more; the buffer keeps the last one.
    void clearLiveFlag() { m_live = false; }
    bool isLive() const { return m_live; }

    // Sets the camera's video mode; reports a refusal. The caller restarts the preview.
    bool SetVideoMode(const VideoMode& mode);

    // The camera held; null before a device is selected or when it could not be opened.
    Camera* camera() const { return m_camera.get(); }

    // The frame buffer, header first; empty before the first copy.
    const QByteArray& frame() const { return m_frame; }
    // The picture in the frame buffer; null before the first copy.
    QImage CreateFrameBitmap() const;
    // How many frames were copied since the camera last started.
    int framesCopiedSinceStart() const { return m_framesCopied; }

signals:
    // The camera, its running state, its controls or the copied frames changed.
    void stateChanged();

private:
    void onFrame(const QVideoFrame& frame);
    void onFailure(const CameraFailure& failure);
    void reportOncePerStart(const CaptureError& error);

    const DevMan& m_devices;
    Prompt& m_prompt;
    std::unique_ptr<Camera> m_camera;
    QString m_deviceName;
    // The mode the user chose for each camera this run: a camera opened again starts in it.
    QHash<QString, VideoMode> m_chosenModes;
    QPointer<CapturePreview> m_host;
    QByteArray m_frame;
    bool m_live = true;
    int m_framesArrived = 0;   // since the camera last started
    int m_framesCopied = 0;    // since the camera last started
    int m_unreadableInARow = 0;
    bool m_reported = false;   // a failure was shown since the camera last started
};

} // namespace klvr

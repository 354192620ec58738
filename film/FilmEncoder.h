// One film format: frames in, the file's bytes out to a device.
#pragma once

#include <QSize>
#include <QString>

#include <memory>

class QIODevice;
class QImage;

namespace klvr::film {

class FilmEncoder {
public:
    virtual ~FilmEncoder() = default;
    // Starts a film of `size` at `framesPerSecond` written into `out`; false with a reason.
    virtual bool start(QIODevice& out, QSize size, int framesPerSecond, QString* reason) = 0;
    // One frame of the film's size (32-bit pixels).
    virtual bool addFrame(const QImage& frame, QString* reason) = 0;
    // Ends the film; every byte is in the device when it returns true.
    virtual bool finish(QString* reason) = 0;
};

// VP8 in WebM, through GStreamer.
std::unique_ptr<FilmEncoder> makeWebmEncoder();
// The animated GIF that loops, through giflib.
std::unique_ptr<FilmEncoder> makeGifEncoder();

} // namespace klvr::film

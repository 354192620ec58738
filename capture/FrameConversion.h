// From a camera's video frame to the frame buffer the capture code keeps.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QVideoFrame>

namespace klvr {

// The picture the frame shows, upright and the right way round: Y'CbCr frames by the colour
// standard and range they state (BT.709 for HD, BT.601 for SD and limited range where they
// state none), other formats by Qt's own conversion (which knows
// each pixel format, the row order and a frame marked as mirrored), as Format_RGB32; null
// when the frame cannot be read.
QImage pictureFromVideoFrame(const QVideoFrame& frame);

// The frame as a device-independent bitmap: 40-byte header, 24-bit blue-green-red rows padded
// to four bytes, bottom row first. Empty when the frame cannot be read.
QByteArray dibFromVideoFrame(const QVideoFrame& frame);

} // namespace klvr

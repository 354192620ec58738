// A grabbed video frame as a device-independent bitmap: a 40-byte header followed by
// 24-bit blue-green-red rows, bottom row first, each padded to a multiple of four bytes.
#pragma once

#include <QByteArray>
#include <QImage>

namespace klvr {

constexpr int kDibHeaderSize = 40;

// The frame as a Format_RGB32 picture; null when the header or the data do not add up.
QImage imageFromDib(const QByteArray& dib);

// The picture as such a frame (used by the capture code and by tests).
QByteArray dibFromImage(const QImage& image);

} // namespace klvr

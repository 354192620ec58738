// Y'CbCr camera frames to RGB, by the colour standard and range the frame states or, where it
// states none, by the frame's height as cameras and GStreamer do: BT.709 above 576 lines
// (HD), BT.601 up to it (SD); limited range (16-235) unless the frame says full.
#pragma once

#include <QImage>
#include <QVideoFrameFormat>

namespace klvr {

// The matrix and range this frame's pixels were coded with: what `format` states, else the
// defaults for its height.
struct YuvCoding {
    QVideoFrameFormat::ColorSpace matrix = QVideoFrameFormat::ColorSpace_BT601;
    bool fullRange = false;
};
YuvCoding yuvCodingOf(const QVideoFrameFormat& format);

// Does yuvPicture() read frames of this pixel format?
bool isYuvPictureFormat(QVideoFrameFormat::PixelFormat format);

// The planes of one mapped frame: data and bytes per line of up to three planes.
struct YuvPlanes {
    const uchar* data[3] = {};
    int stride[3] = {};
};

// The frame as Format_RGB32 in its stored row order; null for a format isYuvPictureFormat()
// refuses. Chroma shared by two (or four) pixels is taken for each of them.
QImage yuvPicture(const YuvPlanes& planes, QVideoFrameFormat::PixelFormat format, QSize size, const YuvCoding& coding);

} // namespace klvr

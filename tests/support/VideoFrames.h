// Video frames built by the tests themselves from a picture, in the pixel formats cameras
// deliver, so the capture code is tested on real QVideoFrames with known contents.
#pragma once

#include <QImage>
#include <QVideoFrame>

namespace klvr::test {

// Four quadrants of different colours (red, green / blue, yellow): a frame turned upside
// down, mirrored or with red and blue swapped shows a different picture.
QImage quadrants(int w, int h);

// `picture` as a frame of `pixelFormat`: RGB formats byte for byte, YUV formats with the BT.601
// video-range formulas, Format_Jpeg as a JPEG file. `bottomUp` stores the rows the other way
// round and says so in the frame's format.
QVideoFrame videoFrame(const QImage& picture, QVideoFrameFormat::PixelFormat pixelFormat, bool bottomUp = false);

} // namespace klvr::test

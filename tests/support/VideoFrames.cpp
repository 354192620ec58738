/*
 * Makes camera-like video frames from a still picture, so the expected colours are known in
 * advance. quadrants supplies a picture whose corners differ, and videoFrame writes a picture into
 * a mapped frame in the requested pixel format. Packed RGB formats take the colours as they are,
 * the YUV formats go through yuvOf, and JPEG is stored as one compressed block. A format without a
 * case yields an invalid frame, as does a failed mapping.
 */
#include "support/VideoFrames.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace klvr::test {
namespace {

struct Yuv {
    uchar y, u, v;
};

Yuv yuvOf(QRgb c)
{
    // Video-range YUV: black becomes 16,128,128 and white 235,128,128, so greys carry neutral
    // chroma. Rounding and clamping keep the results within a byte.
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    const auto clamp = [](double x) { return uchar(std::lround(std::clamp(x, 0.0, 255.0))); };
    return {clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b), clamp(128 - 0.148 * r - 0.291 * g + 0.439 * b),
            clamp(128 + 0.439 * r - 0.368 * g - 0.071 * b)};
}

} // namespace

QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Four different colours make a flip, a mirroring or swapped channels visible. With an
            // odd size the right and bottom parts are larger: a width of 5 splits into 2 and 3.
            const bool left = x < w / 2;
            const bool top = y < h / 2;
            line[x] = top ? (left ? qRgb(220, 30, 30) : qRgb(30, 200, 40)) : (left ? qRgb(40, 50, 210) : qRgb(230, 220, 40));
        }
    }
    return image;
}

QVideoFrame videoFrame(const QImage& picture, QVideoFrameFormat::PixelFormat pixelFormat, bool bottomUp)
{
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    const int w = src.width();
    const int h = src.height();
    QVideoFrameFormat format(src.size(), pixelFormat);
    if (bottomUp)
        format.setScanLineDirection(QVideoFrameFormat::BottomToTop);
    QVideoFrame frame(format);
    // The planes can be written only while the frame is mapped, so every later return unmaps it
    // first.
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};

    if (pixelFormat == QVideoFrameFormat::Format_Jpeg) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        src.save(&buffer, "JPEG", 95);
        // The mapped size need not match the JPEG's, so the rest is zeroed and the copy is limited
        // to what fits.
        std::memset(frame.bits(0), 0, frame.mappedBytes(0));
        std::memcpy(frame.bits(0), jpeg.constData(), std::min<qsizetype>(jpeg.size(), frame.mappedBytes(0)));
        frame.unmap();
        return frame;
    }

    for (int y = 0; y < h; ++y) {
        // For a bottom-up frame of 4 rows, picture row 0 goes to memory row 3.
        const int row = bottomUp ? h - 1 - y : y; // row in memory
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = in[x];
            const Yuv p = yuvOf(c);
            switch (pixelFormat) {
            case QVideoFrameFormat::Format_BGRA8888:
            case QVideoFrameFormat::Format_BGRX8888: {
                // Rows are addressed through bytesPerLine because they may be padded beyond w * 4.
                uchar* o = frame.bits(0) + row * frame.bytesPerLine(0) + x * 4;
                o[0] = uchar(qBlue(c)), o[1] = uchar(qGreen(c)), o[2] = uchar(qRed(c)), o[3] = 255;
                break;
            }
            case QVideoFrameFormat::Format_RGBA8888:
            case QVideoFrameFormat::Format_RGBX8888: {
                uchar* o = frame.bits(0) + row * frame.bytesPerLine(0) + x * 4;
                o[0] = uchar(qRed(c)), o[1] = uchar(qGreen(c)), o[2] = uchar(qBlue(c)), o[3] = 255;
                break;
            }
            case QVideoFrameFormat::Format_NV12:
                frame.bits(0)[row * frame.bytesPerLine(0) + x] = p.y;
                // A 2x2 block shares one chroma pair, taken from its pixel with even x and y. As a
                // pair is two bytes wide, the even x is already its byte offset.
                if (x % 2 == 0 && y % 2 == 0) {
                    uchar* uv = frame.bits(1) + (row / 2) * frame.bytesPerLine(1) + x;
                    uv[0] = p.u, uv[1] = p.v;
                }
                break;
            case QVideoFrameFormat::Format_YUV420P:
                frame.bits(0)[row * frame.bytesPerLine(0) + x] = p.y;
                // Here U and V have planes of their own, so the column is halved as well.
                if (x % 2 == 0 && y % 2 == 0) {
                    frame.bits(1)[(row / 2) * frame.bytesPerLine(1) + x / 2] = p.u;
                    frame.bits(2)[(row / 2) * frame.bytesPerLine(2) + x / 2] = p.v;
                }
                break;
            case QVideoFrameFormat::Format_YUYV: {
                // Two pixels share four bytes, Y U Y V, with the chroma of the even one. Pixel 5
                // belongs to the group at byte 8 and puts its Y at byte 10.
                uchar* o = frame.bits(0) + row * frame.bytesPerLine(0) + (x / 2) * 4;
                o[x % 2 == 0 ? 0 : 2] = p.y;
                if (x % 2 == 0)
                    o[1] = p.u, o[3] = p.v;
                break;
            }
            default:
                frame.unmap();
                return {};
            }
        }
    }
    frame.unmap();
    return frame;
}

} // namespace klvr::test

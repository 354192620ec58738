/*
 * Converts Y'CbCr pixels to RGB through lookup tables. yuvCodingOf() settles the matrix and range,
 * tablesFor() turns them into fixed-point shares for each 8-bit code, and yuvPicture() walks the
 * rows, finds the three codes of each pixel by the layout of its format and lets rgb() add up
 * their shares. Nothing is kept between calls, so the tables are built again for every picture.
 */
#include "capture/YuvPicture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace klvr {

namespace {

// Above this many lines a frame is HD: the boundary GStreamer's own default colorimetry uses.
constexpr int kLastSdHeight = 576;
constexpr int kShift = 16;

// Each code's share of red, green and blue in 1/65536, so a pixel is three sums of table
// entries: one table per component and colour.
struct Tables {
    std::array<int, 256> y{};
    std::array<int, 256> rFromV{}, gFromU{}, gFromV{}, bFromU{};
};

Tables tablesFor(const YuvCoding& coding)
{
    // The BT.601 weights, which also serve any matrix not named below.
    double kr = 0.299;
    double kb = 0.114;
    if (coding.matrix == QVideoFrameFormat::ColorSpace_BT709) {
        kr = 0.2126;
        kb = 0.0722;
    } else if (coding.matrix == QVideoFrameFormat::ColorSpace_BT2020) {
        kr = 0.2627;
        kb = 0.0593;
    } else if (coding.matrix == QVideoFrameFormat::ColorSpace_AdobeRgb) {
        // SMPTE 240M, the matrix GStreamer states for this space.
        kr = 0.212;
        kb = 0.087;
    }
    const double kg = 1.0 - kr - kb;
    const double yOffset = coding.fullRange ? 0.0 : 16.0;
    const double yScale = coding.fullRange ? 255.0 : 219.0;
    const double cScale = coding.fullRange ? 255.0 : 224.0;
    // Full intensity is 255 * 65536, so shifting a sum down by 16 bits gives an 8-bit channel
    // directly.
    const double unit = double(1 << kShift) * 255.0;
    Tables t;
    for (int code = 0; code < 256; ++code) {
        const double y = (code - yOffset) / yScale;
        const double c = (code - 128.0) / cScale;
        // The added half rounds all three channels, since each sum contains exactly one luma
        // entry. In limited range, code 235 gives (235 - 16) / 219 = 1, stored as 255 * 65536 +
        // 32768, which shifts down to 255.
        t.y[code] = int(std::lround(y * unit)) + (1 << (kShift - 1));
        t.rFromV[code] = int(std::lround(2.0 * (1.0 - kr) * c * unit));
        t.bFromU[code] = int(std::lround(2.0 * (1.0 - kb) * c * unit));
        // Green is solved from the luma equation once red and blue are known, hence the minus
        // signs and the division by kg.
        t.gFromU[code] = int(std::lround(-2.0 * kb * (1.0 - kb) / kg * c * unit));
        t.gFromV[code] = int(std::lround(-2.0 * kr * (1.0 - kr) / kg * c * unit));
    }
    return t;
}

inline int channel(int value)
{
    // Sums can leave the 8-bit range: limited-range luma 255 with neutral chroma comes to 278, and
    // dark pixels with strong chroma fall below 0.
    return std::clamp(value >> kShift, 0, 255);
}

inline QRgb rgb(const Tables& t, int y, int u, int v)
{
    const int luma = t.y[y];
    return qRgb(channel(luma + t.rFromV[v]), channel(luma + t.gFromU[u] + t.gFromV[v]), channel(luma + t.bFromU[u]));
}

} // namespace

YuvCoding yuvCodingOf(const QVideoFrameFormat& format)
{
    YuvCoding coding;
    coding.matrix = format.colorSpace();
    if (coding.matrix == QVideoFrameFormat::ColorSpace_Undefined)
        coding.matrix = format.frameHeight() > kLastSdHeight ? QVideoFrameFormat::ColorSpace_BT709
                                                             : QVideoFrameFormat::ColorSpace_BT601;
    coding.fullRange = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    return coding;
}

// Must agree with the branches of yuvPicture(): a format added only here would be read there as
// three planes, U before V, with chroma shared by two rows.
bool isYuvPictureFormat(QVideoFrameFormat::PixelFormat format)
{
    using PF = QVideoFrameFormat::PixelFormat;
    switch (format) {
    case PF::Format_YUYV:
    case PF::Format_UYVY:
    case PF::Format_NV12:
    case PF::Format_NV21:
    case PF::Format_YUV420P:
    case PF::Format_YV12:
    case PF::Format_YUV422P:
        return true;
    default:
        return false;
    }
}

QImage yuvPicture(const YuvPlanes& planes, QVideoFrameFormat::PixelFormat format, QSize size, const YuvCoding& coding)
{
    using PF = QVideoFrameFormat::PixelFormat;
    if (!isYuvPictureFormat(format) || size.isEmpty())
        return {};
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    const Tables t = tablesFor(coding);
    const int w = size.width();
    for (int row = 0; row < size.height(); ++row) {
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(row));
        if (format == PF::Format_YUYV || format == PF::Format_UYVY) {
            // Y0 U Y1 V (or U Y0 V Y1): two pixels in four bytes.
            const uchar* line = planes.data[0] + qsizetype(row) * planes.stride[0];
            const int y0 = format == PF::Format_YUYV ? 0 : 1;
            const int u = format == PF::Format_YUYV ? 1 : 0;
            const int v = u + 2;
            // In YUYV, x = 3 belongs to the pair at byte 4, with Y at 6, U at 5 and V at 7. An odd
            // width still takes its chroma from a whole last pair, so the line must hold all four
            // bytes.
            for (int x = 0; x < w; ++x) {
                const uchar* pair = line + (x / 2) * 4;
                out[x] = rgb(t, pair[y0 + (x & 1) * 2], pair[u], pair[v]);
            }
            continue;
        }
        const uchar* luma = planes.data[0] + qsizetype(row) * planes.stride[0];
        const int chromaRow = format == PF::Format_YUV422P ? row : row / 2;
        if (format == PF::Format_NV12 || format == PF::Format_NV21) {
            // One plane of interleaved chroma pairs for each two rows.
            const uchar* pairs = planes.data[1] + qsizetype(chromaRow) * planes.stride[1];
            const int u = format == PF::Format_NV12 ? 0 : 1;
            for (int x = 0; x < w; ++x) {
                const uchar* pair = pairs + (x / 2) * 2;
                out[x] = rgb(t, luma[x], pair[u], pair[1 - u]);
            }
            continue;
        }
        // Three planes; YV12 keeps V before U.
        const int uPlane = format == PF::Format_YV12 ? 2 : 1;
        // 3 - uPlane is the other chroma plane: 2 when U is in 1, and 1 when U is in 2.
        const uchar* us = planes.data[uPlane] + qsizetype(chromaRow) * planes.stride[uPlane];
        const uchar* vs = planes.data[3 - uPlane] + qsizetype(chromaRow) * planes.stride[3 - uPlane];
        for (int x = 0; x < w; ++x)
            out[x] = rgb(t, luma[x], us[x / 2], vs[x / 2]);
    }
    return picture;
}

} // namespace klvr

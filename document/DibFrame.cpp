/*
 * Converts pictures to and from uncompressed 24-bit bitmap frames held in one byte array. Reading
 * checks the header and the data length before it touches a pixel, and takes rows in either order;
 * writing produces bottom-up rows only.
 */
#include "document/DibFrame.h"

#include <QtEndian>

#include <cstdlib>
#include <cstring>

namespace klvr {
namespace {

qint32 readI32(const char* p) { return qFromLittleEndian<qint32>(p); }
quint16 readU16(const char* p) { return qFromLittleEndian<quint16>(p); }

} // namespace

QImage imageFromDib(const QByteArray& dib)
{
    // The fixed header offsets below may be read only once these 40 bytes are known to exist.
    if (dib.size() < kDibHeaderSize)
        return {};
    const char* h = dib.constData();
    const qint32 headerSize = readI32(h);
    const qint32 width = readI32(h + 4);
    const qint32 rawHeight = readI32(h + 8);
    const quint16 bitCount = readU16(h + 14);
    const qint32 compression = readI32(h + 16);
    // A longer header passes, since the pixels are looked for at headerSize; a negative height
    // passes too and means top row first.
    if (headerSize < kDibHeaderSize || bitCount != 24 || compression != 0 || width <= 0
        || rawHeight == 0 || width > 65535 || std::abs(rawHeight) > 65535)
        return {};
    const bool bottomUp = rawHeight > 0;
    const int height = std::abs(rawHeight);
    // Rounds up to a multiple of four: width 5 needs 15 bytes and takes 16. The 64-bit type keeps
    // stride * height from overflowing.
    const qint64 stride = (qint64(width) * 3 + 3) & ~qint64(3);
    // Surplus bytes after the last row are tolerated.
    if (qint64(dib.size()) - headerSize < stride * height)
        return {};

    QImage image(width, height, QImage::Format_RGB32);
    const auto* bits = reinterpret_cast<const uchar*>(dib.constData() + headerSize);
    for (int y = 0; y < height; ++y) {
        const uchar* src = bits + stride * (bottomUp ? height - 1 - y : y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
    }
    return image;
}

// A null image yields a bare header with zero width, which imageFromDib turns down.
QByteArray dibFromImage(const QImage& image)
{
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    const int width = src.width();
    const int height = src.height();
    const int stride = (width * 3 + 3) & ~3;
    // The zero fill also supplies the row padding and the header fields not set below, compression
    // among them.
    QByteArray dib(kDibHeaderSize + stride * height, '\0');
    char* h = dib.data();
    qToLittleEndian<qint32>(kDibHeaderSize, h);
    qToLittleEndian<qint32>(width, h + 4);
    qToLittleEndian<qint32>(height, h + 8);
    qToLittleEndian<quint16>(1, h + 12);
    qToLittleEndian<quint16>(24, h + 14);
    qToLittleEndian<qint32>(stride * height, h + 20);
    auto* bits = reinterpret_cast<uchar*>(dib.data() + kDibHeaderSize);
    for (int y = 0; y < height; ++y) {
        // Output row 0 takes the picture's last line.
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(height - 1 - y));
        uchar* out = bits + std::size_t(stride) * y;
        for (int x = 0; x < width; ++x) {
            out[x * 3] = uchar(qBlue(in[x]));
            out[x * 3 + 1] = uchar(qGreen(in[x]));
            out[x * 3 + 2] = uchar(qRed(in[x]));
        }
    }
    return dib;
}

} // namespace klvr

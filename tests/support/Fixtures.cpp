/*
 * Builds test inputs in memory and on disk: solid pictures, JPEG and PNG bytes put together by
 * hand, and workspace content with its stored form. The PNG builder rests on three helpers, which
 * write big-endian numbers, compute a checksum and wrap data into a chunk. The file functions
 * report failure only through their result, so a caller has to look at it. Content from plainJob
 * can go straight into workspaceBytes.
 */
#include "support/Fixtures.h"

#include "common/Archive.h"
#include "document/KelvaraDoc.h"
#include "document/WarpAdapter.h"
#include "document/WorkspaceFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

namespace klvr::test {

QImage filled(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

bool writePicture(const QImage& image, const QString& path, const char* format, int quality)
{
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    return writer.write(image);
}

QByteArray withExifOrientation(const QByteArray& jpeg, int orientation)
{
    // "Exif\0\0", then a little-endian TIFF header and one IFD holding tag 0x0112.
    QByteArray exif("Exif\0\0", 6);
    const unsigned char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0,            // header, IFD at 8
                                  1, 0,                                     // one entry
                                  0x12, 0x01, 3, 0, 1, 0, 0, 0,             // Orientation, SHORT, 1
                                  static_cast<unsigned char>(orientation), 0, 0, 0,
                                  0, 0, 0, 0};                              // no next IFD
    exif.append(reinterpret_cast<const char*>(tiff), sizeof tiff);
    // The segment length counts its own two bytes but not the FF E1 marker: 6 + 26 bytes of EXIF
    // give 34, written high byte first as 00 22.
    const int length = exif.size() + 2;
    QByteArray segment;
    segment.append(char(0xFF)).append(char(0xE1));
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    segment.append(exif);
    QByteArray result = jpeg;
    // Offset 2 is just past the FF D8 start marker, so `jpeg` must begin with one.
    result.insert(2, segment);
    return result;
}

namespace {

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        // The unary trick makes a mask: a low bit of 1 gives all ones and applies the polynomial,
        // 0 gives zero and only shifts.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendBigEndian(QByteArray& out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    appendBigEndian(png, quint32(data.size()));
    // The checksum covers the type and the data, while the length written before them counts the
    // data alone.
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    appendBigEndian(png, crc32(typed));
}

} // namespace

QByteArray pngClaiming(int w, int h, int bitDepth, int colourType)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, quint32(w));
    appendBigEndian(header, quint32(h));
    // Depth and colour type are followed by compression, filter and interlace, all 0, which
    // completes the 13 bytes of IHDR.
    header.append(char(bitDepth)).append(char(colourType)).append(char(0)).append(char(0)).append(char(0));
    appendChunk(png, "IHDR", header);
    // A few zero bytes of image data as a zlib stream (qCompress puts a length before it).
    appendChunk(png, "IDAT", qCompress(QByteArray(64, '\0')).mid(4));
    appendChunk(png, "IEND", {});
    return png;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

WorkspaceContent plainJob(int w, int h, QColor picture, QColor edited)
{
    WorkspaceContent c;
    c.name = QStringLiteral("plain.jpg");
    c.original = filled(w, h, picture);
    c.warpSource = c.original;
    c.undoEdited = c.original;
    c.edited = filled(w, h, edited);
    c.mesh = std::make_unique<OffsetMesh>(w, h);
    c.undoMesh = std::make_unique<OffsetMesh>(w, h);
    c.frame.brushMax = w;
    return c;
}

QByteArray workspaceBytes(const WorkspaceContent& content)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Store);
    writeWorkspace(ar, sourceOf(content));
    return buffer.data();
}

QImage sharpRender(const CKelvaraDoc& doc)
{
    // Rendering goes into a deep copy, so the document's edited picture stays as it was.
    QImage rendered = doc.edited()->copy();
    applySharpRender(::WarpRenderSharp, rendered, *doc.warpSource(), *doc.mesh(), rendered.rect());
    return rendered;
}

} // namespace klvr::test

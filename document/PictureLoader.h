// Decoding a picture file for a new job: upright (EXIF orientation), in sRGB (embedded
// colour profile applied), and already scaled to its fitted size.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace klvr {

// The most pixels one decode may produce. A picture beyond it (after the reduced-scale JPEG
// decode) is refused before anything is allocated for it.
constexpr qint64 kMaxDecodePixels = 200'000'000;

struct LoadedPicture {
    enum class Status { Loaded, Unreadable, Unsupported, TooLarge };
    Status status = Status::Unsupported;
    // Opaque Format_RGB32, fitted; null unless loaded.
    QImage picture;
    // The picture's upright size as the file states it, when the decoder could tell.
    QSize size;
};

// The picture at `path` fitted into `maxSize`. Unreadable: the file cannot be opened;
// Unsupported: it cannot be decoded or would fit to a side of zero pixels; TooLarge: its
// decode would exceed kMaxDecodePixels. Very large JPEG files are decoded at a reduced scale
// first, so they open quickly.
LoadedPicture loadFittedPicture(const QString& path, int maxSize);

// The file name suffixes (lower case, without the dot, sorted) of every picture format the
// installed decoders read.
QStringList pictureFileSuffixes();

// True when decoding `decoded` pixels (the size the decoder will produce) is refused.
bool decodeTooLarge(QSize decoded);

// Builds the job's picture of width x height from a decoded picture (high-quality scaling,
// or a plain copy when the size already matches).
QImage fitPicture(const QImage& decoded, int width, int height);

} // namespace klvr

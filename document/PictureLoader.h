// Decoding a picture file for a new job: upright (EXIF orientation), in sRGB (embedded
// colour profile applied), and already scaled to its fitted size.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace klvr {

// The most bytes one decode may take: the decoder's working buffers (a progressive JPEG's
// coefficients), the picture it produces (after the reduced-scale JPEG decode, in the
// decoder's own format: 8 bytes a pixel for 16 bits a channel) and the copies on the way,
// 60 million pixels of 32 bits. With the fitted picture beside it and the program itself, no
// picture file takes more than 400 MB at the peak of its opening, whatever its header claims.
// A picture beyond it is refused before anything is allocated for it, and the decoder's own
// allocation limit is held to it while it runs.
constexpr qint64 kMaxDecodeBytes = 240'000'000;

struct LoadedPicture {
    // OutOfMemory: the decoded picture could not be fitted for lack of memory.
    enum class Status { Loaded, Unreadable, Unsupported, TooLarge, OutOfMemory };
    Status status = Status::Unsupported;
    // Opaque Format_RGB32, fitted; null unless loaded.
    QImage picture;
    // The picture's upright size as the file states it, when the decoder could tell.
    QSize size;
};

// The picture at `path` fitted into `maxSize`. Unreadable: the file cannot be opened or is
// not a regular file; Unsupported: it cannot be decoded or would fit to a side of zero pixels;
// TooLarge: its decode would exceed kMaxDecodeBytes. Very large JPEG files are decoded at a
// reduced scale first, so they open quickly.
LoadedPicture loadFittedPicture(const QString& path, int maxSize);

// The file name suffixes (lower case, without the dot, sorted) of every picture format the
// installed decoders read.
QStringList pictureFileSuffixes();

// The picture at `path` as stored (no orientation or colour change, full scale, the format
// the decoder gives), under the same checks and limits as loadFittedPicture.
LoadedPicture decodeStoredPicture(const QString& path);

// True when decoding `decoded` pixels of `format` (the size and format the decoder will
// produce) is refused; `turned`: a quarter turn copies the decoded picture once more;
// `working`: the bytes the decoder holds beside the picture (jpegCoefficientBytes).
bool decodeTooLarge(QSize decoded, QImage::Format format = QImage::Format_RGB32, bool turned = false,
                    qint64 working = 0);

// What the user is told when the picture at `path` did not load, naming the file.
QString failureMessage(const QString& path, const LoadedPicture& picture);

// Builds the job's picture of width x height from a decoded picture (high-quality scaling,
// or a plain copy when the size already matches). Null when there is not enough memory.
QImage fitPicture(const QImage& decoded, int width, int height);

} // namespace klvr

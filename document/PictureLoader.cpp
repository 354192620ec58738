#include "document/PictureLoader.h"

#include "document/PictureFit.h"
#include "document/Resample.h"

#include <QColorSpace>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QMimeDatabase>
#include <QTransform>

#include <optional>

namespace klvr {
namespace {

QSize fittedSize(QSize size, int maxSize)
{
    int w = size.width();
    int h = size.height();
    FitToMaxImageSize(w, h, maxSize);
    return {w, h};
}

// Applies the file's orientation the way the decoder would: mirror and flip, then a quarter turn.
QImage orient(QImage image, QImageIOHandler::Transformations tf)
{
    if (tf == QImageIOHandler::TransformationNone)
        return image;
    if (tf == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = image.mirrored(tf.testFlag(QImageIOHandler::TransformationMirror),
                           tf.testFlag(QImageIOHandler::TransformationFlip));
    if (tf.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// Converts to sRGB when the file carries another colour space. The orientation transform
// would drop the profile, so this runs on the picture as stored.
QImage toSRgb(QImage image)
{
    const QColorSpace space = image.colorSpace();
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return image;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.setColorSpace(space);
    }
    image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

// A JPEG decodes at 1/2, 1/4 or 1/8 scale almost for free; keep at least twice the target
// resolution so the final high-quality scaling still has detail to average.
// Returns the size the decode will produce.
QSize requestReducedDecode(QImageReader& reader, QSize stored, QSize target)
{
    if (!reader.supportsOption(QImageIOHandler::ScaledSize) || reader.format() != "jpeg")
        return stored;
    for (int k : {8, 4, 2}) {
        const QSize reduced((stored.width() + k - 1) / k, (stored.height() + k - 1) / k);
        if (reduced.width() >= 2 * target.width() && reduced.height() >= 2 * target.height()) {
            reader.setScaledSize(reduced);
            return reduced;
        }
    }
    return stored;
}

// Raises the decoder's allocation limit for one decode whose size was checked, and puts the
// limit back afterwards, so every other decode keeps it.
class AllocationLimitFor {
public:
    explicit AllocationLimitFor(QSize decoded) : m_previous(QImageReader::allocationLimit())
    {
        // Eight bytes a pixel covers the widest format a decoder produces (16 bits a channel).
        const qint64 megabytes = qint64(decoded.width()) * decoded.height() * 8 / (1024 * 1024) + 1;
        if (m_previous > 0 && megabytes > m_previous)
            QImageReader::setAllocationLimit(int(megabytes));
    }
    ~AllocationLimitFor() { QImageReader::setAllocationLimit(m_previous); }
    AllocationLimitFor(const AllocationLimitFor&) = delete;
    AllocationLimitFor& operator=(const AllocationLimitFor&) = delete;

private:
    int m_previous;
};

LoadedPicture failed(LoadedPicture::Status status, QSize size = {})
{
    return {status, {}, size};
}

} // namespace

bool decodeTooLarge(QSize decoded)
{
    return qint64(decoded.width()) * decoded.height() > kMaxDecodePixels;
}

QImage fitPicture(const QImage& decoded, int width, int height)
{
    if (decoded.size() == QSize(width, height) && !decoded.hasAlphaChannel())
        return decoded.convertToFormat(QImage::Format_RGB32);
    return resampleBicubic(decoded, width, height);
}

LoadedPicture loadFittedPicture(const QString& path, int maxSize)
{
    if (QFile file(path); !file.open(QIODevice::ReadOnly))
        return failed(LoadedPicture::Status::Unreadable);

    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QImageIOHandler::Transformations tf = reader.transformation();
    const bool quarterTurn = tf.testFlag(QImageIOHandler::TransformationRotate90);
    const QSize stored = reader.size();
    // Without a size from the header the decoder's own allocation limit guards the decode.
    std::optional<AllocationLimitFor> limit;
    if (stored.isValid() && !stored.isEmpty()) {
        const QSize upright = quarterTurn ? stored.transposed() : stored;
        const QSize target = fittedSize(upright, maxSize);
        if (target.isEmpty())
            return failed(LoadedPicture::Status::Unsupported, upright);
        const QSize decoded = requestReducedDecode(reader, stored, quarterTurn ? target.transposed() : target);
        if (decodeTooLarge(decoded))
            return failed(LoadedPicture::Status::TooLarge, upright);
        limit.emplace(decoded);
    }

    QImage image = reader.read();
    limit.reset();
    if (image.isNull())
        return failed(LoadedPicture::Status::Unsupported);
    image = orient(toSRgb(std::move(image)), tf);

    // The fitted size comes from the full-resolution dimensions, whatever scale was decoded.
    QSize full = stored.isValid() && !stored.isEmpty() ? stored : image.size();
    if (quarterTurn && stored.isValid() && !stored.isEmpty())
        full.transpose();
    const QSize target = fittedSize(full, maxSize);
    if (target.isEmpty())
        return failed(LoadedPicture::Status::Unsupported, full);
    return {LoadedPicture::Status::Loaded, fitPicture(image, target.width(), target.height()), full};
}

QStringList pictureFileSuffixes()
{
    // The decoders name their formats and their types; a type knows all its usual suffixes
    // (jpg, jpeg, jpe; tif, tiff).
    QStringList suffixes;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        suffixes << QString::fromLatin1(format).toLower();
    const QMimeDatabase types;
    for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
        for (const QString& suffix : types.mimeTypeForName(QString::fromLatin1(name)).suffixes())
            suffixes << suffix.toLower();
    }
    // Only plain suffixes ("tar.gz"-like or empty ones name no picture).
    suffixes.removeIf([](const QString& suffix) { return suffix.isEmpty() || suffix.contains(QLatin1Char('.')); });
    suffixes.sort();
    suffixes.removeDuplicates();
    return suffixes;
}

} // namespace klvr

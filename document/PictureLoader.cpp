#include "document/PictureLoader.h"

#include "common/RegularFile.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "document/DecoderMemory.h"
#include "document/JpegDecoder.h"
#include "document/PictureFit.h"
#include "document/PngWithoutText.h"
#include "document/Resample.h"

#include <QColorSpace>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QMimeDatabase>
#include <QTransform>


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
    // In place: a large picture is not held twice for a mirror.
    image = std::move(image).mirrored(tf.testFlag(QImageIOHandler::TransformationMirror),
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

// A JPEG decodes at 1/2, 1/4 or 1/8 scale almost for free, the reduction averaging whole
// blocks in the inverse DCT: the smallest of these that still covers the target is decoded,
// and the high-quality scaling does the rest.
int reducedDenominator(QSize stored, QSize target)
{
    for (int k : {8, 4, 2}) {
        const QSize reduced((stored.width() + k - 1) / k, (stored.height() + k - 1) / k);
        if (reduced.width() >= target.width() && reduced.height() >= target.height())
            return k;
    }
    return 1;
}

// Asks the reader for the reduced decode; returns the size the decode will produce.
QSize requestReducedDecode(QImageReader& reader, QSize stored, QSize target)
{
    if (!reader.supportsOption(QImageIOHandler::ScaledSize) || reader.format() != "jpeg")
        return stored;
    const int k = reducedDenominator(stored, target);
    if (k == 1)
        return stored;
    const QSize reduced((stored.width() + k - 1) / k, (stored.height() + k - 1) / k);
    reader.setScaledSize(reduced);
    return reduced;
}

// The file's EXIF orientation as the decoders' transformation.
QImageIOHandler::Transformations transformationOf(int orientation)
{
    using T = QImageIOHandler::Transformation;
    static const T kByOrientation[9] = {T::TransformationNone, T::TransformationNone, T::TransformationMirror,
        T::TransformationRotate180, T::TransformationFlip, T::TransformationFlipAndRotate90,
        T::TransformationRotate90, T::TransformationMirrorAndRotate90, T::TransformationRotate270};
    return kByOrientation[orientation >= 1 && orientation <= 8 ? orientation : 1];
}

// The bytes of a decoded picture of `size` in `format` (32 bits a pixel when unknown).
qint64 bytesOf(QSize size, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return qint64(size.width()) * size.height() * bits / 8;
}

// Holds the decoder's allocation limit to the decode limit for one decode, and puts the
// earlier limit back afterwards, so every other decode keeps it. Should the decoder allocate
// more than the header made us expect, its own check refuses the decode.
class AllocationLimitFor {
public:
    AllocationLimitFor() : m_previous(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(int(kMaxDecodeBytes / (1024 * 1024)));
    }
    ~AllocationLimitFor() { QImageReader::setAllocationLimit(m_previous); }
    AllocationLimitFor(const AllocationLimitFor&) = delete;
    AllocationLimitFor& operator=(const AllocationLimitFor&) = delete;

private:
    int m_previous;
};

// The decoders tell of a lack of memory only in warnings; while one decode runs its warnings
// are kept (not printed) so that such a failure is reported as what it is.
class DecoderWarnings {
public:
    DecoderWarnings() : m_previous(qInstallMessageHandler(&DecoderWarnings::keep)) { s_outOfMemory = false; }
    ~DecoderWarnings() { qInstallMessageHandler(m_previous); }
    DecoderWarnings(const DecoderWarnings&) = delete;
    DecoderWarnings& operator=(const DecoderWarnings&) = delete;
    static bool outOfMemory() { return s_outOfMemory; }

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (text.contains(QLatin1String("memory"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("allocation limit"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("No space for"), Qt::CaseInsensitive))
            s_outOfMemory = true;
    }
    static inline bool s_outOfMemory = false;
    QtMessageHandler m_previous;
};

// A picture file opened for decoding: only a regular file, read through one open handle.
class PictureFile {
public:
    explicit PictureFile(const QString& path) : m_file(path), m_png(m_file) {}

    bool open()
    {
        if (!openRegularFile(m_file))
            return false;
        // The reader takes the format hint from the file's name; a PNG, read without its text
        // chunks, is known by its content.
        if (PngWithoutText::isPng(m_file) && m_png.open(QIODevice::ReadOnly))
            m_reader.setDevice(&m_png);
        else
            m_reader.setDevice(&m_file);
        m_reader.setAutoTransform(false);
        return true;
    }
    QImageReader& reader() { return m_reader; }
    QFile& file() { return m_file; }

    // Decodes the picture when `decoded` (the size the decode will produce, invalid when the
    // header does not tell) keeps to the limits; `turned`: a quarter turn copies it once more.
    LoadedPicture::Status read(QSize decoded, bool turned, QImage& image)
    {
        if (decoded.isValid() && !decoded.isEmpty()
            && decodeTooLarge(decoded, m_reader.imageFormat(), turned, jpegCoefficientBytes(m_file)))
            return LoadedPicture::Status::TooLarge;
        // Without a size from the header the decoder's own allocation limit guards the decode.
        const AllocationLimitFor limit;
        const DecoderWarnings warnings;
        image = m_reader.read();
        if (!image.isNull())
            return LoadedPicture::Status::Loaded;
        // Some decoders fail silently when the picture cannot be allocated: whether it can be
        // now tells (nothing of it is touched).
        const bool noRoom = decoded.isValid() && !decoded.isEmpty()
            && QImage(decoded, m_reader.imageFormat() == QImage::Format_Invalid ? QImage::Format_RGB32 : m_reader.imageFormat()).isNull();
        return DecoderWarnings::outOfMemory() || noRoom ? LoadedPicture::Status::OutOfMemory
                                                        : LoadedPicture::Status::Unsupported;
    }

private:
    QFile m_file;
    PngWithoutText m_png;
    QImageReader m_reader;
};

LoadedPicture failed(LoadedPicture::Status status, QSize size = {})
{
    return {status, {}, size};
}

// The upright, sRGB, fitted picture from a decode at reduced scale; `full`: the upright size
// the file states.
LoadedPicture finishFitted(QImage image, QImageIOHandler::Transformations tf, QSize full, int maxSize)
{
    image = orient(toSRgb(std::move(image)), tf);
    if (image.isNull())
        return failed(LoadedPicture::Status::OutOfMemory, full);
    // The fitted size comes from the full-resolution dimensions, whatever scale was decoded.
    const QSize target = fittedSize(full, maxSize);
    if (target.isEmpty())
        return failed(LoadedPicture::Status::Unsupported, full);
    QImage fitted = fitPicture(image, target.width(), target.height());
    if (fitted.isNull())
        return failed(LoadedPicture::Status::OutOfMemory, full);
    return {LoadedPicture::Status::Loaded, std::move(fitted), full};
}

// A JPEG the direct decoder reads (everything but CMYK files): nothing when it leaves the
// file to the general decoders.
std::optional<LoadedPicture> loadFittedJpeg(QFile& file, int maxSize)
{
    if (!JpegDecoder::looksLikeJpeg(file.peek(3)))
        return std::nullopt;
    const QByteArray data = file.readAll();
    JpegDecoder decoder(data);
    if (!decoder.canDecode()) {
        file.seek(0);
        return std::nullopt;
    }
    const QImageIOHandler::Transformations tf = transformationOf(decoder.orientation());
    const bool quarterTurn = tf.testFlag(QImageIOHandler::TransformationRotate90);
    const QSize stored = decoder.size();
    const QSize upright = quarterTurn ? stored.transposed() : stored;
    const QSize target = fittedSize(upright, maxSize);
    if (target.isEmpty())
        return failed(LoadedPicture::Status::Unsupported, upright);
    const int k = reducedDenominator(stored, quarterTurn ? target.transposed() : target);
    // Refused by its header before any decoding, as the general path does: a progressive or
    // arithmetic-coded file keeps the whole picture's coefficients however small the decode.
    if (decodeTooLarge(decoder.scaledSize(k), QImage::Format_RGB32, quarterTurn, jpegCoefficientBytes(file)))
        return failed(LoadedPicture::Status::TooLarge, upright);
    JpegDecoder::Status status;
    QImage image = decoder.decode(k, &status);
    if (status == JpegDecoder::Status::TooLarge)
        return failed(LoadedPicture::Status::TooLarge, upright);
    if (image.isNull())
        return failed(LoadedPicture::Status::Unsupported, upright);
    if (decoder.colorSpace().isValid())
        image.setColorSpace(decoder.colorSpace());
    return finishFitted(std::move(image), tf, upright, maxSize);
}

} // namespace

bool decodeTooLarge(QSize decoded, QImage::Format format, bool turned, qint64 working)
{
    const qint64 picture = bytesOf(decoded, format);
    // A format of other than 32 bits a pixel may be converted to 32 bits (a colour profile)
    // while it is still held.
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 converted = bits == 32 ? 0 : bytesOf(decoded, QImage::Format_RGB32);
    return working + picture * (turned ? 2 : 1) + converted > kMaxDecodeBytes;
}

QString failureMessage(const QString& path, const LoadedPicture& picture)
{
    using Status = LoadedPicture::Status;
    switch (picture.status) {
    case Status::Loaded:
        break;
    case Status::Unreadable:
        return formatString(loadString(str::FileUnreadable), path);
    case Status::TooLarge: {
        // The numbers go in first: a file name may itself contain "%d".
        const QString text = loadString(str::PictureTooLarge);
        return formatString(formatString(formatString(text, picture.size.width()), picture.size.height()), path);
    }
    case Status::OutOfMemory:
        return formatString(loadString(str::NotEnoughMemory), path);
    case Status::Unsupported:
        return loadString(str::UnsupportedFormat);
    }
    return {};
}

QImage fitPicture(const QImage& decoded, int width, int height)
{
    if (decoded.size() == QSize(width, height) && !decoded.hasAlphaChannel())
        return decoded.convertToFormat(QImage::Format_RGB32);
    return resampleBicubic(decoded, width, height);
}

LoadedPicture decodeStoredPicture(const QString& path)
{
    PictureFile file(path);
    if (!file.open())
        return failed(LoadedPicture::Status::Unreadable);
    const QSize stored = file.reader().size();
    QImage image;
    const LoadedPicture::Status status = file.read(stored, false, image);
    if (status != LoadedPicture::Status::Loaded)
        return failed(status, stored);
    return {status, image, image.size()};
}

LoadedPicture loadFittedPicture(const QString& path, int maxSize)
{
    PictureFile file(path);
    if (!file.open())
        return failed(LoadedPicture::Status::Unreadable);
    if (std::optional<LoadedPicture> jpeg = loadFittedJpeg(file.file(), maxSize))
        return std::move(*jpeg);
    QImageReader& reader = file.reader();
    const QImageIOHandler::Transformations tf = reader.transformation();
    const bool quarterTurn = tf.testFlag(QImageIOHandler::TransformationRotate90);
    const QSize stored = reader.size();
    QSize decoded;
    if (stored.isValid() && !stored.isEmpty()) {
        const QSize upright = quarterTurn ? stored.transposed() : stored;
        const QSize target = fittedSize(upright, maxSize);
        if (target.isEmpty())
            return failed(LoadedPicture::Status::Unsupported, upright);
        decoded = requestReducedDecode(reader, stored, quarterTurn ? target.transposed() : target);
    }
    QImage image;
    if (const LoadedPicture::Status status = file.read(decoded, quarterTurn, image);
        status != LoadedPicture::Status::Loaded)
        return failed(status, quarterTurn ? stored.transposed() : stored);
    const bool statedSize = stored.isValid() && !stored.isEmpty();
    QSize full = statedSize ? stored : image.size();
    // Without a stated size the decoded picture, upright, is the full one.
    if (quarterTurn)
        full.transpose();
    return finishFitted(std::move(image), tf, full, maxSize);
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

#include "document/JpegEncoder.h"

#include <QColorSpace>
#include <QIODevice>
#include <QImage>
#include <QtMath>

#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <csetjmp>
#include <vector>

#include <jpeglib.h>

namespace klvr {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpOut(j_common_ptr info)
{
    auto* error = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

void keepQuiet(j_common_ptr) {}

// Hands the compressed bytes to the device in pieces of this size.
constexpr std::size_t kPiece = 1 << 16;

struct Destination {
    jpeg_destination_mgr base;
    QIODevice* device;
    std::vector<JOCTET> buffer;
};

void startDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<Destination*>(info->dest);
    d->base.next_output_byte = d->buffer.data();
    d->base.free_in_buffer = d->buffer.size();
}

boolean emptyDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<Destination*>(info->dest);
    d->device->write(reinterpret_cast<const char*>(d->buffer.data()), qint64(d->buffer.size()));
    d->base.next_output_byte = d->buffer.data();
    d->base.free_in_buffer = d->buffer.size();
    return TRUE;
}

void finishDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<Destination*>(info->dest);
    const std::size_t used = d->buffer.size() - d->base.free_in_buffer;
    if (used > 0)
        d->device->write(reinterpret_cast<const char*>(d->buffer.data()), qint64(used));
}

// The pixel order of Format_RGB32 in memory.
constexpr J_COLOR_SPACE kRgb32Order = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// The picture's resolution as the JFIF header states it: in dots per inch when the
// resolution is nearer a whole number of those than of dots per centimetre.
void setDensity(jpeg_compress_struct& info, const QImage& picture)
{
    const qreal dpmX = picture.dotsPerMeterX();
    const qreal dpmY = picture.dotsPerMeterY();
    const qreal offInch = qAbs(dpmX * 2.54 / 100. - qRound(dpmX * 2.54 / 100.))
        + qAbs(dpmY * 2.54 / 100. - qRound(dpmY * 2.54 / 100.));
    const qreal offCm = (qAbs(dpmX / 100. - qRound(dpmX / 100.)) + qAbs(dpmY / 100. - qRound(dpmY / 100.))) * 2.54;
    if (offInch < offCm) {
        info.density_unit = 1;
        info.X_density = UINT16(qRound(dpmX * 2.54 / 100.));
        info.Y_density = UINT16(qRound(dpmY * 2.54 / 100.));
    } else {
        info.density_unit = 2;
        info.X_density = UINT16(qRound(dpmX / 100.));
        info.Y_density = UINT16(qRound(dpmY / 100.));
    }
}

} // namespace

bool directlyEncodable(const QImage& picture)
{
    return picture.format() == QImage::Format_RGB32 && picture.textKeys().isEmpty();
}

bool encodeJpeg(const QImage& picture, int quality, QIODevice& device, QString* reason)
{
    jpeg_compress_struct info{};
    ErrorManager error{};
    Destination destination{};
    destination.device = &device;
    destination.buffer.resize(kPiece);
    destination.base.init_destination = startDestination;
    destination.base.empty_output_buffer = emptyDestination;
    destination.base.term_destination = finishDestination;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = jumpOut;
    error.base.output_message = keepQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        if (reason)
            *reason = QString::fromLocal8Bit(error.message);
        return false;
    }
    jpeg_create_compress(&info);
    info.dest = &destination.base;
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    info.input_components = 4;
    info.in_color_space = kRgb32Order;
    jpeg_set_defaults(&info);
    setDensity(info, picture);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The colour profile in APP2 markers of at most 65519 bytes each, numbered from one, as
    // Qt's writer puts it after the header.
    const QByteArray profile = picture.colorSpace().isValid() ? picture.colorSpace().iccProfile() : QByteArray();
    if (!profile.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(profile.constData()), unsigned(profile.size()));
    while (info.next_scanline < info.image_height) {
        // The encoder only reads the rows.
        auto* row = const_cast<JSAMPLE*>(picture.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace klvr

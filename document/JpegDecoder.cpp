/*
 * Decodes a JPEG held in memory in two stages that share one libjpeg state. The constructor reads
 * the header for size, orientation and colour profile, and decode later reads the pixels from that
 * same state, straight into the rows of a picture. Fatal library errors come back by longjmp, so
 * both stages set a jump target before the library calls that can fail. Decoding is allowed only
 * once the header stage has run to its end, and only once per decoder.
 */
#include "document/JpegDecoder.h"

#include "document/PictureLoader.h"

#include <QtEndian>

#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include <jpeglib.h>
#include <jerror.h>

namespace klvr {

namespace {

struct ErrorManager {
    // Must stay the first member: jumpOut turns the library's pointer to it into a pointer to the
    // whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

} // namespace

struct JpegDecoder::State {
    jpeg_decompress_struct info{};
    ErrorManager error{};
    bool created = false;
    bool used = false;

    ~State()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

namespace {

constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr int kIccMarker = JPEG_APP0 + 2;

// libjpeg does not expect its error_exit to return, so this leaves through the jump target set
// last.
[[noreturn]] void jumpOut(j_common_ptr info)
{
    auto* error = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(error->jump, 1);
}

// Warnings (a file cut short, extra bytes) are not reported: libjpeg goes on as it can.
void keepQuiet(j_common_ptr) {}

// The pixel order that is Format_RGB32 in memory: blue, green, red, then 0xFF, on a
// little-endian machine.
constexpr J_COLOR_SPACE kRgb32Order = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// The Qt readers accept unaligned addresses, which matters as offsets taken from the file may be
// odd.
quint16 read16(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
}

quint32 read32(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
}

} // namespace

int exifOrientation(const unsigned char* data, qsizetype length)
{
    static const unsigned char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    // Six signature bytes and the eight of the TIFF header, so the fixed reads below stay inside
    // the data.
    if (length < 6 + 8 || std::memcmp(data, kExif, 6) != 0)
        return 1;
    const unsigned char* tiff = data + 6;
    const qsizetype size = length - 6;
    bool bigEndian;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        bigEndian = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else
        return 1;
    if (read16(tiff + 2, bigEndian) != 42)
        return 1;
    const quint32 ifd = read32(tiff + 4, bigEndian);
    // The offset comes from the file. Comparing it first keeps the subtraction from going
    // negative, and two bytes must remain for the entry count.
    if (ifd > quint32(size) || size - qsizetype(ifd) < 2)
        return 1;
    const int entries = read16(tiff + ifd, bigEndian);
    for (int i = 0; i < entries; ++i) {
        // Entries of 12 bytes follow the two-byte count: with the directory at 8, entry 0 starts
        // at 10 and entry 1 at 22.
        const qsizetype at = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        if (at + 12 > size)
            return 1;
        if (read16(tiff + at, bigEndian) != 0x0112)
            continue;
        // A SHORT value sits in the first two bytes of the value field.
        const int value = read16(tiff + at + 8, bigEndian);
        // The first orientation entry decides; a value such as 0 or 9 counts as 1.
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

bool JpegDecoder::looksLikeJpeg(const QByteArray& data)
{
    return data.size() >= 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 && uchar(data[2]) == 0xFF;
}

JpegDecoder::JpegDecoder(const QByteArray& data) : m_state(std::make_unique<State>())
{
    if (!looksLikeJpeg(data))
        return;
    State& s = *m_state;
    s.info.err = jpeg_std_error(&s.error.base);
    s.error.base.error_exit = jumpOut;
    s.error.base.output_message = keepQuiet;
    // A failure while reading the header lands here with m_canDecode still false, so decode will
    // refuse.
    if (setjmp(s.error.jump))
        return;
    jpeg_create_decompress(&s.info);
    s.created = true;
    jpeg_mem_src(&s.info, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
    // Markers must be requested before the header is read, or the library skips them.
    jpeg_save_markers(&s.info, kExifMarker, 0xFFFF);
    jpeg_save_markers(&s.info, kIccMarker, 0xFFFF);
    if (jpeg_read_header(&s.info, TRUE) != JPEG_HEADER_OK)
        return;
    for (jpeg_saved_marker_ptr marker = s.info.marker_list; marker; marker = marker->next) {
        if (marker->marker != kExifMarker)
            continue;
        m_orientation = exifOrientation(marker->data, marker->data_length);
        break; // the first Exif segment counts
    }
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
    // Joins a profile split over several segments into a malloc'd buffer, which is copied and then
    // freed here.
    if (jpeg_read_icc_profile(&s.info, &icc, &iccLength)) {
        m_colorSpace = QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char*>(icc), int(iccLength)));
        std::free(icc);
    }
    m_size = QSize(int(s.info.image_width), int(s.info.image_height));
    const J_COLOR_SPACE stored = s.info.jpeg_color_space;
    m_canDecode = !m_size.isEmpty() && (stored == JCS_GRAYSCALE || stored == JCS_YCbCr || stored == JCS_RGB);
}

JpegDecoder::~JpegDecoder() = default;

QSize JpegDecoder::scaledSize(int denominator) const
{
    // Rounds up as libjpeg does: 1001 pixels at 1/8 give (1001 + 7) / 8 = 126.
    return {(m_size.width() + denominator - 1) / denominator, (m_size.height() + denominator - 1) / denominator};
}

QImage JpegDecoder::decode(int denominator, Status* status)
{
    *status = Status::Unsupported;
    State& s = *m_state;
    if (!m_canDecode || s.used)
        return {};
    // Set before the size checks, so a call that ends in TooLarge also uses up the decoder.
    s.used = true;
    const QSize target = scaledSize(denominator);
    if (decodeTooLarge(target)) {
        *status = Status::TooLarge;
        return {};
    }
    QImage image(target, QImage::Format_RGB32);
    if (image.isNull()) {
        *status = Status::TooLarge;
        return {};
    }
    // What the library may take for itself besides the picture: a progressive file keeps
    // every coefficient of the whole stored picture, however small the decode.
    s.info.mem->max_memory_to_use = long(kMaxDecodeBytes - image.sizeInBytes());
    s.info.scale_num = 1;
    s.info.scale_denom = unsigned(denominator);
    s.info.out_color_space = kRgb32Order;
    s.info.dct_method = JDCT_ISLOW;
    s.info.do_fancy_upsampling = TRUE;
    unsigned char* rows[8];
    // The constructor's jump target ended with its return, so decode needs its own.
    if (setjmp(s.error.jump)) {
        // Out of its allowed working memory, or the data is broken beyond going on.
        const int code = s.error.base.msg_code;
        *status = code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY ? Status::TooLarge : Status::Unsupported;
        return {};
    }
    jpeg_start_decompress(&s.info);
    // The library writes directly into the picture's rows, so its size and four bytes per pixel
    // must match exactly.
    if (int(s.info.output_width) != target.width() || int(s.info.output_height) != target.height()
        || s.info.output_components != 4) {
        jpeg_abort_decompress(&s.info);
        return {};
    }
    while (s.info.output_scanline < s.info.output_height) {
        const int first = int(s.info.output_scanline);
        // At most eight rows are offered at a time; the library may fill fewer, and the next round
        // starts from its own row counter.
        const int count = std::min<int>(8, int(s.info.output_height) - first);
        for (int i = 0; i < count; ++i)
            rows[i] = image.scanLine(first + i);
        jpeg_read_scanlines(&s.info, rows, JDIMENSION(count));
    }
    jpeg_finish_decompress(&s.info);
    *status = Status::Decoded;
    return image;
}

} // namespace klvr

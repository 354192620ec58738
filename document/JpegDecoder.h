// Decoding JPEG files straight through libjpeg-turbo: the header alone first (size, EXIF
// orientation, colour profile), then the pixels at 1/1, 1/2, 1/4 or 1/8 scale, the scaling
// done in the inverse DCT, directly into a Format_RGB32 picture.
#pragma once

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QSize>

#include <memory>

namespace klvr {

class JpegDecoder {
public:
    enum class Status { Decoded, Unsupported, TooLarge };

    // Reads the header of the JPEG held in `data` (which must outlive the decoder).
    explicit JpegDecoder(const QByteArray& data);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // True when `data` starts like a JPEG file (the start-of-image marker and another marker).
    static bool looksLikeJpeg(const QByteArray& data);

    // True when the header was read and the decoder can produce RGB from it (grey, YCbCr or
    // RGB files; CMYK and YCCK files are left to other decoders).
    bool canDecode() const { return m_canDecode; }
    // The size as stored (before orientation).
    QSize size() const { return m_size; }
    // The EXIF orientation, 1 to 8; 1 when the file has none.
    int orientation() const { return m_orientation; }
    // The embedded colour profile; invalid when there is none or it cannot be read.
    QColorSpace colorSpace() const { return m_colorSpace; }

    // The size a decode at 1/`denominator` gives (1, 2, 4 or 8): each side rounded up.
    QSize scaledSize(int denominator) const;

    // Decodes the pixels at 1/`denominator` as opaque Format_RGB32. TooLarge: the result and
    // the library's own working memory would pass the decode limit, or the library asked for
    // more working memory than it may have. A file cut short decodes as far as it goes, the
    // rest grey, as libjpeg fills it. Decodes once per decoder.
    QImage decode(int denominator, Status* status);

private:
    struct State;
    std::unique_ptr<State> m_state;
    bool m_canDecode = false;
    QSize m_size;
    int m_orientation = 1;
    QColorSpace m_colorSpace;
};

// The EXIF orientation (1 to 8) in the body of an APP1 "Exif" segment, 1 when none is found.
int exifOrientation(const unsigned char* data, qsizetype length);

} // namespace klvr

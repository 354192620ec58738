// The direct JPEG decoder: the same pixels as Qt's JPEG reader at every DCT scale, the EXIF
// orientation and colour profile from the header, and refusals before memory is taken.
#include "document/JpegDecoder.h"
#include "document/PictureLoader.h"
#include "support/Fixtures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

using klvr::JpegDecoder;

namespace {

// A photo-like picture: noise over gradients, so every DCT coefficient matters.
QImage noisy(int w, int h, quint32 seed)
{
    // The seed fixes the picture: the same width, height and seed give the same pixels, so a test
    // can call this twice and get one picture, as orientationFromExif does for its file with and
    // without the tag.
    QRandomGenerator random(seed);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Red climbs with x and green with y, each with up to 39 of noise on top; blue is noise
        // alone. The mask wraps sums past 255: at w = 16 and x = 15 the ramp gives 239, and noise
        // of 39 makes 278, stored as 22.
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 255 / w + random.bounded(40)) & 255, (y * 255 / h + random.bounded(40)) & 255,
                          random.bounded(256));
    }
    return image;
}

// Qt's own writer makes the test files, in memory. With `progressive` set the frame header is SOF2
// instead of SOF0, which is why claiming() looks for both.
QByteArray encoded(const QImage& image, bool progressive = false, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// Qt's own decode of `bytes` at `scaled`.
QImage qtDecode(const QByteArray& bytes, QSize scaled)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Orientation is left unapplied, so the pixels come back as stored. The conversion to RGB32 at
    // the end lets a grey file, which Qt may read into another format, be compared with the
    // decoder's RGB32 result.
    reader.setAutoTransform(false);
    reader.setScaledSize(scaled);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// The bytes with the frame header's (SOF0 or SOF2) height and width replaced.
QByteArray claiming(QByteArray bytes, int width, int height)
{
    // Starts behind the two bytes of the start marker. From the marker at i come two length bytes
    // and one precision byte, then height at i + 5 and width at i + 7, high byte first: 40000 is
    // 0x9C40, written as 0x9C, 0x40. The pixel data stays that of the small picture, so only the
    // claim grows.
    for (int i = 2; i + 9 < bytes.size(); ++i) {
        if (uchar(bytes[i]) == 0xFF && (uchar(bytes[i + 1]) == 0xC0 || uchar(bytes[i + 1]) == 0xC2)) {
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height & 0xFF);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width & 0xFF);
            return bytes;
        }
    }
    // Without a frame header the result is empty; the callers check for that before they use the
    // bytes.
    return {};
}

// A w x h JPEG stored in CMYK, written through libjpeg itself.
QByteArray cmykJpeg(int w, int h)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager has to be in place before jpeg_create_compress, which already reports
    // through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer and size 0, libjpeg allocates the output itself and enlarges it as
    // needed. The caller then owns it and must release it with free().
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // Derives the stored colour space from in_color_space, so that has to be set first. CMYK input
    // stays CMYK in the file.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // One row of w pixels at four bytes each, all 90, is written again for each line; the content
    // does not matter to the test, only the colour space.
    std::vector<unsigned char> row(std::size_t(4 * w), 90);
    while (info.next_scanline < info.image_height) {
        unsigned char* rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The pointer and size are final only after jpeg_finish_compress, and the bytes are copied
    // here before the buffer is freed.
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

} // namespace

class TestJpegDecoder : public QObject {
    Q_OBJECT

private slots:
    void sameAsQtAtEveryScale_data();
    void sameAsQtAtEveryScale();
    void orientationFromExif_data();
    void orientationFromExif();
    void bigEndianExif();
    void colourProfile();
    void cutShortDecodesWhatThereIs();
    void notForThisDecoder();
    void hugeHeaderRefusedBeforeDecoding();
    void progressiveBombStopsAtTheMemoryCeiling();
};

void TestJpegDecoder::sameAsQtAtEveryScale_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("denominator");
    // Sides that the scale divides: Qt's reader then scales in the DCT too (otherwise it
    // decodes whole and scales the picture).
    for (int k : {1, 2, 4, 8}) {
        // 208 x 160, 136 x 64 and 96 x 176 all divide by 8, so each denominator gives whole sides:
        // 208 x 160 at 1/8 is 26 x 20.
        QTest::addRow("colour 1/%d", k) << 208 << 160 << false << false << k;
        QTest::addRow("grey 1/%d", k) << 136 << 64 << true << false << k;
        QTest::addRow("progressive 1/%d", k) << 96 << 176 << false << true << k;
    }
    // Neither 203 nor 157 divides by 2, 4 or 8, so this size is compared at full scale only.
    QTest::addRow("odd sides 1/1") << 203 << 157 << false << false << 1;
}

void TestJpegDecoder::sameAsQtAtEveryScale()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, grey);
    QFETCH(bool, progressive);
    QFETCH(int, denominator);
    QImage picture = noisy(width, height, quint32(width * 31 + denominator));
    if (grey)
        picture = picture.convertToFormat(QImage::Format_Grayscale8);
    const QByteArray bytes = encoded(picture, progressive);
    JpegDecoder decoder(bytes);
    QVERIFY(decoder.canDecode());
    QCOMPARE(decoder.size(), QSize(width, height));
    const QSize scaled = decoder.scaledSize(denominator);
    // The scaled sides round up: 208 at 1/8 is (208 + 7) / 8 = 26. A side that does not divide
    // would gain a last partial pixel.
    QCOMPARE(scaled, QSize((width + denominator - 1) / denominator, (height + denominator - 1) / denominator));
    JpegDecoder::Status status;
    const QImage image = decoder.decode(denominator, &status);
    QCOMPARE(status, JpegDecoder::Status::Decoded);
    QCOMPARE(image.format(), QImage::Format_RGB32);
    // An exact comparison, pixel for pixel, with no tolerance. Both sides decode the same bytes,
    // so loss from encoding plays no part.
    QCOMPARE(image, qtDecode(bytes, scaled));
}

void TestJpegDecoder::orientationFromExif_data()
{
    QTest::addColumn<int>("orientation");
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("%d", o) << o;
}

void TestJpegDecoder::orientationFromExif()
{
    QFETCH(int, orientation);
    const QByteArray bytes = klvr::test::withExifOrientation(encoded(noisy(24, 16, 5)), orientation);
    JpegDecoder decoder(bytes);
    QVERIFY(decoder.canDecode());
    QCOMPARE(decoder.orientation(), orientation);
    // A file without the EXIF tag reports 1, the value for an upright picture.
    QCOMPARE(JpegDecoder(encoded(noisy(24, 16, 5))).orientation(), 1);
}

void TestJpegDecoder::bigEndianExif()
{
    // Six bytes of "Exif" and zeros, then an 8-byte TIFF header: MM for high byte first, 42, and
    // offset 8 to the directory. The directory holds a count of 2, two entries of 12 bytes and a
    // closing offset. A two-byte value sits at the front of its entry's four-byte value field,
    // hence 0, 8, 0, 0 for orientation 8.
    const unsigned char body[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 2,
                                  0x01, 0x10, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0,  // Model, not it
                                  0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 8, 0, 0,  // Orientation 8
                                  0, 0, 0, 0};
    QCOMPARE(klvr::exifOrientation(body, sizeof body), 8);
    // Cut inside the second entry: nothing is read past the end.
    QCOMPARE(klvr::exifOrientation(body, 6 + 8 + 2 + 12 + 6), 1);
    // An out-of-range value counts as none.
    unsigned char odd[sizeof body];
    std::memcpy(odd, body, sizeof body);
    // Skips the Exif mark, the TIFF header, the count and the first entry to byte 28, then 9 more
    // to the low byte of the orientation value. Valid values are 1 to 8.
    odd[6 + 8 + 2 + 12 + 9] = 9;
    QCOMPARE(klvr::exifOrientation(odd, sizeof odd), 1);
}

void TestJpegDecoder::colourProfile()
{
    QImage wide = noisy(32, 24, 9);
    wide.setColorSpace(QColorSpace(QColorSpace::ProPhotoRgb));
    JpegDecoder decoder(encoded(wide));
    QVERIFY(decoder.colorSpace().isValid());
    QCOMPARE(decoder.colorSpace(), QColorSpace(QColorSpace::ProPhotoRgb));
    // The same picture without a profile gives an invalid colour space, not an assumed sRGB.
    QVERIFY(!JpegDecoder(encoded(noisy(32, 24, 9))).colorSpace().isValid());
}

void TestJpegDecoder::cutShortDecodesWhatThereIs()
{
    const QByteArray bytes = encoded(noisy(160, 120, 3));
    // Two thirds of the file still hold the whole header, so the decoder accepts it and reports
    // Decoded at the full size. Only the first pixel is compared, since it comes from data before
    // the cut; what fills the rest is left open.
    JpegDecoder decoder(bytes.left(bytes.size() * 2 / 3));
    QVERIFY(decoder.canDecode());
    JpegDecoder::Status status;
    const QImage image = decoder.decode(1, &status);
    QCOMPARE(status, JpegDecoder::Status::Decoded);
    QCOMPARE(image.size(), QSize(160, 120));
    QCOMPARE(image.pixel(0, 0), qtDecode(bytes, QSize(160, 120)).pixel(0, 0));
}

void TestJpegDecoder::notForThisDecoder()
{
    QVERIFY(!JpegDecoder(QByteArray("not a picture at all")).canDecode());
    const QByteArray bytes = encoded(noisy(40, 30, 4));
    QVERIFY(!JpegDecoder(bytes.left(40)).canDecode()); // header cut
    const QByteArray cmykBytes = cmykJpeg(40, 30);
    // The signature check and canDecode() answer different questions: a CMYK file is recognised as
    // JPEG and still refused by this decoder.
    QVERIFY(JpegDecoder::looksLikeJpeg(cmykBytes));
    QVERIFY(!JpegDecoder(cmykBytes).canDecode());
}

void TestJpegDecoder::hugeHeaderRefusedBeforeDecoding()
{
    const QByteArray bytes = claiming(encoded(noisy(16, 16, 6)), 40000, 40000);
    QVERIFY(!bytes.isEmpty());
    JpegDecoder decoder(bytes);
    // The header alone is well formed, so canDecode() and size() take the claim at its word. The
    // refusal comes from decode(), as a null image with TooLarge: 40000 x 40000 pixels at four
    // bytes each would be 6.4 GB.
    QVERIFY(decoder.canDecode());
    QCOMPARE(decoder.size(), QSize(40000, 40000));
    QVERIFY(klvr::decodeTooLarge(decoder.scaledSize(1)));
    JpegDecoder::Status status;
    QVERIFY(decoder.decode(1, &status).isNull());
    QCOMPARE(status, JpegDecoder::Status::TooLarge);
}

void TestJpegDecoder::progressiveBombStopsAtTheMemoryCeiling()
{
    // A small progressive file claiming 40000 x 40000: at 1/8 the picture itself (5000 x 5000)
    // is allowed, but a progressive decode keeps every coefficient of the whole picture,
    // some 4.8 GB, which the library must not be allowed to take.
    const QByteArray bytes = claiming(encoded(noisy(16, 16, 7), true), 40000, 40000);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(bytes.size() < 2000);
    JpegDecoder decoder(bytes);
    QVERIFY(decoder.canDecode());
    // Shows that the check on the picture's size lets 1/8 through, so the TooLarge below has to
    // come from the limit on the library's own memory during decode().
    QVERIFY(!klvr::decodeTooLarge(decoder.scaledSize(8)));
    JpegDecoder::Status status;
    QVERIFY(decoder.decode(8, &status).isNull());
    QCOMPARE(status, JpegDecoder::Status::TooLarge);
}

QTEST_GUILESS_MAIN(TestJpegDecoder)
#include "test_jpeg_decoder.moc"

// The direct JPEG encoder writes the very bytes Qt's JPEG writer writes for the same picture
// and quality, so sets keep their bytes whichever encoder wrote them.
#include "document/JpegEncoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTest>

namespace {

QImage noisy(int w, int h, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The ramps rise by 3 and 5 a pixel and wrap at 256, so larger pictures have hard edges as
        // well as noise: x = 90 gives 270, stored as 14 before noise.
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 3 + random.bounded(60)) & 255, (y * 5 + random.bounded(60)) & 255, random.bounded(256));
    }
    return image;
}

QByteArray qtBytes(const QImage& image, int quality)
{
    // The reference bytes. The result of write() is not looked at here; sameBytesAsQt checks the
    // length instead.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

} // namespace

class TestJpegEncoder : public QObject {
    Q_OBJECT

private slots:
    void sameBytesAsQt_data();
    void sameBytesAsQt();
    void onlyPlainPicturesGoDirect();
};

void TestJpegEncoder::sameBytesAsQt_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("dotsPerMeter");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("profile"); // none, or a QColorSpace::NamedColorSpace
    // A new seed each run varies the last four rows. It is logged so that a failing run's rows can
    // be produced again; the picture itself depends only on the row's width and height.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    // 0 can stand for no profile because no QColorSpace::NamedColorSpace has that value.
    const int none = 0, srgb = QColorSpace::SRgb;
    // 3780 dots a metre times 0.0254 is 96.01 dpi, and 2835 gives 72.01.
    QTest::newRow("96 dpi, quality 100") << 203 << 157 << 3780 << 100 << none;
    QTest::newRow("72 dpi, quality 100") << 64 << 64 << 2835 << 100 << none;
    QTest::newRow("50 dots a centimetre") << 17 << 9 << 5000 << 100 << none;
    QTest::newRow("one pixel") << 1 << 1 << 3780 << 100 << none;
    QTest::newRow("quality 75") << 330 << 41 << 3780 << 75 << none;
    QTest::newRow("sRGB profile, as sets carry") << 203 << 157 << 3780 << 100 << srgb;
    QTest::newRow("Display P3 profile") << 64 << 48 << 2835 << 90 << int(QColorSpace::DisplayP3);
    QTest::newRow("Adobe RGB profile") << 31 << 77 << 3780 << 100 << int(QColorSpace::AdobeRgb);
    // The upper bound of bounded() is left out: widths run from 1 to 399, heights to 299 and
    // quality from 1 to 100.
    for (int i = 0; i < 4; ++i) {
        QTest::addRow("random %d", i) << int(random.bounded(1, 400)) << int(random.bounded(1, 300))
                                      << int(random.bounded(100, 20000)) << int(random.bounded(1, 101))
                                      << (random.bounded(2) ? srgb : none);
    }
}

void TestJpegEncoder::sameBytesAsQt()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, dotsPerMeter);
    QFETCH(int, quality);
    QFETCH(int, profile);
    QImage picture = noisy(width, height, quint32(width * 7 + height));
    // The resolution is written into the JPEG header, so it has to be set before either encoder
    // runs or the row's value would not be tested.
    picture.setDotsPerMeterX(dotsPerMeter);
    picture.setDotsPerMeterY(dotsPerMeter);
    if (profile != 0)
        picture.setColorSpace(QColorSpace(QColorSpace::NamedColorSpace(profile)));
    QVERIFY(klvr::directlyEncodable(picture));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(klvr::encodeJpeg(picture, quality, buffer));
    const QByteArray expected = qtBytes(picture, quality);
    // Guards against a hollow pass: if Qt had written nothing, two empty arrays would compare
    // equal.
    QVERIFY(expected.size() > 100);
    // Sizes are compared first because a difference there prints both numbers, while the byte
    // comparison below only says that it failed.
    QCOMPARE(bytes.size(), expected.size());
    QVERIFY(bytes == expected);
    // The profile survives a round trip. With no profile both sides are invalid colour spaces,
    // which compare equal.
    QCOMPARE(QImage::fromData(bytes).colorSpace(), picture.colorSpace());
}

void TestJpegEncoder::onlyPlainPicturesGoDirect()
{
    // Each refusal changes one thing in a picture that passes unchanged on the last line: a text
    // entry or an alpha format. A colour profile alone does not rule a picture out.
    QImage withText = noisy(8, 8, 1);
    withText.setText(QStringLiteral("Description"), QStringLiteral("x"));
    QVERIFY(!klvr::directlyEncodable(withText));
    QImage withProfile = noisy(8, 8, 1);
    withProfile.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    QVERIFY(klvr::directlyEncodable(withProfile));
    QVERIFY(!klvr::directlyEncodable(noisy(8, 8, 1).convertToFormat(QImage::Format_ARGB32)));
    QVERIFY(klvr::directlyEncodable(noisy(8, 8, 1)));
}

QTEST_GUILESS_MAIN(TestJpegEncoder)
#include "test_jpeg_encoder.moc"

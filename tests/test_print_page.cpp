// The printed page on its own: the fit steps, the layout on the preview surface (a picture at
// a known resolution) and on paper (a PDF page read back with pdftoppm), and the captions.
#include "document/PrintPage.h"
#include "support/Fixtures.h"
#include "support/PdfPage.h"

#include <QFontInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using klvr::PageMetrics;
using klvr::PageSurface;
using klvr::test::boundsWhere;
using klvr::test::isBlue;
using klvr::test::isDark;
using klvr::test::isRed;

namespace {

// A white page of w x h device pixels at `dpi`.
QImage page(int w, int h, int dpi)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

const QImage kOriginal = klvr::test::filled(300, 400, Qt::red);
const QImage kEdited = klvr::test::filled(300, 400, Qt::blue);

void drawPage(QPaintDevice& device, PageSurface surface, const QString& topLeft, const QString& topRight)
{
    QPainter painter(&device);
    klvr::drawPrintPage(painter, surface, kOriginal, kEdited, topLeft, topRight);
}

// Each edge of `got` within `slack` pixels of `want`.
bool near(const QRect& got, const QRectF& want, double slack)
{
    return std::abs(got.left() - want.left()) <= slack && std::abs(got.top() - want.top()) <= slack
           && std::abs(got.x() + got.width() - want.right()) <= slack
           && std::abs(got.y() + got.height() - want.bottom()) <= slack;
}

QString describe(const QRect& got, const QRectF& want)
{
    return QStringLiteral("got %1,%2 %3x%4, want %5,%6 %7x%8")
        .arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())
        .arg(want.x()).arg(want.y()).arg(want.width()).arg(want.height());
}

// Rows [top, bottom) of a page: where a caption line lies.
QRect band(const QImage& image, double top, double bottom)
{
    return QRect(0, int(top), image.width(), int(bottom) - int(top));
}

} // namespace

class TestPrintPage : public QObject {
    Q_OBJECT
private slots:
    void fitExamples_data();
    void fitExamples();
    void previewDrawsInDevicePixels();
    void captionsFromTheGivenTexts_data();
    void captionsFromTheGivenTexts();
    void paperPageInAPdf_data();
    void paperPageInAPdf();
};

void TestPrintPage::fitExamples_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("printable");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("300x400 at 144 dpi: both fits") << QSize(300, 400) << 144 << QSize(500, 900) << QSize(337, 450);
    QTest::newRow("200x100 fits as it is") << QSize(200, 100) << 144 << QSize(500, 900) << QSize(400, 200);
    QTest::newRow("square wider than the page") << QSize(400, 400) << 144 << QSize(500, 900) << QSize(450, 450);
    QTest::newRow("square, room for two") << QSize(400, 400) << 144 << QSize(500, 1200) << QSize(500, 500);
    QTest::newRow("landscape to the width") << QSize(600, 300) << 144 << QSize(500, 900) << QSize(500, 250);
    QTest::newRow("landscape then half height") << QSize(600, 300) << 144 << QSize(500, 400) << QSize(200, 100);
    QTest::newRow("portrait half height only") << QSize(300, 400) << 72 << QSize(1000, 600) << QSize(225, 300);
    QTest::newRow("at 72 dpi unchanged") << QSize(123, 45) << 72 << QSize(500, 900) << QSize(123, 45);
}

void TestPrintPage::fitExamples()
{
    QFETCH(QSize, picture);
    QFETCH(int, dpi);
    QFETCH(QSize, printable);
    QFETCH(QSize, fitted);
    QCOMPARE(klvr::fitPrintedPicture(picture, {printable.width(), printable.height(), dpi, dpi}), fitted);
}

void TestPrintPage::previewDrawsInDevicePixels()
{
    QImage image = page(500, 900, 144);
    QCOMPARE(PageMetrics::of(image).dpiX, 144);
    drawPage(image, PageSurface::Preview, QStringLiteral("BEFORE"), QStringLiteral("AFTER"));

    const klvr::PrintLayout layout = klvr::layoutPrintPage(image, PageSurface::Preview, kEdited.size());
    // 11 points at 144 dpi are 22 device pixels.
    QCOMPARE(QFontInfo(QFont(layout.captionFont, &image)).pixelSize(), 22);
    QVERIFY(layout.lineHeight >= 22 && layout.lineHeight < 33);
    const int fi = int(layout.lineHeight);
    QCOMPARE(layout.firstPicture, QRect(0, fi, 337, 450));
    QCOMPARE(layout.secondPicture, QRect(0, 450 + 2 * fi, 337, 450));
    QCOMPARE(layout.secondCaption, QPointF(0, 450 + layout.lineHeight));

    const QRect red = boundsWhere(image, isRed);
    const QRect blue = boundsWhere(image, isBlue);
    QVERIFY2(near(red, layout.firstPicture, 1), qPrintable(describe(red, layout.firstPicture)));
    // Half the page for each picture leaves no room for the caption lines: the page cuts the
    // edited picture's bottom off, as it always has.
    const QRect shownSecond = layout.secondPicture & image.rect();
    QCOMPARE(shownSecond.bottom(), 899);
    QVERIFY2(near(blue, shownSecond, 1), qPrintable(describe(blue, shownSecond)));
    // The captions stand in their lines, at the left edge.
    const QRect first = boundsWhere(image, isDark, band(image, 0, fi));
    const QRect second = boundsWhere(image, isDark, band(image, 450 + fi, 450 + 2 * fi));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(first.left() < 6 && second.left() < 6);
    QVERIFY2(first.height() >= 12, qPrintable(QString::number(first.height())));
}

void TestPrintPage::captionsFromTheGivenTexts_data()
{
    QTest::addColumn<QString>("topLeft");
    QTest::addColumn<QString>("topRight");
    QTest::newRow("both") << "BEFORE" << "AFTER";
    QTest::newRow("own texts") << "vorher" << "nachher";
    QTest::newRow("first empty") << "" << "AFTER";
    QTest::newRow("second empty") << "BEFORE" << "";
    QTest::newRow("none") << "" << "";
}

void TestPrintPage::captionsFromTheGivenTexts()
{
    QFETCH(QString, topLeft);
    QFETCH(QString, topRight);
    QImage image = page(500, 900, 144);
    drawPage(image, PageSurface::Preview, topLeft, topRight);
    const klvr::PrintLayout layout = klvr::layoutPrintPage(image, PageSurface::Preview, kEdited.size());

    // An empty caption draws nothing, yet the pictures keep their places below its line.
    QVERIFY(near(boundsWhere(image, isRed), layout.firstPicture, 1));
    QVERIFY(near(boundsWhere(image, isBlue), layout.secondPicture & image.rect(), 1));
    const QRect first = boundsWhere(image, isDark, band(image, 0, layout.firstPicture.top()));
    const QRect second = boundsWhere(image, isDark, band(image, layout.firstPicture.bottom() + 1, layout.secondPicture.top()));
    QCOMPARE(first.isEmpty(), topLeft.isEmpty());
    QCOMPARE(second.isEmpty(), topRight.isEmpty());
    // Nothing else is dark: no bottom text, no frame.
    QCOMPARE(boundsWhere(image, isDark, QRect(0, layout.secondPicture.bottom() + 1, 500, 900)), QRect());

    // The texts drawn are the ones given: the same caption draws the same pixels.
    if (!topLeft.isEmpty()) {
        QImage alone = page(500, 900, 144);
        QPainter painter(&alone);
        painter.setFont(layout.captionFont);
        painter.drawText(QRectF(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, topLeft);
        painter.end();
        QCOMPARE(image.copy(first), alone.copy(first));
    }
}

void TestPrintPage::paperPageInAPdf_data()
{
    QTest::addColumn<int>("resolution");
    QTest::newRow("300 dpi") << 300;
    QTest::newRow("600 dpi") << 600;
    QTest::newRow("1200 dpi") << 1200;
}

void TestPrintPage::paperPageInAPdf()
{
    QFETCH(int, resolution);
    constexpr int kRenderDpi = 300;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    klvr::PrintLayout layout;
    QRect paintRect;
    {
        QPdfWriter writer(path);
        writer.setResolution(resolution);
        paintRect = writer.pageLayout().paintRectPixels(resolution);
        layout = klvr::layoutPrintPage(writer, PageSurface::Paper, kEdited.size());
        drawPage(writer, PageSurface::Paper, QStringLiteral("BEFORE"), QStringLiteral("AFTER"));
        QCOMPARE(layout.unitsPerInch, 300.0);
        // The picture at 72 pixels per inch is 300/72 inch wide whatever the resolution.
        QCOMPARE(layout.firstPicture.width(), 1250);
        QCOMPARE(layout.firstPicture.height(), 1666);
    }
    const QImage rendered = klvr::test::renderPdfPage(path, kRenderDpi);
    QVERIFY(!rendered.isNull());

    // Device pixels of the writer, moved to the printable area and scaled to the rendering.
    const PageMetrics metrics{paintRect.width(), paintRect.height(), resolution, resolution};
    const double scale = double(kRenderDpi) / resolution;
    const auto onPage = [&](const QRectF& rect) {
        const QRectF device = layout.onDevice(rect, metrics).translated(paintRect.topLeft());
        return QRectF(device.x() * scale, device.y() * scale, device.width() * scale, device.height() * scale);
    };
    const QRectF firstWanted = onPage(layout.firstPicture);
    const QRectF secondWanted = onPage(layout.secondPicture);
    const QRect red = boundsWhere(rendered, isRed);
    const QRect blue = boundsWhere(rendered, isBlue);
    QVERIFY2(near(red, firstWanted, 2), qPrintable(describe(red, firstWanted)));
    QVERIFY2(near(blue, secondWanted, 2), qPrintable(describe(blue, secondWanted)));

    // Captions of 11 points: 11/72 inch is about 46 pixels at 300 dpi. The line is at least
    // that tall, and the capitals' ink most of it.
    constexpr double kEm = 11.0 * kRenderDpi / 72;
    QVERIFY2(layout.lineHeight >= kEm - 1 && layout.lineHeight < 1.5 * kEm, qPrintable(QString::number(layout.lineHeight)));
    const QRect caption = boundsWhere(rendered, isDark, QRect(0, 0, rendered.width(), int(firstWanted.top())));
    QVERIFY(!caption.isEmpty());
    QVERIFY2(caption.height() > 0.6 * kEm && caption.height() < kEm, qPrintable(QString::number(caption.height())));
    QVERIFY(caption.left() >= paintRect.left() * scale - 1 && caption.left() < paintRect.left() * scale + 8);
    const QRect secondCaption = boundsWhere(rendered, isDark, QRect(0, red.bottom() + 1, rendered.width(), blue.top() - red.bottom() - 1));
    QVERIFY(std::abs(secondCaption.height() - caption.height()) <= 2);

    // The same captions as the preview shows on a surface of the same resolution, whose font
    // size is a whole number of pixels (45 rather than 45.8 at 300 dpi).
    QImage preview = page(paintRect.width() * kRenderDpi / resolution, paintRect.height() * kRenderDpi / resolution, kRenderDpi);
    drawPage(preview, PageSurface::Preview, QStringLiteral("BEFORE"), QStringLiteral("AFTER"));
    const QRect previewCaption = boundsWhere(preview, isDark, QRect(0, 0, preview.width(), 40 + int(kEm)));
    const double previewScale = double(kRenderDpi * 11 / 72) / kEm;
    QVERIFY2(std::abs(previewCaption.height() - caption.height() * previewScale) <= 2
                 && std::abs(previewCaption.width() - caption.width() * previewScale) <= 3,
             qPrintable(QStringLiteral("paper %1x%2, preview %3x%4").arg(caption.width()).arg(caption.height())
                            .arg(previewCaption.width()).arg(previewCaption.height())));
}

QTEST_MAIN(TestPrintPage)
#include "test_print_page.moc"

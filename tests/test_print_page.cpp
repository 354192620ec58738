// The printed page on its own: the fit of the two pictures (a table of examples and seeded
// random sizes), the layout on every paper size and orientation, the preview surface (a
// picture at a known resolution), paper (a PDF page read back with pdftoppm) and the captions.
#include "document/PrintPage.h"
#include "support/Fixtures.h"
#include "support/PdfPage.h"
#include "support/PrintedPage.h"

#include <QFontInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using klvr::PageArrangement;
using klvr::PageMetrics;
using klvr::PageSurface;
using klvr::test::boundsWhere;
using klvr::test::isBlue;
using klvr::test::isDark;
using klvr::test::isRed;

// Lets the enum travel as a column of test data. The macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(PageArrangement)

namespace {

// A white page of w x h device pixels at `dpi`.
QImage page(int w, int h, int dpi)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    // An image keeps its resolution in dots per metre as a whole number: 144 dpi becomes 5669,
    // which reads back as 143.99 and rounds to 144 again.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

void drawPage(QPaintDevice& device, PageSurface surface, const QImage& original, const QImage& edited,
              const QString& topLeft, const QString& topRight)
{
    // The painter ends with this function, so callers can read the image, or close the PDF, right
    // afterwards.
    QPainter painter(&device);
    klvr::drawPrintPage(painter, surface, original, edited, topLeft, topRight);
}

// Each edge of `got` within `slack` pixels of `want`.
bool near(const QRect& got, const QRectF& want, double slack)
{
    // The far edges are computed as x + width because QRect::right() is the last pixel inside, one
    // less than QRectF::right(): for a width of 10 from 0 they are 9 and 10.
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

QString text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What must hold of every layout, whatever the sizes: `failure` says what does not.
QString layoutFaults(const klvr::PrintLayout& layout, QSize area, QSize natural)
{
    // Faults are collected rather than stopping at the first, so one failure message shows
    // everything that is wrong with a layout. The result is empty when all the rules hold.
    QStringList faults;
    const QRect page(QPoint(0, 0), area);
    const QRect a = layout.firstPicture;
    const QRect b = layout.secondPicture;
    if (a.size() != b.size())
        faults << QStringLiteral("sizes differ");
    // Empty rectangles are passed over, since QRect::contains would not accept them and they take
    // no room.
    for (const QRect& r : {a, b, layout.firstCaption, layout.secondCaption}) {
        if (!r.isEmpty() && !page.contains(r))
            faults << QStringLiteral("%1 leaves the area").arg(text(r));
    }
    // Whole pictures in the photo's aspect, never larger than at 72 pixels per inch.
    if (a.width() > natural.width() || a.height() > natural.height())
        faults << QStringLiteral("larger than natural");
    // Compares the aspects by cross-multiplying, without a division. Truncating one side costs
    // less than one unit, which the product magnifies by at most the longer natural side: 337 x
    // 450 from 600 x 800 gives 269600 against 270000, a difference of 400 where 800 is allowed.
    if (!a.isEmpty() && std::abs(qint64(a.width()) * natural.height() - qint64(a.height()) * natural.width())
                            > std::max(natural.width(), natural.height()))
        faults << QStringLiteral("aspect %1 not that of %2x%3").arg(text(a)).arg(natural.width()).arg(natural.height());
    // Each caption line right above its picture, in its column; nothing overlaps.
    for (const auto& [caption, picture] : {std::pair{layout.firstCaption, a}, std::pair{layout.secondCaption, b}}) {
        // QRect::bottom() is the last row inside, so a caption of 30 rows from 0 ends at 29 and
        // its picture starts at 30.
        if (caption.bottom() + 1 != picture.top() || caption.left() != picture.left() || caption.height() != layout.captionLine)
            faults << QStringLiteral("caption %1 not above %2").arg(text(caption), text(picture));
    }
    // A caption and its own picture are not compared here, as the adjacency check above already
    // keeps them apart.
    if (a.intersects(b) || a.intersects(layout.secondCaption) || b.intersects(layout.firstCaption)
        || layout.firstCaption.intersects(layout.secondCaption))
        faults << QStringLiteral("parts overlap");
    return faults.join(QStringLiteral("; "));
}

// The seed of a random sequence: KLVR_TEST_SEED when set, else a fixed one.
quint32 testSeed(quint32 fallback)
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("KLVR_TEST_SEED").toUInt(&ok);
    // An unset variable or one that is not a number leaves ok false and gives the fallback; 0 is a
    // valid seed.
    return ok ? seed : fallback;
}

// The largest picture of `natural`'s aspect (at most natural) in a cell, in floating point.
QSizeF largest(QSize natural, double cellW, double cellH)
{
    // A cell is zero or negative when the caption lines or the gap take all of the area.
    if (cellW <= 0 || cellH <= 0)
        return {0, 0};
    // The 1.0 keeps a small photo at its natural size. For 600 x 800 in a cell of 500 x 420 the
    // factors are 0.83 and 0.525, so the height decides and the result is 315 x 420.
    const double s = std::min({1.0, cellW / natural.width(), cellH / natural.height()});
    return {natural.width() * s, natural.height() * s};
}

} // namespace

// The tests go from pure arithmetic (the fit) to a layout on a device without drawing, and then to
// drawn pages whose red, blue and dark pixels are compared with that layout. The original is red
// and the edited picture blue, so their places can be read from the colours.
class TestPrintPage : public QObject {
    Q_OBJECT
private slots:
    void fitExamples_data();
    void fitExamples();
    void fitRandomSizes();
    void layoutOnEveryPaper_data();
    void layoutOnEveryPaper();
    void layoutRandomPhotosAndPapers();
    void previewDrawsInDevicePixels();
    void captionsFromTheGivenTexts_data();
    void captionsFromTheGivenTexts();
    void longCaptionsStayInTheirLines();
    void paperPageInAPdf_data();
    void paperPageInAPdf();
};

void TestPrintPage::fitExamples_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("area");
    // Serves as both the caption height and the gap between the columns.
    QTest::addColumn<int>("line");
    QTest::addColumn<QSize>("fitted");
    QTest::addColumn<PageArrangement>("arrangement");
    const auto stacked = PageArrangement::Stacked;
    const auto beside = PageArrangement::SideBySide;
    // Without caption lines the stacked fit is the classic one: the whole width, half the height.
    QTest::newRow("300x400 at 144 dpi: half the height") << QSize(600, 800) << QSize(500, 900) << 0 << QSize(337, 450) << stacked;
    QTest::newRow("fits as it is") << QSize(400, 200) << QSize(500, 900) << 0 << QSize(400, 200) << stacked;
    // Two pictures share 900 rows, so each has a cell of 500 x 450 and the height decides.
    QTest::newRow("square wider than the page") << QSize(800, 800) << QSize(500, 900) << 0 << QSize(450, 450) << stacked;
    QTest::newRow("square, room for two") << QSize(800, 800) << QSize(500, 1200) << 0 << QSize(500, 500) << stacked;
    QTest::newRow("landscape to the width") << QSize(1200, 600) << QSize(500, 900) << 0 << QSize(500, 250) << stacked;
    // A landscape photo on a short page: its height limits it, not its longer side.
    QTest::newRow("landscape to half the height") << QSize(1200, 600) << QSize(500, 400) << 0 << QSize(400, 200) << stacked;
    // The caption lines come off the height first.
    QTest::newRow("portrait with captions") << QSize(600, 800) << QSize(500, 900) << 30 << QSize(315, 420) << stacked;
    QTest::newRow("portrait at 72 dpi unchanged") << QSize(123, 45) << QSize(500, 900) << 20 << QSize(123, 45) << stacked;
    // On a page wider than tall, side by side where that gives larger pictures.
    QTest::newRow("portrait photo, landscape page") << QSize(600, 800) << QSize(900, 500) << 30 << QSize(352, 470) << beside;
    // The cell beside is 490 x 580, enough for the natural size. Stacked, only 280 rows would be
    // left for each, giving 210 x 280.
    QTest::newRow("portrait photo fits beside") << QSize(300, 400) << QSize(1000, 600) << 20 << QSize(300, 400) << beside;
    // Side by side each would have 435 columns and so come out at 435 x 108; stacked, the full
    // width of 900 is available.
    QTest::newRow("wide photo stays stacked") << QSize(1600, 400) << QSize(900, 600) << 30 << QSize(900, 225) << stacked;
    // Both arrangements reach the natural size, and a tie goes to stacked.
    QTest::newRow("equal either way: stacked") << QSize(100, 100) << QSize(1000, 600) << 0 << QSize(100, 100) << stacked;
    // The caption line of 60 is taller than the area of 50, so there is no room in either
    // arrangement. The result is an empty size and the stacked arrangement.
    QTest::newRow("room for nothing") << QSize(600, 800) << QSize(500, 50) << 60 << QSize(0, 0) << stacked;
    // Two lines of 30 already exceed the height of 50, but one leaves 20 rows: 600 * 20 / 800 = 15
    // columns.
    QTest::newRow("room beside only") << QSize(600, 800) << QSize(500, 50) << 30 << QSize(15, 20) << beside;
}

void TestPrintPage::fitExamples()
{
    QFETCH(QSize, natural);
    QFETCH(QSize, area);
    QFETCH(int, line);
    QFETCH(QSize, fitted);
    QFETCH(PageArrangement, arrangement);
    const klvr::PageFit fit = klvr::fitPrintedPictures(natural, area, line, line);
    QCOMPARE(fit.picture, fitted);
    QCOMPARE(fit.arrangement, arrangement);
}

void TestPrintPage::fitRandomSizes()
{
    // The seed and the case number go into every failure message, so a failing run can be repeated
    // by setting KLVR_TEST_SEED.
    const quint32 seed = testSeed(20240524);
    QRandomGenerator random(seed);
    for (int i = 0; i < 20000; ++i) {
        const QSize natural(random.bounded(1, 6000), random.bounded(1, 6000));
        // Areas start at 1, so cases where the captions or the gap leave no room do occur. The
        // upper bounds are exclusive.
        const QSize area(random.bounded(1, 4000), random.bounded(1, 4000));
        const int line = random.bounded(0, 120);
        const int gap = random.bounded(0, 60);
        const klvr::PageFit fit = klvr::fitPrintedPictures(natural, area, line, gap);
        const QSize p = fit.picture;
        const QString where = QStringLiteral("seed %1, case %2: natural %3x%4, area %5x%6, line %7, gap %8 gave %9x%10")
                                  .arg(seed).arg(i).arg(natural.width()).arg(natural.height()).arg(area.width())
                                  .arg(area.height()).arg(line).arg(gap).arg(p.width()).arg(p.height());
        // Decides which inequality applies: side by side the widths and one gap add up and a
        // single caption line comes off the height, while stacked the heights and both lines add
        // up.
        const bool beside = fit.arrangement == PageArrangement::SideBySide;
        // Inside the area with its caption lines, never above natural size.
        const bool inside = beside ? 2 * p.width() + gap <= area.width() && p.height() + line <= area.height()
                                   : p.width() <= area.width() && 2 * (p.height() + line) <= area.height();
        // An empty picture passes, because a small area may have no room even for the captions.
        QVERIFY2(p.isEmpty() || inside, qPrintable(where));
        QVERIFY2(p.width() <= natural.width() && p.height() <= natural.height(), qPrintable(where));
        // The aspect within one truncated unit.
        if (!p.isEmpty()) {
            // One side is truncated from the other, and which one depends on the limiting side, so
            // it is enough that either direction agrees within a unit. For 337 x 450 from 600 x
            // 800 the first gives 449.33 against 450.
            QVERIFY2(std::abs(double(p.width()) * natural.height() / natural.width() - p.height()) < 1.0 + 1e-9
                         || std::abs(double(p.height()) * natural.width() / natural.height() - p.width()) < 1.0 + 1e-9,
                     qPrintable(where));
        }
        // Side by side only on a page wider than tall.
        QVERIFY2(!beside || area.width() > area.height(), qPrintable(where));
        // As large as the better arrangement allows (within truncation).
        // (A picture truncated to nothing either way is no picture.)
        const QSizeF stackedBest = largest(natural, area.width(), (area.height() - 2 * line) / 2);
        // The cells are halved in whole units. On a page that is not wider than tall this stays
        // zero, so stacked wins the comparison below.
        const QSizeF besideBest = area.width() > area.height()
                                      ? largest(natural, (area.width() - gap) / 2, area.height() - line)
                                      : QSizeF(0, 0);
        // The larger area wins, and stacked wins a tie, as in the example rows.
        const QSizeF best = stackedBest.width() * stackedBest.height() >= besideBest.width() * besideBest.height()
                                ? stackedBest : besideBest;
        // A best picture narrower or lower than one unit may rightly be truncated to nothing, so
        // it proves nothing.
        if (best.width() >= 1 && best.height() >= 1) {
            // Truncation loses less than one unit per side, so a picture one unit larger each way
            // must cover the best area: for a best of 337.5 x 450 that is 338 * 451 = 152438
            // against 151875.
            QVERIFY2(double(p.width() + 1) * (p.height() + 1) >= best.width() * best.height() - 1e-6,
                     qPrintable(where + QStringLiteral(", best %1x%2").arg(best.width()).arg(best.height())));
        }
    }
}

void TestPrintPage::layoutOnEveryPaper_data()
{
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<PageArrangement>("arrangement");
    const auto stacked = PageArrangement::Stacked;
    const auto beside = PageArrangement::SideBySide;
    for (const auto& [paper, name] : {std::pair{QPageSize::A4, "A4"}, std::pair{QPageSize::Letter, "Letter"},
                                      std::pair{QPageSize::A5, "A5"}}) {
        // Puts the paper's name before each row and hands back the row itself, so the columns can
        // be streamed into it.
        const auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s %s", name, what); };
        row("portrait paper, portrait photo") << paper << QPageLayout::Portrait << QSize(615, 820) << stacked;
        row("portrait paper, landscape photo") << paper << QPageLayout::Portrait << QSize(820, 615) << stacked;
        row("landscape paper, portrait photo") << paper << QPageLayout::Landscape << QSize(615, 820) << beside;
        // The closest decision in the table. Leaving margins and captions aside, on A4 half the
        // width makes this photo 0.71 page heights wide, while half the height makes it only 0.67.
        row("landscape paper, landscape photo") << paper << QPageLayout::Landscape << QSize(820, 615) << beside;
        // Over four times as wide as tall, so halving the width would cost more than halving the
        // height.
        row("landscape paper, panorama") << paper << QPageLayout::Landscape << QSize(820, 200) << stacked;
    }
}

void TestPrintPage::layoutOnEveryPaper()
{
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(QPageLayout::Orientation, orientation);
    QFETCH(QSize, photo);
    QFETCH(PageArrangement, arrangement);
    QTemporaryDir dir;
    // Serves only as a device with a size and a resolution; nothing is painted on it.
    QPdfWriter writer(dir.filePath(QStringLiteral("page.pdf")));
    writer.setResolution(600);
    writer.setPageSize(QPageSize(paper));
    writer.setPageOrientation(orientation);
    for (const PageSurface surface : {PageSurface::Paper, PageSurface::Preview}) {
        const klvr::PrintLayout layout = klvr::layoutPrintPage(writer, surface, photo);
        // Paper layouts count in 1/300 inch, so at 600 dpi a unit is two device pixels; preview
        // layouts count device pixels.
        const double unit = surface == PageSurface::Paper ? 300.0 / 600 : 1.0;
        const QSize area(int(writer.width() * unit), int(writer.height() * unit));
        // Natural size means 72 photo pixels to the inch: a width of 615 at 600 dpi is 5125 device
        // pixels, or 2562 paper units after truncation.
        const QSize natural(int(photo.width() * 600 * unit / 72), int(photo.height() * 600 * unit / 72));
        const QString faults = layoutFaults(layout, area, natural);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        QCOMPARE(layout.arrangement, arrangement);
        // Large: one side takes its whole room.
        const QRect p = layout.firstPicture;
        const bool beside = arrangement == PageArrangement::SideBySide;
        // The caption line height is also the gap between the two columns.
        const int roomW = beside ? (area.width() - layout.captionLine) / 2 : area.width();
        const int roomH = beside ? area.height() - layout.captionLine : (area.height() - 2 * layout.captionLine) / 2;
        // A picture smaller than its room on both sides is accepted only at its natural size;
        // otherwise it could have been larger.
        QVERIFY2(p.width() == roomW || p.height() == roomH || p.size() == natural, qPrintable(text(p)));
    }
}

void TestPrintPage::layoutRandomPhotosAndPapers()
{
    const quint32 seed = testSeed(24);
    QRandomGenerator random(seed);
    const QPageSize::PageSizeId papers[] = {QPageSize::A4, QPageSize::Letter, QPageSize::A5, QPageSize::A3,
                                            QPageSize::Legal, QPageSize::A6, QPageSize::B5, QPageSize::Tabloid};
    QTemporaryDir dir;
    for (int i = 0; i < 200; ++i) {
        const QPageSize::PageSizeId paper = papers[random.bounded(int(std::size(papers)))];
        const auto orientation = random.bounded(2) ? QPageLayout::Landscape : QPageLayout::Portrait;
        // Resolutions below and above the 300 units per inch of the layout, so the conversion goes
        // both ways: at 72 dpi a device pixel is more than four units, at 1200 dpi a quarter of
        // one.
        const int dpi = std::array{72, 96, 150, 300, 600, 1200}[random.bounded(6)];
        const QSize photo(random.bounded(1, 4001), random.bounded(1, 4001));
        QPdfWriter writer(dir.filePath(QStringLiteral("page.pdf")));
        writer.setResolution(dpi);
        writer.setPageSize(QPageSize(paper));
        writer.setPageOrientation(orientation);
        const klvr::PrintLayout layout = klvr::layoutPrintPage(writer, PageSurface::Paper, photo);
        const QSize area(int(qint64(writer.width()) * 300 / dpi), int(qint64(writer.height()) * 300 / dpi));
        // The device's resolution drops out here, as both the photo and the layout unit are tied
        // to the inch: 4000 photo pixels are 16666 units.
        const QSize natural(photo.width() * 300 / 72, photo.height() * 300 / 72);
        const QString faults = layoutFaults(layout, area, natural);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("seed %1, case %2 (%3, %4, %5 dpi, photo %6x%7): %8")
                                                  .arg(seed).arg(i).arg(QPageSize(paper).name())
                                                  .arg(orientation == QPageLayout::Landscape ? "landscape" : "portrait")
                                                  .arg(dpi).arg(photo.width()).arg(photo.height()).arg(faults)));
    }
}

void TestPrintPage::previewDrawsInDevicePixels()
{
    const QImage original = klvr::test::filled(300, 400, Qt::red);
    const QImage edited = klvr::test::filled(300, 400, Qt::blue);
    QImage image = page(500, 900, 144);
    // Makes sure that the resolution survived the conversion to dots per metre, since the font and
    // picture sizes below follow from it.
    QCOMPARE(PageMetrics::of(image).dpiX, 144);
    drawPage(image, PageSurface::Preview, original, edited, QStringLiteral("BEFORE"), QStringLiteral("AFTER"));

    // Worked out again from the same page and photo size, as drawPage returns nothing; the pixels
    // are then compared with it.
    const klvr::PrintLayout layout = klvr::layoutPrintPage(image, PageSurface::Preview, edited.size());
    // 11 points at 144 dpi are 22 device pixels.
    QCOMPARE(QFontInfo(QFont(layout.captionFont, &image)).pixelSize(), 22);
    QVERIFY(layout.lineHeight >= 22 && layout.lineHeight < 33);
    const int line = layout.captionLine;
    // Rounded up to whole pixels, so that the text fits its line and the picture below starts on a
    // pixel boundary.
    QCOMPARE(line, int(std::ceil(layout.lineHeight)));
    // 600 x 800 at 144 dpi, fitted to half of what the two caption lines leave.
    const int h = (900 - 2 * line) / 2;
    // With a caption line of 26, for instance, h is (900 - 52) / 2 = 424 and w is 318.
    const int w = 600 * h / 800;
    QCOMPARE(layout.arrangement, PageArrangement::Stacked);
    QCOMPARE(layout.firstPicture, QRect(0, line, w, h));
    QCOMPARE(layout.secondPicture, QRect(0, 2 * line + h, w, h));
    // The caption's line runs across the whole page although its picture is narrower.
    QCOMPARE(layout.secondCaption, QRect(0, line + h, 500, line));

    const QRect red = boundsWhere(image, isRed);
    const QRect blue = boundsWhere(image, isBlue);
    QVERIFY2(near(red, layout.firstPicture, 1), qPrintable(describe(red, layout.firstPicture)));
    // The edited picture whole on the page, its bottom included.
    QVERIFY2(near(blue, layout.secondPicture, 1), qPrintable(describe(blue, layout.secondPicture)));
    QVERIFY(blue.bottom() < 900);

    QString failure;
    // The final 22 is the caption size of 11 points at 144 dpi; paperPageInAPdf passes the same
    // quantity for its own rendering.
    klvr::test::checkPrintedPage(image, {QRectF(image.rect()), original.size(), isRed, isBlue, false, true, true, 22},
                                 &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The captions stand in their lines, at the left edge.
    const QRect first = boundsWhere(image, isDark, layout.firstCaption);
    const QRect second = boundsWhere(image, isDark, layout.secondCaption);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // A few pixels are allowed because a letter's ink need not begin exactly where its box does.
    QVERIFY(first.left() < 6 && second.left() < 6);
    // Letters, not specks: capitals of a 22-pixel font are well over half as tall.
    QVERIFY2(first.height() >= 12, qPrintable(QString::number(first.height())));
}

void TestPrintPage::captionsFromTheGivenTexts_data()
{
    QTest::addColumn<QString>("topLeft");
    QTest::addColumn<QString>("topRight");
    QTest::newRow("both") << "BEFORE" << "AFTER";
    QTest::newRow("own texts") << "vorher" << "nachher";
    // An empty text on either side is its own row, since the other caption and both pictures must
    // not move because of it.
    QTest::newRow("first empty") << "" << "AFTER";
    QTest::newRow("second empty") << "BEFORE" << "";
    QTest::newRow("none") << "" << "";
}

void TestPrintPage::captionsFromTheGivenTexts()
{
    QFETCH(QString, topLeft);
    QFETCH(QString, topRight);
    const QImage original = klvr::test::filled(300, 400, Qt::red);
    const QImage edited = klvr::test::filled(300, 400, Qt::blue);
    // Stacked on a tall page, side by side on a wide one.
    for (const QSize size : {QSize(500, 900), QSize(900, 500)}) {
        QImage image = page(size.width(), size.height(), 144);
        drawPage(image, PageSurface::Preview, original, edited, topLeft, topRight);
        const klvr::PrintLayout layout = klvr::layoutPrintPage(image, PageSurface::Preview, edited.size());

        // An empty caption draws nothing, yet the pictures keep their places below its line.
        QVERIFY(near(boundsWhere(image, isRed), layout.firstPicture, 1));
        QVERIFY(near(boundsWhere(image, isBlue), layout.secondPicture, 1));
        // Widened by 3 pixels on both sides, as letters may overhang their box; not in height,
        // where the pictures follow.
        const QRect first = boundsWhere(image, isDark, layout.firstCaption.adjusted(-3, 0, 3, 0));
        const QRect second = boundsWhere(image, isDark, layout.secondCaption.adjusted(-3, 0, 3, 0));
        // Ink is there exactly when a text was given.
        QCOMPARE(first.isEmpty(), topLeft.isEmpty());
        QCOMPARE(second.isEmpty(), topRight.isEmpty());
        // Nothing else is dark: no bottom text, no frame.
        QCOMPARE(boundsWhere(image, isDark) | first | second, first | second);

        // The texts drawn are the ones given: the same caption draws the same pixels.
        if (!topLeft.isEmpty()) {
            // A second page with nothing but the first caption, drawn directly in the layout's
            // font, serves as the reference. This works for the first caption because it stands in
            // the page's corner in both arrangements.
            QImage alone = page(size.width(), size.height(), 144);
            QPainter painter(&alone);
            painter.setFont(layout.captionFont);
            // The rectangle has no size: it only sets the starting corner, and TextDontClip lets
            // the text run out of it.
            painter.drawText(QRectF(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, topLeft);
            painter.end();
            // Compares only the rectangle around the ink, as the page also holds the pictures and
            // the other caption.
            QCOMPARE(image.copy(first), alone.copy(first));
        }
    }
}

void TestPrintPage::longCaptionsStayInTheirLines()
{
    const QImage original = klvr::test::filled(300, 400, Qt::red);
    const QImage edited = klvr::test::filled(300, 400, Qt::blue);
    // At 22 pixels this is wider than the whole 500-pixel page, so it has to be shortened in both
    // arrangements.
    const QString longText = QStringLiteral("A caption far longer than the picture it stands above, and longer still");
    for (const QSize size : {QSize(500, 900), QSize(900, 500)}) {
        QImage image = page(size.width(), size.height(), 144);
        drawPage(image, PageSurface::Preview, original, edited, longText, longText);
        const klvr::PrintLayout layout = klvr::layoutPrintPage(image, PageSurface::Preview, edited.size());
        const QRect first = boundsWhere(image, isDark, layout.firstCaption);
        const QRect second = boundsWhere(image, isDark, layout.secondCaption);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        // Shortened, not run into the other column or off the page.
        QVERIFY2(first.right() <= layout.firstCaption.right() + 2, qPrintable(text(first)));
        QVERIFY2(second.right() <= layout.secondCaption.right() + 2 && second.right() < size.width(), qPrintable(text(second)));
        // Uniting all dark pixels with the two captions changes nothing unless some ink lies
        // outside the rectangle around both, so text that ran on beyond it would fail here.
        QCOMPARE(boundsWhere(image, isDark) | first | second, first | second);
    }
}

void TestPrintPage::paperPageInAPdf_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::newRow("300 dpi") << 300 << QPageLayout::Portrait;
    QTest::newRow("600 dpi") << 600 << QPageLayout::Portrait;
    QTest::newRow("1200 dpi") << 1200 << QPageLayout::Portrait;
    // The photo is portrait, so this row is the one that puts the pictures side by side.
    QTest::newRow("600 dpi landscape") << 600 << QPageLayout::Landscape;
}

void TestPrintPage::paperPageInAPdf()
{
    QFETCH(int, resolution);
    QFETCH(QPageLayout::Orientation, orientation);
    // Half of the layout's 300 units per inch, so one unit is half a pixel of the rendering.
    constexpr int kRenderDpi = 150;
    const QImage original = klvr::test::filled(615, 820, Qt::red);
    const QImage edited = klvr::test::filled(615, 820, Qt::blue);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    // Declared outside the block because both are needed after the writer is gone.
    klvr::PrintLayout layout;
    QRectF paintRect;
    {
        // The writer lives in a block of its own, so the PDF is complete and closed before it is
        // read back.
        QPdfWriter writer(path);
        writer.setResolution(resolution);
        writer.setPageOrientation(orientation);
        // In points from the corner of the sheet. Painting starts at the corner of the printable
        // area, whereas the rendering shows the whole sheet with its margins.
        paintRect = writer.pageLayout().paintRectPoints();
        layout = klvr::layoutPrintPage(writer, PageSurface::Paper, edited.size());
        drawPage(writer, PageSurface::Paper, original, edited, QStringLiteral("BEFORE"), QStringLiteral("AFTER"));
        // The same whatever the resolution of the writer, so the conversion below needs no
        // resolution but that of the rendering.
        QCOMPARE(layout.unitsPerInch, 300.0);
    }
    const QImage rendered = klvr::test::renderPdfPage(path, kRenderDpi);
    QVERIFY(!rendered.isNull());

    // The layout's units (1/300 inch) from the printable area's corner, on the rendering.
    const double scale = double(kRenderDpi) / 300;
    // Points to rendered pixels: a margin of 36 points would be 75 pixels.
    const QPointF corner = paintRect.topLeft() * kRenderDpi / 72;
    const auto onPage = [&](const QRectF& rect) {
        return QRectF(corner.x() + rect.x() * scale, corner.y() + rect.y() * scale, rect.width() * scale,
                      rect.height() * scale);
    };
    const QRectF firstWanted = onPage(layout.firstPicture);
    const QRectF secondWanted = onPage(layout.secondPicture);
    const QRect red = boundsWhere(rendered, isRed);
    const QRect blue = boundsWhere(rendered, isBlue);
    // Two pixels cover the half-pixel units and the smoothed edges of the rendering.
    QVERIFY2(near(red, firstWanted, 2), qPrintable(describe(red, firstWanted)));
    QVERIFY2(near(blue, secondWanted, 2), qPrintable(describe(blue, secondWanted)));
    // 11 points at 150 dpi, about 22.9 pixels.
    constexpr double kEm = 11.0 * kRenderDpi / 72;
    QString failure;
    const QRectF printable(corner, paintRect.size() * kRenderDpi / 72);
    const auto found = klvr::test::checkPrintedPage(rendered, {printable, original.size(), isRed, isBlue, false, true, true, kEm},
                                                    &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Asked of the rendered page, not of the layout: it shows that the arrangement reached the
    // paper.
    QCOMPARE(found.sideBySide, orientation == QPageLayout::Landscape);

    // Captions of 11 points: the line is at least that tall.
    const double em300 = 11.0 * 300 / 72;
    // In layout units 11 points are 45.8, so the line must lie between 44.8 and 68.75.
    QVERIFY2(layout.lineHeight >= em300 - 1 && layout.lineHeight < 1.5 * em300, qPrintable(QString::number(layout.lineHeight)));

    // The same captions as the preview shows on a surface of the same resolution, whose font
    // size is a whole number of pixels (22 rather than 22.9 at 150 dpi).
    QImage preview = page(int(printable.width()), int(printable.height()), kRenderDpi);
    drawPage(preview, PageSurface::Preview, original, edited, QStringLiteral("BEFORE"), QStringLiteral("AFTER"));
    const klvr::PrintLayout previewLayout = klvr::layoutPrintPage(preview, PageSurface::Preview, edited.size());
    QCOMPARE(previewLayout.arrangement, layout.arrangement);
    const QRect previewCaption = boundsWhere(preview, isDark, previewLayout.firstCaption);
    // The numerator is a whole-number division giving 22, so the factor is 22 / 22.9 = 0.96. The
    // paper caption is scaled by it before the two are compared.
    const double previewScale = double(kRenderDpi * 11 / 72) / kEm;
    QVERIFY2(std::abs(previewCaption.height() - found.firstCaption.height() * previewScale) <= 2
                 && std::abs(previewCaption.width() - found.firstCaption.width() * previewScale) <= 3,
             qPrintable(QStringLiteral("paper %1, preview %2").arg(text(found.firstCaption), text(previewCaption))));
    // Preview and paper put the pictures at the same places, within the rounding of a unit.
    const QRect previewBlue = boundsWhere(preview, isBlue).translated(corner.toPoint());
    // The preview image begins at the printable corner, so its rectangle was moved by that corner
    // to match the rendering of the full sheet.
    QVERIFY2(near(previewBlue, QRectF(blue), 3), qPrintable(describe(previewBlue, QRectF(blue))));
}

// Fonts and text drawing need an application object, which this main creates.
QTEST_MAIN(TestPrintPage)
#include "test_print_page.moc"

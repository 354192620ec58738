/*
 * Calls the drawing functions on small in-memory pictures and checks the pixels they leave. The
 * helpers at the top make the pictures and boil a result down to something comparable: a bounding
 * box, an area, a set of changed pixels or bands of dark rows. The tests go from brush strokes
 * through shapes, the eraser and text to the dashed preview, and each builds its own pictures, so
 * none depends on another having run. Expected values are worked out from the geometry or drawn a
 * second way with the same functions; there are no stored reference pictures.
 */
#include "document/DrawingOps.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <climits>
#include <cmath>
#include <vector>

// Lets Shape be stored in a QVariant, which is how QTest keeps the values of a data column. The
// macro belongs at global scope, hence the fully qualified name ahead of the using directive.
Q_DECLARE_METATYPE(klvr::draw::Shape)

using namespace klvr::draw;

namespace {

// The alpha byte is set because QImage::pixel() reports pixels of an RGB32 picture as opaque;
// without it no comparison with a drawn picture would match.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;

// RGB32 throughout, because QImage's == also requires the same format: two pictures with equal
// colours in different formats would not compare equal.
QImage blank(int width, int height, QRgb color = kWhite)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

// Any departure from white counts, even the faint fringe of an anti-aliased edge. The coordinates
// must lie inside the picture.
bool painted(const QImage& picture, int x, int y)
{
    return picture.pixel(x, y) != kWhite;
}

// Bounding box of the pixels that are no longer white.
QRect paintedBox(const QImage& picture)
{
    // Starts as a null rectangle, which the first union replaces with that pixel's own 1 × 1 box.
    // A picture left all white therefore gives a null rectangle.
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (painted(picture, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Painted area in pixels: red on white leaves coverage in the green channel.
double coverage(const QImage& picture)
{
    // White adds 0, pure red adds 1 and a half-covered edge pixel about 0.5, so the sum
    // approximates the geometric area. This holds only for kRed painted on white.
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            sum += (255 - qGreen(picture.pixel(x, y))) / 255.0;
    return sum;
}

// Each pixel tells where it is, so a copied block shows whether it landed in its own place.
QImage patterned(int width, int height)
{
    // Blue stays at 77, so no pixel is ever white and every one restored onto a blank picture
    // shows up in changed(). Red and green tell positions apart up to 52 columns or rows (51 × 5 =
    // 255); beyond that they wrap.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 5, y * 5, 77));
    return picture;
}

// The set of pixels that differ between two pictures of one size.
QRegion changed(const QImage& before, const QImage& after)
{
    // Collected pixel by pixel, yet comparable with a region built from one rectangle, since
    // QRegion compares the area covered and not how it was put together.
    QRegion region;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                region += QRect(x, y, 1, 1);
    return region;
}

// Rows holding dark pixels, grouped into bands of consecutive rows: (first row, last row).
std::vector<std::pair<int, int>> darkBands(const QImage& picture)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < picture.height(); ++y) {
        bool dark = false;
        // Stops at the first dark pixel of the row. The threshold of 128 leaves out faint
        // anti-aliased rows, which could otherwise make a band taller or join two bands.
        for (int x = 0; x < picture.width() && !dark; ++x)
            dark = qGray(picture.pixel(x, y)) < 128;
        if (!dark)
            continue;
        // A row directly below the last band extends it, any other row opens a new one: dark rows
        // 5, 6, 7 and 10 give (5, 7) and (10, 10).
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    return bands;
}

// Sized in pixels, so the glyphs do not depend on the screen's resolution;
// textInPointsUsesScreenHeight() relies on this for its reference picture.
QFont pixelFont(int pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    return font;
}

// Shared by the tests that must hold for each of these shapes; a shape added here is checked by
// both of them.
void addShapeRows()
{
    QTest::addColumn<Shape>("shape");
    QTest::newRow("line") << Shape::Line;
    QTest::newRow("rectangle") << Shape::Rectangle;
    QTest::newRow("filled rectangle") << Shape::FilledRectangle;
    QTest::newRow("ellipse") << Shape::Ellipse;
    QTest::newRow("filled ellipse") << Shape::FilledEllipse;
}

} // namespace

// QTest runs every private slot as a test, except that a slot ending in _data fills the table for
// its namesake, which then runs once per row. The names must therefore stay in step, and so must
// the column names and types with the QFETCH lines.
class TestDrawingOps : public QObject {
    Q_OBJECT
private slots:
    void brushClick_data();
    void brushClick();
    void brushDragStopsShortOfEnd();
    void reversedDragDrawsSameShape_data();
    void reversedDragDrawsSameShape();
    void filledShapesFillOutlinesDont_data();
    void filledShapesFillOutlinesDont();
    void linePenHasWidthAndFlatEnds();
    void eraserRestores_data();
    void eraserRestores();
    void eraserNeverWritesOutside_data();
    void eraserNeverWritesOutside();
    void textLinesStartAtPoint();
    void textIsBlackAndCutAtRightEdge();
    void textInPointsUsesScreenHeight();
    void emptyTextDrawsNothing();
    void previewIsDashedOutline_data();
    void previewIsDashedOutline();
};

// Odd and even diameters take different branches in the test, and so do the sizes up to 2 and from
// 9 on, so a changed list should keep some of each.
void TestDrawingOps::brushClick_data()
{
    QTest::addColumn<int>("size");
    for (int size : {1, 2, 5, 9, 10, 16})
        QTest::addRow("size %d", size) << size;
}

void TestDrawingOps::brushClick()
{
    QFETCH(int, size);
    QImage picture = blank(41, 41);
    const QPoint click(20, 20);
    // Start and end are the same point, which still paints one dab, although a longer stroke
    // leaves out its end point.
    paintStroke(picture, click, click, size, kRed);

    // One round dab filling the box (click − size / 2, size × size) and nothing outside it.
    QCOMPARE(paintedBox(picture), QRect(click.x() - size / 2, click.y() - size / 2, size, size));
    // The relative slack suits large dabs, the fixed 0.3 the tiny ones: size 16 has an area of 201
    // and may be off by about 10.4, size 1 has 0.79 and may be off by about 0.34.
    const double area = M_PI * size * size / 4;
    QVERIFY2(std::abs(coverage(picture) - area) < 0.05 * area + 0.3,
             qPrintable(QStringLiteral("coverage %1, circle %2").arg(coverage(picture)).arg(area)));
    // At sizes 1 and 2 the circle covers no pixel completely (about 79 % of each), so the clicked
    // pixel is only a tint of red.
    if (size > 2)
        QCOMPARE(picture.pixel(click), kRed);
    if (size % 2 == 1 && size > 1) {
        // An odd diameter is centred on the clicked pixel: the dab is symmetric about it.
        for (int k = 1; k <= size / 2; ++k) {
            QCOMPARE(picture.pixel(click.x() - k, click.y()), picture.pixel(click.x() + k, click.y()));
            QCOMPARE(picture.pixel(click.x(), click.y() - k), picture.pixel(click.x(), click.y() + k));
        }
    }
    // At size 9 the nearest point of a corner pixel lies 3.5 × √2 ≈ 4.95 from the centre, beyond
    // the radius of 4.5. At size 5 it is 2.12 against 2.5, so the circle still touches the corner
    // pixel there.
    if (size >= 9) {
        // The box corners are outside the circle.
        const int first = click.x() - size / 2, last = first + size - 1;
        QVERIFY(!painted(picture, first, first));
        QVERIFY(!painted(picture, last, last));
    }
}

// Paints the same stroke once as a drag and once as single dabs at 0 … 9, and expects identical
// pictures. Edge pixels blend again with each overlapping dab, so an extra, missing or shifted dab
// shows up in the comparison.
void TestDrawingOps::brushDragStopsShortOfEnd()
{
    const int size = 5;
    QImage stroke = blank(30, 10);
    paintStroke(stroke, QPoint(0, 0), QPoint(10, 0), size, kRed);

    QImage dabs = blank(30, 10);
    for (int x = 0; x <= 9; ++x)
        paintStroke(dabs, QPoint(x, 0), QPoint(x, 0), size, kRed);
    QCOMPARE(stroke, dabs);

    // The dab at 9 reaches column 11; only a dab at 10 would reach column 12.
    QVERIFY(painted(stroke, 11, 0));
    QVERIFY(!painted(stroke, 12, 0));
    // Adds the dab the stroke leaves out, to prove that column 12 was within reach and the check
    // before it could have failed.
    paintStroke(dabs, QPoint(10, 0), QPoint(10, 0), size, kRed);
    QVERIFY(painted(dabs, 12, 0));
}

void TestDrawingOps::reversedDragDrawsSameShape_data()
{
    addShapeRows();
}

void TestDrawingOps::reversedDragDrawsSameShape()
{
    QFETCH(Shape, shape);
    const QPoint upperLeft(6, 4), lowerRight(33, 21);
    QImage forward = blank(40, 30);
    shapeCommit(forward, shape, upperLeft, lowerRight, 3, kRed);
    QImage backward = blank(40, 30);
    shapeCommit(backward, shape, lowerRight, upperLeft, 3, kRed);
    // Two blank pictures would also be equal, so this makes sure something was drawn.
    QVERIFY(forward != blank(40, 30));
    QCOMPARE(backward, forward);
    // The other diagonal of the same box draws the same rectangles and ellipses.
    if (shape != Shape::Line) {
        // Corners given as upper right and lower left. A line is left out because its other
        // diagonal is a different line.
        QImage crossed = blank(40, 30);
        shapeCommit(crossed, shape, QPoint(33, 4), QPoint(6, 21), 3, kRed);
        QCOMPARE(crossed, forward);
    }
}

void TestDrawingOps::filledShapesFillOutlinesDont_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("expected");
    // Box from (5, 5) to (25, 20), pen width 1.
    QTest::newRow("rectangle centre") << Shape::Rectangle << QPoint(15, 12) << false;
    QTest::newRow("rectangle top edge") << Shape::Rectangle << QPoint(15, 5) << true;
    // The outline's pen runs along the end point's own column and row, so (25, 20) is painted
    // here, while the filled rectangle stops one pixel earlier.
    QTest::newRow("rectangle bottom-right corner") << Shape::Rectangle << QPoint(25, 20) << true;
    QTest::newRow("rectangle outside") << Shape::Rectangle << QPoint(15, 22) << false;
    QTest::newRow("filled rectangle centre") << Shape::FilledRectangle << QPoint(15, 12) << true;
    QTest::newRow("filled rectangle first pixel") << Shape::FilledRectangle << QPoint(5, 5) << true;
    // A fill covers columns 5 … 24 and rows 5 … 19: the end point is exclusive, as the next row
    // confirms.
    QTest::newRow("filled rectangle last pixel") << Shape::FilledRectangle << QPoint(24, 19) << true;
    QTest::newRow("filled rectangle past the box") << Shape::FilledRectangle << QPoint(25, 20) << false;
    QTest::newRow("ellipse centre") << Shape::Ellipse << QPoint(15, 12) << false;
    QTest::newRow("ellipse top") << Shape::Ellipse << QPoint(15, 5) << true;
    // The box corner is what tells an ellipse from a rectangle, since both paint the middle of the
    // top edge.
    QTest::newRow("ellipse box corner") << Shape::Ellipse << QPoint(5, 5) << false;
    QTest::newRow("filled ellipse centre") << Shape::FilledEllipse << QPoint(15, 12) << true;
    QTest::newRow("filled ellipse box corner") << Shape::FilledEllipse << QPoint(5, 5) << false;
    QTest::newRow("line start") << Shape::Line << QPoint(5, 5) << true;
    QTest::newRow("line end") << Shape::Line << QPoint(25, 20) << true;
    QTest::newRow("line off to the side") << Shape::Line << QPoint(25, 5) << false;
}

void TestDrawingOps::filledShapesFillOutlinesDont()
{
    QFETCH(Shape, shape);
    QFETCH(QPoint, pixel);
    QFETCH(bool, expected);
    QImage picture = blank(32, 26);
    shapeCommit(picture, shape, QPoint(5, 5), QPoint(25, 20), 1, kRed);
    QCOMPARE(painted(picture, pixel.x(), pixel.y()), expected);
}

void TestDrawingOps::linePenHasWidthAndFlatEnds()
{
    QImage picture = blank(32, 20);
    // A level line keeps the pen's edges on whole pixel rows, so the width can be checked as solid
    // rows without a blended fringe.
    shapeCommit(picture, Shape::Line, QPoint(5, 10), QPoint(25, 10), 5, kRed);
    // Width 5 centred on row 10: rows 8 … 12, solid.
    for (int y = 8; y <= 12; ++y)
        QCOMPARE(picture.pixel(15, y), kRed);
    QVERIFY(!painted(picture, 15, 7));
    QVERIFY(!painted(picture, 15, 13));
    // The ends stop at the end points instead of running on by half the width.
    QVERIFY(painted(picture, 6, 10));
    // Ends prolonged by half the width, 2.5 pixels, would cover columns 4 and 26.
    QVERIFY(!painted(picture, 4, 10));
    QVERIFY(painted(picture, 24, 10));
    QVERIFY(!painted(picture, 26, 10));
}

// The expected regions follow one rule: the block's corner is the point minus size / 2, a negative
// corner is moved to 0 with the block's size kept, and whatever passes the right or bottom edge is
// cut off.
void TestDrawingOps::eraserRestores_data()
{
    QTest::addColumn<QPoint>("a");
    QTest::addColumn<QPoint>("b");
    QTest::addColumn<int>("size");
    QTest::addColumn<QRegion>("restored");
    // Picture 20 × 10. One block at a click:
    QTest::newRow("inside") << QPoint(10, 5) << QPoint(10, 5) << 5 << QRegion(8, 3, 5, 5);
    QTest::newRow("ends at the right edge") << QPoint(18, 5) << QPoint(18, 5) << 4 << QRegion(16, 3, 4, 4);
    QTest::newRow("ends at the bottom edge") << QPoint(5, 8) << QPoint(5, 8) << 4 << QRegion(3, 6, 4, 4);
    // The corner lands at 21 − 2 = 19, the last column, so one column of the four is left.
    QTest::newRow("cut at the right edge") << QPoint(21, 5) << QPoint(21, 5) << 4 << QRegion(19, 3, 1, 4);
    QTest::newRow("bottom-right corner") << QPoint(19, 9) << QPoint(19, 9) << 3 << QRegion(18, 8, 2, 2);
    // The corner would be −2 and becomes 0, yet the block stays 4 wide; cutting it instead would
    // leave only 2 columns.
    QTest::newRow("shifted in from the left") << QPoint(0, 5) << QPoint(0, 5) << 4 << QRegion(0, 3, 4, 4);
    QTest::newRow("shifted in from the top") << QPoint(5, 0) << QPoint(5, 0) << 4 << QRegion(3, 0, 4, 4);
    QTest::newRow("shifted in from far top-left") << QPoint(-50, -50) << QPoint(-50, -50) << 4 << QRegion(0, 0, 4, 4);
    // Both rules at once: the corner (0, −5) moves to (0, 0), then the 20 rows are cut to the
    // picture's 10.
    QTest::newRow("size of the picture") << QPoint(10, 5) << QPoint(10, 5) << 20 << QRegion(0, 0, 20, 10);
    QTest::newRow("size 1") << QPoint(7, 7) << QPoint(7, 7) << 1 << QRegion(7, 7, 1, 1);
    QTest::newRow("past the right edge") << QPoint(40, 5) << QPoint(40, 5) << 4 << QRegion();
    QTest::newRow("past the bottom edge") << QPoint(5, 40) << QPoint(5, 40) << 4 << QRegion();
    // Strokes: ten blocks 2 × 2 from one pixel past a up to b; a length of √2 takes two blocks.
    QTest::newRow("across") << QPoint(2, 5) << QPoint(12, 5) << 2 << QRegion(2, 4, 11, 2);
    // Not the mirror image of the row above: blocks at 11 … 2 have corners 10 … 1 and cover
    // columns 1 … 11, where the forward stroke covers 2 … 12.
    QTest::newRow("backward") << QPoint(12, 5) << QPoint(2, 5) << 2 << QRegion(1, 4, 11, 2);
    QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(1, 1) << 1 << (QRegion(0, 0, 1, 1) + QRegion(1, 1, 1, 1));
}

void TestDrawingOps::eraserRestores()
{
    QFETCH(QPoint, a);
    QFETCH(QPoint, b);
    QFETCH(int, size);
    QFETCH(QRegion, restored);
    const QImage original = patterned(20, 10);
    const QImage before = blank(20, 10);
    QImage target = before;
    eraseStroke(target, original, a, b, size);
    // First which pixels changed, then what they hold. The loop has nothing to do where the
    // expected region is empty.
    QCOMPARE(changed(before, target), restored);
    for (const QRect& r : restored)
        QCOMPARE(target.copy(r), original.copy(r));
}

void TestDrawingOps::eraserNeverWritesOutside_data()
{
    QTest::addColumn<QPoint>("a");
    QTest::addColumn<QPoint>("b");
    QTest::addColumn<int>("size");
    // (11, 7) is the last pixel and (12, 8) the first point past both edges; the latter still
    // restores a pixel at size 3, since 12 − 1 = 11 and 8 − 1 = 7. Subtracting half the size from
    // INT_MIN overflows an int, which is why the test's last check widens to qint64.
    const QPoint points[] = {{-100000, -100000}, {100000, 100000}, {-100000, 5}, {5, 100000}, {0, 0},
                             {11, 7},           {12, 8},          {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}};
    for (int size : {1, 3, 12}) {
        for (const QPoint& p : points)
            QTest::addRow("(%d, %d) size %d", p.x(), p.y(), size) << p << p << size;
        QTest::addRow("long stroke size %d", size) << QPoint(-3000, -2000) << QPoint(3000, 2000) << size;
        QTest::addRow("stroke out to the right size %d", size) << QPoint(5, 5) << QPoint(5000, 9) << size;
        QTest::addRow("stroke out to the bottom size %d", size) << QPoint(5, 5) << QPoint(-3, 4000) << size;
    }
}

void TestDrawingOps::eraserNeverWritesOutside()
{
    QFETCH(QPoint, a);
    QFETCH(QPoint, b);
    QFETCH(int, size);
    // A 12 × 8 picture inside a guarded buffer: padding after every row, guard rows around.
    const int width = 12, height = 8, stride = (width + 3) * 4, guardRows = 2;
    const uchar guard = 0xA5;
    std::vector<uchar> buffer(static_cast<size_t>(stride) * (height + 2 * guardRows), guard);
    uchar* const first = buffer.data() + stride * guardRows;
    // Wraps the buffer without copying or owning it, so the buffer must outlive the picture and
    // must not be resized.
    QImage target(first, width, height, stride, QImage::Format_RGB32);
    target.fill(kWhite);
    // Taken after the fill, so it holds the white picture together with its guard bytes.
    const std::vector<uchar> untouched = buffer;
    const QImage original = blank(width, height, 0xFF000000);

    eraseStroke(target, original, a, b, size);

    // Had the picture detached to memory of its own, the guard bytes would stay intact whatever
    // was written. constBits() is used because bits() could itself cause a detach.
    QCOMPARE(static_cast<const uchar*>(target.constBits()), static_cast<const uchar*>(first));
    for (size_t i = 0; i < buffer.size(); ++i) {
        // Signed, because bytes in the upper guard rows lie before the picture: index 0 gives
        // −120. The test for offset >= 0 comes first, so the remainder is taken only of
        // non-negative values.
        const auto offset = static_cast<ptrdiff_t>(i) - stride * guardRows;
        const bool inPicture = offset >= 0 && offset < stride * height && offset % stride < width * 4;
        if (!inPicture)
            QCOMPARE(buffer[i], guard);
    }
    // A block whose corner lies past the right or bottom edge restores nothing.
    if (a == b && (qint64(a.x()) - size / 2 >= width || qint64(a.y()) - size / 2 >= height))
        QCOMPARE(buffer, untouched);
}

void TestDrawingOps::textLinesStartAtPoint()
{
    const QFont font = pixelFont(16);
    const QFontMetrics metrics(font);
    QImage picture = blank(200, 150);
    const QPoint at(20, 30);
    // An X is one unbroken shape from top to bottom, so each line of text gives exactly one band.
    drawText(picture, at, QStringLiteral("XXX\nXXX\nXXX"), font);

    const auto bands = darkBands(picture);
    QCOMPARE(bands.size(), size_t(3));
    // The point is the top of the text and not its baseline; drawn from the baseline, the first
    // line would begin above row 30.
    QVERIFY(bands[0].first >= at.y());
    QVERIFY(bands[0].first < at.y() + metrics.ascent());
    for (size_t i = 1; i < bands.size(); ++i)
        QVERIFY(std::abs(bands[i].first - bands[i - 1].first - metrics.lineSpacing()) <= 1);
    // Left aligned at the point: every line starts in the same column, at the point.
    const QRect box = paintedBox(picture);
    QVERIFY(box.left() >= at.x());
    QVERIFY(box.left() <= at.x() + 2);
    for (const auto& band : bands) {
        // The crop keeps the full width, so its columns still match those of the whole picture.
        const QRect line = paintedBox(picture.copy(0, band.first, picture.width(), band.second - band.first + 1));
        QCOMPARE(line.left(), box.left());
    }
}

void TestDrawingOps::textIsBlackAndCutAtRightEdge()
{
    QFont font = pixelFont(20);
    font.setBold(true);
    QImage picture = blank(100, 60);
    // Only 40 columns remain right of the point, far too few for twelve bold letters of 20 pixels.
    drawText(picture, QPoint(60, 10), QStringLiteral("WWWWWWWWWWWW"), font);

    int darkest = 255;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // Equal channels rule out subpixel anti-aliasing, which would leave coloured fringes
            // in the picture.
            QVERIFY(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
            darkest = std::min(darkest, qRed(pixel));
        }
    QCOMPARE(darkest, 0);
    // One line only, running on to the last column.
    QCOMPARE(darkBands(picture).size(), size_t(1));
    QCOMPARE(paintedBox(picture).right(), picture.width() - 1);
}

void TestDrawingOps::textInPointsUsesScreenHeight()
{
    QFont points(QStringLiteral("DejaVu Sans"));
    points.setPointSizeF(15);
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // Converts points to pixels at 72 points per inch: on a screen of 96 dots per inch, 15 points
    // make 20 pixels.
    const QFont pixels = pixelFont(qRound(15 * dpi / 72));
    // A picture that says it has 300 dots per inch, as many photographs do, changes nothing.
    QImage inPoints = blank(160, 40);
    // 300 / 0.0254 ≈ 11811 dots per metre. If the text followed the picture's value it would come
    // out about 62 pixels high.
    inPoints.setDotsPerMeterX(11811);
    inPoints.setDotsPerMeterY(11811);
    drawText(inPoints, QPoint(4, 4), QStringLiteral("Height"), points);
    QImage inPixels = blank(160, 40);
    drawText(inPixels, QPoint(4, 4), QStringLiteral("Height"), pixels);
    QVERIFY(inPoints != blank(160, 40));
    QCOMPARE(inPoints, inPixels);
}

void TestDrawingOps::emptyTextDrawsNothing()
{
    QImage picture = blank(40, 40);
    drawText(picture, QPoint(5, 5), QString(), pixelFont(16));
    QCOMPARE(picture, blank(40, 40));
}

void TestDrawingOps::previewIsDashedOutline_data()
{
    addShapeRows();
}

void TestDrawingOps::previewIsDashedOutline()
{
    QFETCH(Shape, shape);
    // The drag runs from lower right to upper left, so the overlay must begin at the smaller
    // coordinates. Its size is the distance plus 2 each way: 60 + 2 and 30 + 2.
    const QPoint p(70, 40), q(10, 10);
    const QRect rect = shapeOverlayRect(p, q);
    QCOMPARE(rect, QRect(10, 10, 62, 32));
    QImage overlay(rect.size(), QImage::Format_ARGB32);
    overlay.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the overlay is read. Anti-aliasing is switched
        // on so that the alpha check further down shows shapePreview() draws without it.
        QPainter painter(&overlay);
        painter.setRenderHint(QPainter::Antialiasing, true);
        shapePreview(painter, shape, p, q, QPen(QBrush(Qt::black), 1.0));
    }
    // The bounds check comes first because samples on the border look at neighbours such as column
    // −1.
    const auto set = [&](int x, int y) { return overlay.rect().contains(x, y) && qAlpha(overlay.pixel(x, y)) != 0; };
    // Walk the ideal outline; a sample counts as drawn when a pixel next to it is set.
    std::vector<QPointF> path;
    // Overlay coordinates, with the box corner at (0, 0): 241 samples along the whole line, the
    // rectangle's top edge only, or once round the ellipse.
    for (int i = 0; i <= 240; ++i) {
        const double t = i / 240.0;
        if (shape == Shape::Line)
            path.emplace_back(60 * t, 30 * t);
        else if (shape == Shape::Rectangle || shape == Shape::FilledRectangle)
            path.emplace_back(60 * t, 0);
        else
            path.emplace_back(30 + 30 * std::cos(2 * M_PI * t), 15 + 15 * std::sin(2 * M_PI * t));
    }
    int drawn = 0;
    for (const QPointF& point : path) {
        const int x = qRound(point.x()), y = qRound(point.y());
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                near = near || set(x + dx, y + dy);
        // Looking one pixel around hides rounding differences but also narrows a gap of 4 to 2, so
        // about 10 samples in 12 count as drawn.
        drawn += near;
    }
    const int total = int(path.size());
    // With 241 samples the count must lie between 81 and 227. A solid outline would reach all 241
    // and fail.
    QVERIFY2(drawn > total / 3 && drawn < total * 95 / 100, qPrintable(QStringLiteral("%1 of %2 drawn").arg(drawn).arg(total)));
    // Drawn without anti-aliasing, and outlines only.
    for (int y = 0; y < overlay.height(); ++y)
        for (int x = 0; x < overlay.width(); ++x)
            QVERIFY(qAlpha(overlay.pixel(x, y)) == 0 || qAlpha(overlay.pixel(x, y)) == 255);
    // (30, 15) is the centre of the box, which a line passes through. The filled shapes are
    // checked too, as their preview must be hollow as well.
    if (shape != Shape::Line)
        QVERIFY(!set(30, 15));
    if (shape == Shape::Rectangle) {
        // Dashes of 8 pixels and gaps of 4 along the top edge.
        QString row;
        // Dash and gap repeat every 12 pixels, so wherever the pattern starts, a full gap, dash
        // and gap (16 pixels) fit into 30 columns.
        for (int x = 0; x < 30; ++x)
            row += set(x, 0) ? QLatin1Char('#') : QLatin1Char('.');
        QVERIFY2(row.contains(QStringLiteral("....########....")), qPrintable(row));
    }
}

// Creates the GUI application that fonts and primaryScreen() depend on.
QTEST_MAIN(TestDrawingOps)
#include "test_drawingops.moc"

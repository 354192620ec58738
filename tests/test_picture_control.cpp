// The picture control: the zoom ladder, the back buffer of the visible part only, the
// inverted caption, and the overlay that a read-only canvas never shows.
#include "support/CanvasTestSupport.h"

#include "common/CommandIds.h"

#include <QPainter>
#include <QTabBar>

using klvr::test::Job;

namespace {

// 2 x 2 blocks of one colour each, so nearest sampling at 50 % reads a whole block.
QImage blocks(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // The block's column goes into red and its row into green, so a pixel tells where it came
    // from: (200, 80) has red 100 and green 40. Red repeats after 512 columns.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x / 2) & 255, (y / 2) & 255, 7));
    return picture;
}

// With one colour all over, a pixel of another colour can come only from what is drawn on top.
QImage plain(QRgb color)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

// Columns of `image` (rows 0..19) holding a pixel of `ink`.
QList<int> inkedColumns(const QImage& image, QRgb ink)
{
    QList<int> columns;
    // Columns form the outer loop and the inner one stops at the first hit, so the list ascends
    // without duplicates and its first and last entries are the edges of the ink. The match is
    // exact: blended edge pixels of a letter do not count.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < 20 && y < image.height(); ++y)
            if (image.pixel(x, y) == ink) {
                columns << x;
                break;
            }
    return columns;
}

} // namespace

class TestPictureControl : public QObject {
    Q_OBJECT
private slots:
    void zoomStepsFollowTheLadder();
    void backBufferHoldsOnlyTheVisiblePart();
    void scaledBackBufferIsSampledBilinearly_data();
    void scaledBackBufferIsSampledBilinearly();
    void captionIsTheNegativeOfThePicture_data();
    void captionIsTheNegativeOfThePicture();
    void readOnlyCanvasNeverShowsAnOverlay();
    void largeOutlineKeepsOnlyTheVisiblePart();
};

void TestPictureControl::zoomStepsFollowTheLadder()
{
    Job job(blocks(100, 80));
    CPicControl& control = job.after().picture();
    // From 100 upwards; the repeated 400 is a step at the top of the ladder, which stays there.
    const int in[] = {125, 150, 200, 400, 400};
    for (int expected : in) {
        const int renders = control.renderCount();
        control.ZoomIn();
        QCOMPARE(control.zoom(), expected);
        // Holds for the last step too: it renders again although the zoom does not change.
        QVERIFY(control.renderCount() > renders);
    }
    // The way down passes 100 and ends at 25, where a further step changes nothing.
    const int out[] = {200, 150, 125, 100, 75, 50, 25, 25};
    for (int expected : out) {
        control.ZoomOut();
        QCOMPARE(control.zoom(), expected);
    }
    // 100 x 80 at 25 %. FitToZoom then gives the control itself this size.
    QCOMPARE(control.zoomedSize(), QSize(25, 20));
    control.FitToZoom();
    QCOMPARE(control.size(), QSize(25, 20));
}

void TestPictureControl::backBufferHoldsOnlyTheVisiblePart()
{
    const QImage picture = blocks(800, 600);
    Job job(picture, QSize(208, 180)); // After canvas 200 x 150
    // Two steps down the ladder: 100 to 75 to 50.
    QVERIFY(job.view->onCommand(klvr::cmd::ZoomOut));
    QVERIFY(job.view->onCommand(klvr::cmd::ZoomOut));
    CPictDialog& c = job.after();
    QCOMPARE(c.picture().zoom(), 50);
    // Scroll positions count zoomed pixels, so at 50 % position 100 is picture column 200, and 40
    // is row 80.
    job.view->SyncScrollX(5, 100, true);
    job.view->SyncScrollY(5, 40, true);
    const QImage& back = c.picture().backBuffer();
    // The whole picture at this zoom would be 400 x 300; the buffer has the size of the visible
    // part.
    QCOMPARE(back.size(), c.VisiblePictureRect().size());
    QVERIFY(back.width() <= 200 && back.height() <= 150);
    // Starts at picture pixel (200, 80): block (100, 40).
    QCOMPARE(back.pixel(0, 0), picture.pixel(200, 80));
    // Twice the scrolled position: (100 + 10) * 2 = 220 and (40 + 5) * 2 = 90. The four pixels of
    // a block are alike, so blending within it leaves the colour exact.
    QCOMPARE(back.pixel(10, 5), picture.pixel(220, 90));
}

void TestPictureControl::scaledBackBufferIsSampledBilinearly_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("blended");
    QTest::newRow("25") << 25 << true;
    QTest::newRow("50") << 50 << true;
    QTest::newRow("75") << 75 << true;
    QTest::newRow("100: a plain copy") << 100 << false;
    QTest::newRow("125") << 125 << true;
    QTest::newRow("150") << 150 << true;
    QTest::newRow("200") << 200 << true;
}

void TestPictureControl::scaledBackBufferIsSampledBilinearly()
{
    QFETCH(int, zoom);
    QFETCH(bool, blended);
    // A one-pixel black and white checker: nearest sampling shows only black and white,
    // bilinear sampling greys in between.
    QImage checker(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < checker.height(); ++y)
        for (int x = 0; x < checker.width(); ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    Job job(checker);
    CPictDialog& c = job.after();
    QCOMPARE(c.picture().zoom(), 100);
    // Goes through the view's commands one ladder step at a time. The check that the zoom moved
    // also ends the loop when a step has no effect.
    while (c.picture().zoom() != zoom) {
        const int before = c.picture().zoom();
        QVERIFY(job.view->onCommand(before < zoom ? klvr::cmd::ZoomIn : klvr::cmd::ZoomOut));
        QVERIFY(c.picture().zoom() != before);
    }
    c.picture().Redraw();
    const QImage& back = c.picture().backBuffer();
    QCOMPARE(back.size(), c.VisiblePictureRect().size());
    // The zoomed width where it fits, otherwise the canvas width: at 25 % the picture is 30 pixels
    // wide.
    QCOMPARE(back.width(), std::min(c.clientRect().width(), 120 * zoom / 100));
    int greys = 0;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            const int v = qRed(back.pixel(x, y));
            // Values of 41 to 214 count as grey; pure black and white stay out.
            greys += v > 40 && v < 215;
        }
    // A blended buffer must be grey in more than a quarter of its pixels: for 60 x 45, more than
    // 675. A plain copy may not have a single one.
    if (blended)
        QVERIFY2(greys > back.width() * back.height() / 4, qPrintable(QString::number(greys)));
    else
        QCOMPARE(greys, 0);
}

void TestPictureControl::captionIsTheNegativeOfThePicture_data()
{
    QTest::addColumn<QRgb>("paper");
    QTest::addColumn<QRgb>("ink");
    QTest::newRow("white picture, black caption") << qRgb(255, 255, 255) << qRgb(0, 0, 0);
    QTest::newRow("black picture, white caption") << qRgb(0, 0, 0) << qRgb(255, 255, 255);
}

void TestPictureControl::captionIsTheNegativeOfThePicture()
{
    QFETCH(QRgb, paper);
    QFETCH(QRgb, ink);
    Job job(plain(paper));
    QVERIFY(inkedColumns(job.after().picture().backBuffer(), ink).isEmpty()); // no caption yet
    job.view->tabBar()->setCurrentIndex(CKelvaraView::ModeCombined);
    QCoreApplication::processEvents(); // the canvases just shown paint (and render) now
    // Copies, so that the render further down does not change them.
    const QImage before = job.before().picture().backBuffer();
    const QImage after = job.after().picture().backBuffer();
    const QList<int> left = inkedColumns(before, ink);
    const QList<int> right = inkedColumns(after, ink);
    QVERIFY(!left.isEmpty());
    QVERIFY(!right.isEmpty());
    QVERIFY(left.first() >= 1 && left.first() <= 4);       // "BEFORE" from x = 1
    QVERIFY(right.last() <= after.width() - 2);             // "AFTER" ends 1 pixel short
    // For a buffer 200 wide the last inked column lies between 194 and 198.
    QVERIFY(right.last() >= after.width() - 6);
    QVERIFY(right.first() > after.width() / 2);             // right-aligned
    job.frame.m_strWMTopRight.clear();
    // A changed text shows only after the buffer is rendered again.
    job.after().picture().RenderBackBuffer();
    QVERIFY(inkedColumns(job.after().picture().backBuffer(), ink).isEmpty()); // empty text: none
}

void TestPictureControl::readOnlyCanvasNeverShowsAnOverlay()
{
    Job job(plain(qRgb(255, 255, 255)));
    job.view->tabBar()->setCurrentIndex(CKelvaraView::ModeCombined);
    // Both canvases get the same calls, so a difference in the outcome comes from the canvas being
    // read-only or not.
    for (CPictDialog* canvas : {&job.before(), &job.after()}) {
        CPicControl& control = canvas->picture();
        control.SetOverlay(0, 0, 10, 10);
        control.paintOverlay([](QPainter& painter) { painter.fillRect(0, 0, 10, 10, Qt::red); });
        control.Present();
        // Grabs the control as it paints itself. The picture is white, so red at (2, 2) can only
        // be the overlay.
        const QImage shot = control.grab().toImage();
        const bool shown = shot.pixel(2, 2) == qRgb(255, 0, 0);
        QCOMPARE(shown, !canvas->isReadOnly());
        QCOMPARE(control.isWatching(), !canvas->isReadOnly());
    }
}

void TestPictureControl::largeOutlineKeepsOnlyTheVisiblePart()
{
    Job job(blocks(800, 600), QSize(208, 180));
    CPicControl& control = job.after().picture();
    // Reaches past the canvas on all four sides.
    control.SetOverlay(-3000, -2000, 8000, 8000);
    QCOMPARE(control.overlayRect(), QRect(-3000, -2000, 8000, 8000));
    // Only the visible part is stored; 8000 x 8000 pixels of four bytes would take 256 million
    // bytes.
    QCOMPARE(control.overlay().size(), job.after().ViewRect().size());
    QCOMPARE(control.overlayOrigin(), QPoint(0, 0));
    // Overlay coordinates stay those of the whole rectangle.
    control.paintOverlay([](QPainter& painter) { painter.fillRect(3000, 2000, 1, 1, Qt::blue); });
    // Painted at (3000, 2000) of the rectangle, which starts at (-3000, -2000), so it lands on the
    // canvas corner.
    QCOMPARE(control.overlay().pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(qAlpha(control.overlay().pixel(1, 1)), 0);
}

QTEST_MAIN(TestPictureControl)
#include "test_picture_control.moc"

// The document view and the canvas layout: initial update, tabs, re-layout, coordinates,
// zoom with a kept centre, thumb-only scroll synchronisation, panning, activation, and a
// second view of the same document.
#include "support/CanvasTestSupport.h"

#include "common/CaptionFont.h"
#include "common/CommandIds.h"

#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QWheelEvent>

using klvr::test::Job;
using klvr::test::gradient;

namespace {
// Reads the canvas's own scroll state rather than the widget's, so the tests can also ask the
// hidden Before canvas whether it followed the shown one.
int hpos(const CPictDialog& canvas)
{
    return canvas.scrollInfo(Qt::Horizontal).pos;
}
int vpos(const CPictDialog& canvas)
{
    return canvas.scrollInfo(Qt::Vertical).pos;
}
// The thickness of a scroll bar: what a shown bar takes from the canvas's client area.
int barExtent()
{
    // The extent depends on the style in use, so it is measured from a real bar. Sizes built from
    // it hold for whatever style the tests run under.
    const QScrollBar bar(Qt::Vertical);
    return bar.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &bar);
}
// The view size that gives the single-view canvas a client area of `client` when it shows
// the bars that `client` is given as needing.
QSize viewFor(QSize client, bool hBar, bool vBar)
{
    // Adds back the 8 and 30 pixels by which a canvas placed in single mode is smaller than its
    // view. A 900 x 400 client area without bars gives a 908 x 430 view; each bar adds its
    // thickness on the axis it takes room from.
    return client + QSize(8 + (vBar ? barExtent() : 0), 30 + (hBar ? barExtent() : 0));
}
// Sends the command through the view, as a menu would, and requires the view to report it as
// handled every time. That includes a zoom step at the end of the ladder, which changes no zoom
// but still has to return true.
void command(Job& job, int id, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QVERIFY(job.view->onCommand(id));
}
} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one of the same name ending
// in _data, which supplies its rows. Every test builds its own Job, so none depends on scroll,
// zoom or tab state left by another.
class TestCanvasView : public QObject {
    Q_OBJECT
private slots:
    void initialUpdateMakesTabsAndCanvases();
    void relayoutPlacesThePicture_data();
    void relayoutPlacesThePicture();
    void scrolledToTheEndShowsTheLastColumnAndRow();
    void coordinatesAtZoom25();
    void frameCoordinatesFollowScrolling();
    void zoomInKeepsTheVisibleCentre();
    void zoomAtTheLadderEndsKeepsPositions();
    void zoomOutNearTheEdgeScrollsToZero();
    void resizeNeverRemembersANegativePosition();
    void fittingPictureForgetsPositionOnlyInSingleMode();
    void onlyTheThumbScrolls();
    void wheelScrollsAndCtrlWheelZooms();
    void panningNeverClampsAnAxis();
    void tabsAndResizePlaceTheCanvases();
    void tabSwitchStepsOnlyShownCanvasesToRememberedZoom();
    void combinedTabShowsBothHalvesWhole_data();
    void combinedTabShowsBothHalvesWhole();
    void activationSetsSliderRangeAndPreview();
    void editsShowInEveryViewOfTheDocument();
};

void TestCanvasView::initialUpdateMakesTabsAndCanvases()
{
    Job job(gradient(200, 150));
    const QTabBar* tabs = job.view->tabBar();
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Before"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("After"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Combined"));
    QCOMPARE(tabs->currentIndex(), 1);
    // The tab index and the display mode share the same numbers. Other tests rely on this when
    // they pass a mode constant to setCurrentIndex or tabRect.
    QCOMPARE(job.view->displayMode(), int(CKelvaraView::ModeAfter));

    // 908 x 430 view: canvases at (1, 23), (w - 8) x (h - 30).
    QCOMPARE(job.after().geometry(), QRect(1, 23, 900, 400));
    QCOMPARE(job.before().geometry(), QRect(1, 23, 900, 400));
    QVERIFY(job.after().isVisible());
    QVERIFY(!job.before().isVisible());
    QVERIFY(job.before().isReadOnly());
    QVERIFY(!job.after().isReadOnly());

    // Before holds the untouched image in both of its slots, while After pairs the edited image
    // with the warp source and also carries the mesh.
    QCOMPARE(job.before().picture().shown(), job.doc->original());
    QCOMPARE(job.before().picture().second(), job.doc->original());
    QCOMPARE(job.after().picture().shown(), job.doc->edited());
    QCOMPARE(job.after().picture().second(), job.doc->warpSource());
    QCOMPARE(job.after().picture().mesh(), job.doc->mesh());
    QCOMPARE(job.before().picture().captionSelector(), 0);
    QCOMPARE(job.after().picture().captionSelector(), 1);
    QVERIFY(!job.after().picture().caption());
    QCOMPARE(job.after().picture().zoom(), 100);
    // Centred in the 900 x 400 canvas: (900 - 200) / 2 = 350 and (400 - 150) / 2 = 125.
    QCOMPARE(job.after().picture().geometry(), QRect(350, 125, 200, 150));
    // The argument selects which memory is read: false for the single tabs, true for the Combined
    // tab. Zoom and scroll position are both kept separately for the two.
    QCOMPARE(job.view->rememberedZoom(false), 100);
}

void TestCanvasView::relayoutPlacesThePicture_data()
{
    // The client size is what remains after the bars have taken their share. The test adds the
    // expected bars back to get the canvas size, so a row describes the settled layout and not the
    // starting one.
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<bool>("horizontalBar");
    QTest::addColumn<bool>("verticalBar");
    QTest::addColumn<bool>("horizontalEnabled");
    // Picture 200 x 150 at zoom 100; the canvas is the client area plus its shown bars.
    QTest::newRow("ten pixels to spare") << QSize(210, 160) << QPoint(5, 5) << false << false << false;
    // A picture that fits gets no bar, even exactly.
    QTest::newRow("one pixel to spare") << QSize(201, 160) << QPoint(0, 5) << false << false << false;
    // The spare room is halved with integer division, so both 201 and 200 pixels of width give
    // origin 0. Vertically (160 - 150) / 2 = 5.
    QTest::newRow("exactly as wide") << QSize(200, 160) << QPoint(0, 5) << false << false << false;
    // Once the width no longer fits, the picture starts at x = 1 instead of 0. The vertical axis
    // has no such offset, as the rows with a vertical bar show.
    QTest::newRow("one pixel narrower") << QSize(199, 160) << QPoint(1, 5) << true << false << true;
    QTest::newRow("exactly as tall") << QSize(210, 150) << QPoint(5, 0) << false << false << false;
    QTest::newRow("one pixel lower") << QSize(210, 149) << QPoint(5, 0) << false << true << false;
    QTest::newRow("two pixels lower") << QSize(210, 148) << QPoint(5, 0) << false << true << false;
    // Each bar takes room from the other axis, which can then need its own bar.
    QTest::newRow("horizontal bar needs a vertical") << QSize(150, 148) << QPoint(1, 0) << true << true << true;
    // The canvas is wider than 199 by one bar, enough for the 200 pixel picture until the vertical
    // bar appears. That bar leaves 199, one pixel short, so the horizontal bar must follow. A
    // layout that decides each axis once, on its own, fails here.
    QTest::newRow("vertical bar needs a horizontal") << QSize(199, 100) << QPoint(1, 0) << true << true << true;
}

void TestCanvasView::relayoutPlacesThePicture()
{
    QFETCH(QSize, client);
    QFETCH(QPoint, origin);
    QFETCH(bool, horizontalBar);
    QFETCH(bool, verticalBar);
    QFETCH(bool, horizontalEnabled);
    Job job(gradient(200, 150));
    CPictDialog& after = job.after();
    // Resizes the canvas directly, without going through the view, so that each row controls the
    // client area to the pixel. The view's margins play no part in this test.
    after.resize(client + QSize(verticalBar ? barExtent() : 0, horizontalBar ? barExtent() : 0));
    after.Relayout();
    QCOMPARE(after.clientRect(), QRect(QPoint(0, 0), client));
    QCOMPARE(after.picture().geometry(), QRect(origin, QSize(200, 150)));
    QCOMPARE(after.scrollInfo(Qt::Horizontal).visible, horizontalBar);
    QCOMPARE(after.scrollBar(Qt::Horizontal)->isVisible(), horizontalBar);
    QCOMPARE(after.scrollInfo(Qt::Vertical).visible, verticalBar);
    QCOMPARE(after.scrollBar(Qt::Vertical)->isVisible(), verticalBar);
    if (horizontalBar) {
        const CPictDialog::ScrollInfo info = after.scrollInfo(Qt::Horizontal);
        QCOMPARE(info.max, 201); // the picture starts one pixel in
        // The scrollable distance is max - page. With a client width of 199 that is 201 - 199 = 2
        // pixels: one for the hidden column and one for the offset at the left.
        QCOMPARE(info.page, client.width());
        QCOMPARE(info.pos, 0);
        // Enabled only when there is something to scroll.
        QCOMPARE(after.scrollBar(Qt::Horizontal)->isEnabled(), horizontalEnabled);
    }
    if (verticalBar) {
        const CPictDialog::ScrollInfo info = after.scrollInfo(Qt::Vertical);
        // No extra pixel here, because the picture starts at y = 0 vertically. A client height of
        // 149 leaves 150 - 149 = 1 pixel to scroll.
        QCOMPARE(info.max, 150);
        QCOMPARE(info.page, client.height());
        QCOMPARE(info.pos, 0);
    }
}

void TestCanvasView::scrolledToTheEndShowsTheLastColumnAndRow()
{
    const QImage picture = gradient(1000, 600);
    Job job(picture); // canvas 900 x 400: both bars
    CPictDialog& after = job.after();
    QScrollBar* hBar = after.scrollBar(Qt::Horizontal);
    QScrollBar* vBar = after.scrollBar(Qt::Vertical);
    QVERIFY(hBar->isVisible() && vBar->isVisible());
    // With 16 pixel bars, for example, the client area is 884 wide and the end position is 1001 -
    // 884 = 117. The picture then starts at 1 - 117 = -116 and its last column falls on 883, the
    // last client column. Leaving the one-pixel offset out of the range would keep that column out
    // of reach.
    hBar->setSliderPosition(hBar->maximum());
    vBar->setSliderPosition(vBar->maximum());
    // Before is hidden at this point, yet it has to take over the position as well.
    QCOMPARE(hpos(job.before()), hpos(after));

    const QRect client = after.clientRect();
    QCOMPARE(client.size(), after.size() - QSize(barExtent(), barExtent()));
    const QRect placed = after.picture().geometry();
    QCOMPARE(placed.right(), client.right());
    QCOMPARE(placed.bottom(), client.bottom());
    // The picture is larger than the client area on both axes, so at the end position it must
    // cover all of it, with no strip of background.
    QCOMPARE(after.VisiblePictureRect(), client);
    QVERIFY(!client.intersects(hBar->geometry()) && !client.intersects(vBar->geometry()));
    QCOMPARE(after.ToPicture(client.bottomRight()), QPoint(999, 599));
    // What is on screen there is the picture's last pixel, not a bar.
    const QImage shot = after.grab().toImage();
    QCOMPARE(shot.pixel(client.bottomRight()), picture.pixel(999, 599));
}

void TestCanvasView::coordinatesAtZoom25()
{
    Job job(gradient(200, 150));
    // Three steps down the ladder: 75, 50, 25.
    command(job, klvr::cmd::ZoomOut, 3);
    CPictDialog& after = job.after();
    QCOMPARE(after.picture().zoom(), 25);
    const QPoint origin = after.picture().pos();
    QCOMPARE(after.ToPicture(origin + QPoint(3, 0)), QPoint(12, 0));
    // At 25 % one screen pixel stands for four picture pixels. Points left of or above the picture
    // give negative coordinates; they are neither clamped to 0 nor rounded towards it.
    QCOMPARE(after.ToPicture(origin + QPoint(-1, 0)), QPoint(-4, 0));
    QCOMPARE(after.ToPicture(origin + QPoint(0, -1)), QPoint(0, -4));
    // Frame coordinates are screen pixels counted from the picture's corner, so zoom does not
    // scale them.
    QCOMPARE(after.ToFrame(origin + QPoint(3, 5)), QPoint(3, 5));
}

void TestCanvasView::frameCoordinatesFollowScrolling()
{
    // 820 fits the 900-wide client area, 615 does not fit 400.
    Job job(gradient(820, 615), viewFor({900, 400}, false, true));
    CPictDialog& after = job.after();
    QCOMPARE(after.picture().pos(), QPoint(40, 0));
    job.view->SyncScrollY(5, 100, true);
    QCOMPARE(after.picture().pos(), QPoint(40, -100));
    // Only the centring offset of 40 is taken off: (50 - 40, 10) = (10, 10). Frame coordinates
    // belong to the visible part and ignore the scroll position, whereas ToPicture adds the 100
    // scrolled rows and gives y = 110.
    QCOMPARE(after.ToFrame(QPoint(50, 10)), QPoint(10, 10));
    QCOMPARE(after.ToPicture(QPoint(50, 10)), QPoint(10, 110));
    QCOMPARE(after.ViewRect().topLeft(), QPoint(0, 100));
}

void TestCanvasView::zoomInKeepsTheVisibleCentre()
{
    // The view is sized with room for both bars, which makes the client area exactly 600 x 400
    // whatever the bar thickness. The expected positions below depend on those round numbers.
    Job job(gradient(820, 615), viewFor({600, 400}, true, true));
    CPictDialog& after = job.after();
    QCOMPARE(after.clientRect().size(), QSize(600, 400));
    job.view->SyncScrollX(5, 100, true);
    QCOMPARE(hpos(after), 100);
    command(job, klvr::cmd::ZoomIn);
    QCOMPARE(after.picture().zoom(), 125);
    // The hidden canvas zooms along in single mode, although only After is on screen.
    QCOMPARE(job.before().picture().zoom(), 125);
    // 600 * 0.25 * 0.5 + 100 * 1.25 = 200; vertically 400 * 0.25 * 0.5 + 0 = 50.
    QCOMPARE(hpos(after), 200);
    QCOMPARE(vpos(after), 50);
    // The horizontal origin is 1 - 200 because of the one-pixel offset of a picture that is too
    // wide; vertically it is simply -50.
    QCOMPARE(after.picture().pos(), QPoint(1 - 200, -50));
    QCOMPARE(job.view->rememberedScroll(false), QPoint(200, 50));
    QCOMPARE(job.view->rememberedZoom(false), 125);
    QVERIFY(after.isVisible());
    QVERIFY(!job.before().isVisible());
}

void TestCanvasView::zoomAtTheLadderEndsKeepsPositions()
{
    Job job(gradient(820, 615));
    CPictDialog& after = job.after();
    command(job, klvr::cmd::ZoomIn, 4);
    QCOMPARE(after.picture().zoom(), 400);
    job.view->SyncScrollX(5, 300, true);
    job.view->SyncScrollY(5, 200, true);
    // A step that cannot change the zoom must not run the centre formula either, or the positions
    // would drift away from 300 and 200.
    command(job, klvr::cmd::ZoomIn);
    QCOMPARE(after.picture().zoom(), 400);
    QCOMPARE(QPoint(hpos(after), vpos(after)), QPoint(300, 200));

    // From 400 to 100 takes at most four steps and from 100 to 25 three more, so at least one of
    // the eight is sent when the zoom is already at the lower end.
    command(job, klvr::cmd::ZoomOut, 8);
    QCOMPARE(after.picture().zoom(), 25);
    QCOMPARE(job.before().picture().zoom(), 25);
    const int renders = after.picture().renderCount();
    // Called on the picture itself, past the view's command handling, to look at the render count
    // alone.
    after.picture().ZoomOut();
    QCOMPARE(after.picture().zoom(), 25);
    QVERIFY(after.picture().renderCount() > renders); // a step always repaints
}

void TestCanvasView::zoomOutNearTheEdgeScrollsToZero()
{
    Job job(gradient(820, 615));
    // A resize places the single canvas at (w - 4) x (h - 26), here 600 x 400. This differs from
    // the (w - 8) x (h - 30) used at the first layout and on a tab change, so sizes in these tests
    // depend on which of the two came last.
    job.view->resize(604, 426);
    command(job, klvr::cmd::ZoomIn); // 125: 1025 x 768 in 600 x 400
    job.view->SyncScrollX(5, 10, true);
    job.view->SyncScrollY(5, 10, true);
    // The centre formula gives about -60 + 8 = -52 across and -40 + 8 = -32 down. Both must end at
    // 0, since a negative position would pull the picture away from the canvas edge.
    command(job, klvr::cmd::ZoomOut); // 600 * -0.2 * 0.5 + 10 * 0.8 < 0
    QCOMPARE(job.after().picture().zoom(), 100);
    QCOMPARE(hpos(job.after()), 0);
    QCOMPARE(vpos(job.after()), 0);
}

void TestCanvasView::resizeNeverRemembersANegativePosition()
{
    Job job(gradient(200, 150));
    job.view->resize(203, 430); // After canvas 199 wide: a bar with two pixels to scroll
    CPictDialog& after = job.after();
    QCOMPARE(after.width(), 199);
    QVERIFY(after.scrollInfo(Qt::Horizontal).visible);
    QCOMPARE(job.view->rememberedScroll(false).x(), 0);
    // The zoom step starts from the remembered position, so a wrong one shows up in the result. A
    // remembered -1 would give 24.875 - 1.25, which is 23 and not 24.
    command(job, klvr::cmd::ZoomIn); // 250 wide: 199 * 0.25 * 0.5 + 0 = 24
    QCOMPARE(hpos(after), 24);
}

void TestCanvasView::fittingPictureForgetsPositionOnlyInSingleMode()
{
    Job job(gradient(820, 615));
    job.view->resize(604, 426);
    job.view->SyncScrollX(5, 100, true);
    command(job, klvr::cmd::ZoomOut, 2); // 50 %: 410 wide fits 600
    // In single mode the remembered position is dropped as soon as the picture fits, so a later
    // zoom in starts from 0 and not from the old 100.
    QCOMPARE(job.view->rememberedScroll(false).x(), 0);

    job.view->tabBar()->setCurrentIndex(CKelvaraView::ModeCombined);
    QCOMPARE(job.view->displayMode(), int(CKelvaraView::ModeCombined));
    QCOMPARE(job.after().picture().zoom(), 100); // stepped to the combined zoom
    command(job, klvr::cmd::ZoomOut, 2); // 50 %: 410 wide in a 296-wide canvas
    job.view->SyncScrollX(5, 60, true);
    QCOMPARE(job.view->rememberedScroll(true).x(), 60);
    command(job, klvr::cmd::ZoomOut); // 25 %: fits
    QCOMPARE(job.after().picture().zoom(), 25);
    // At 25 % the picture is 205 wide and has nothing to scroll, but the Combined memory keeps its
    // 60. This is the difference from the single-mode check above.
    QCOMPARE(job.view->rememberedScroll(true).x(), 60);
}

void TestCanvasView::onlyTheThumbScrolls()
{
    Job job(gradient(820, 615));
    // The position 50 is passed with every code, so a code that wrongly scrolls shows up at once.
    // Codes 4 and 5 are left out because they are the two that do move the pictures.
    for (int code : {0, 1, 2, 3, 6, 7, 8}) {
        job.view->SyncScrollY(code, 50, true);
        QCOMPARE(vpos(job.after()), 0);
        QCOMPARE(vpos(job.before()), 0);
    }
    for (int code : {4, 5}) {
        // The target differs per code (54, then 55), so the second code cannot pass on the
        // position left by the first.
        job.view->SyncScrollY(code, 50 + code, true);
        QCOMPARE(vpos(job.after()), 50 + code);
        QCOMPARE(vpos(job.before()), 50 + code);
    }
    // The real bar: dragging the thumb moves both pictures, arrows and pages nothing.
    QScrollBar* bar = job.after().scrollBar(Qt::Vertical);
    // With tracking on, setSliderPosition raises the slider's move action, as dragging the thumb
    // does. The steps and pages below arrive as other actions.
    bar->setSliderPosition(80);
    QCOMPARE(vpos(job.after()), 80);
    QCOMPARE(vpos(job.before()), 80);
    QCOMPARE(job.view->rememberedScroll(false).y(), 80);
    for (auto action : {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderPageStepAdd,
                        QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderToMaximum}) {
        bar->triggerAction(action);
        // QAbstractSlider moves its own slider for these actions, so the bar is checked as well as
        // the canvas. Otherwise the thumb could stand at a place the picture is not at.
        QCOMPARE(bar->value(), 80);
        QCOMPARE(vpos(job.after()), 80);
    }
}

void TestCanvasView::wheelScrollsAndCtrlWheelZooms()
{
    Job job(gradient(820, 615));
    CPictDialog& after = job.after();
    const QPointF at(100, 100);
    QWheelEvent down(at, after.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&after, &down);
    // The distance per notch is left open; what counts is that the canvas, its partner and the
    // remembered position agree on it.
    QVERIFY(vpos(after) > 0);
    QCOMPARE(vpos(job.before()), vpos(after));
    QCOMPARE(job.view->rememberedScroll(false).y(), vpos(after));

    QWheelEvent zoom(at, after.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&after, &zoom);
    QCOMPARE(after.picture().zoom(), 125);
    QCOMPARE(job.before().picture().zoom(), 125);
}

void TestCanvasView::panningNeverClampsAnAxis()
{
    Job job(gradient(820, 615), viewFor({900, 400}, true, true));
    command(job, klvr::cmd::ZoomIn); // 1025 x 768 in 900 x 400: usable 126 and 368
    // Zooming in has moved both positions to keep the centre, so they are set back to 0 to make
    // the sums below start from a known place.
    job.view->SyncScrollX(5, 0, true);
    job.view->SyncScrollY(5, 0, true);
    // The movement is the first point minus the second: dragging from 50 to 40 scrolls by +10.
    // Each axis is accepted or refused as a whole, within 0 to 126 across and 0 to 368 down.
    job.view->PanBoth({50, 50}, {40, 40});
    QCOMPARE(QPoint(hpos(job.after()), vpos(job.after())), QPoint(10, 10));
    QCOMPARE(QPoint(hpos(job.before()), vpos(job.before())), QPoint(10, 10));
    // x would become -10: that axis stays, the other still moves.
    job.view->PanBoth({50, 50}, {70, 45});
    QCOMPARE(QPoint(hpos(job.after()), vpos(job.after())), QPoint(10, 15));
    // x would pass the right end (130 > 126): no move to the edge either.
    job.view->PanBoth({0, 0}, {-120, -5});
    // Across, 10 + 120 = 130 is refused and the position stays at 10; down, 15 + 5 = 20 is
    // accepted.
    QCOMPARE(QPoint(hpos(job.after()), vpos(job.after())), QPoint(10, 20));
    QCOMPARE(job.view->rememberedScroll(false), QPoint(10, 20));

    // A picture that fits never pans along that axis.
    command(job, klvr::cmd::ZoomOut, 2); // 75 %: 615 x 461, fits horizontally
    // Read back rather than written as a number, because the two zoom steps have recalculated the
    // position since the last pan.
    const int y = vpos(job.after());
    job.view->PanBoth({50, 50}, {40, 45});
    QCOMPARE(hpos(job.after()), 0);
    QCOMPARE(vpos(job.after()), y + 5);
}

void TestCanvasView::tabsAndResizePlaceTheCanvases()
{
    Job job(gradient(200, 150));
    QTabBar* tabs = job.view->tabBar();
    tabs->setCurrentIndex(CKelvaraView::ModeBefore);
    QCOMPARE(job.view->displayMode(), int(CKelvaraView::ModeBefore));
    QVERIFY(job.before().isVisible());
    QVERIFY(!job.after().isVisible());
    QCOMPARE(job.before().geometry(), QRect(1, 23, 900, 400));

    // Combined: by the tab as by a resize, each half width / 2 - 4 wide, After at width / 2.
    tabs->setCurrentIndex(CKelvaraView::ModeCombined); // half = 454
    // Half of 908 is 454, so each canvas is 454 - 4 = 450 wide and 430 - 26 = 404 high. Combined
    // uses these margins for both a tab change and a resize.
    QCOMPARE(job.before().geometry(), QRect(1, 23, 450, 404));
    QCOMPARE(job.after().geometry(), QRect(454, 23, 450, 404));
    QVERIFY(job.before().isVisible() && job.after().isVisible());
    QVERIFY(job.before().picture().caption() && job.after().picture().caption());

    job.view->resize(1000, 500); // resize margins: half - 4, After at half
    QCOMPARE(job.before().geometry(), QRect(1, 23, 496, 474));
    QCOMPARE(job.after().geometry(), QRect(500, 23, 496, 474));

    tabs->setCurrentIndex(CKelvaraView::ModeAfter);
    // Changing the tab places the canvas with the larger single-mode margins: 1000 - 8 by 500 -
    // 30. The resize that follows uses 800 - 4 by 400 - 26.
    QCOMPARE(job.after().geometry(), QRect(1, 23, 992, 470));
    QVERIFY(!job.after().picture().caption());
    job.view->resize(800, 400);
    QCOMPARE(job.after().geometry(), QRect(1, 23, 796, 374));
    QCOMPARE(job.before().geometry(), QRect(1, 23, 496, 474)); // hidden: not moved
}

void TestCanvasView::combinedTabShowsBothHalvesWhole_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<bool>("bars");
    // Each half of the Combined tab is (width / 2 - 4) x (height - 26) after a resize.
    QTest::newRow("room to spare") << QSize(300, 200) << QSize(900, 400) << false;
    // 608 / 2 - 4 = 300 and 226 - 26 = 200, exactly the picture's size, so this is the smallest
    // view that needs no bars.
    QTest::newRow("exactly wide and tall enough") << QSize(300, 200) << QSize(608, 226) << false;
    QTest::newRow("a working-size photo on a large window") << QSize(820, 615) << QSize(1700, 700) << false;
    // 606 / 2 - 4 = 299. The width is halved, so the view has to lose two pixels for each canvas
    // to lose one.
    QTest::newRow("one pixel too narrow") << QSize(300, 200) << QSize(606, 226) << true;
    QTest::newRow("one pixel too low") << QSize(300, 200) << QSize(608, 225) << true;
    // A 512 pixel photo at 100 % in a maximised job window of the default frame.
    QTest::newRow("512 pixels in the default window") << QSize(512, 384) << QSize(1032, 620) << false;
}

void TestCanvasView::combinedTabShowsBothHalvesWhole()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, view);
    QFETCH(bool, bars);
    // On an all-white picture the caption is the only thing that can be dark, which lets the scan
    // below find it by brightness.
    QImage white(picture, QImage::Format_RGB32);
    white.fill(Qt::white);
    Job job(white, view);
    job.frame.setWatermarks(QStringLiteral("BEFORE"), QStringLiteral("AFTER"), QString());
    // The user clicks the Combined tab.
    QTabBar* tabs = job.view->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(CKelvaraView::ModeCombined).center());
    QCOMPARE(job.view->displayMode(), int(CKelvaraView::ModeCombined));
    // The first layout is already the settled one: as it is, and after a resize to and fro.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            const QRect before = job.before().geometry();
            const QRect after = job.after().geometry();
            // A widget gets no resize event when its size stays the same, so the view goes one
            // pixel up and back to force a new layout at the same size.
            job.view->resize(view + QSize(1, 1));
            job.view->resize(view);
            QCOMPARE(job.before().geometry(), before);
            QCOMPARE(job.after().geometry(), after);
        }
        for (CPictDialog* canvas : {&job.before(), &job.after()}) {
            QCOMPARE(canvas->picture().zoom(), 100);
            const bool shown = canvas->scrollBar(Qt::Horizontal)->isVisible() || canvas->scrollBar(Qt::Vertical)->isVisible();
            QCOMPARE(shown, bars);
            if (bars)
                continue;
            // The whole picture inside the canvas.
            QVERIFY(canvas->rect().contains(canvas->picture().geometry()));
            QCOMPARE(canvas->picture().geometry().size(), picture);
            // Every caption whole: its ink inside the picture, not touching its edge, and as wide
            // as the text.
            const QImage shownPicture = canvas->picture().grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Starts empty and grows by every dark pixel to the bounding box of the caption. If
            // nothing is drawn it stays empty, which is checked before its edges are used.
            QRect ink;
            for (int y = 0; y < shownPicture.height(); ++y)
                for (int x = 0; x < shownPicture.width(); ++x)
                    if (qGray(shownPicture.pixel(x, y)) < 100)
                        ink |= QRect(x, y, 1, 1);
            const QString text = canvas == &job.after() ? QStringLiteral("AFTER") : QStringLiteral("BEFORE");
            QVERIFY2(!ink.isEmpty(), qPrintable(text));
            QVERIFY2(ink.left() >= 1 && ink.right() <= shownPicture.width() - 2 && ink.top() >= 1,
                     qPrintable(QStringLiteral("%1 ink %2..%3 in %4").arg(text).arg(ink.left()).arg(ink.right()).arg(shownPicture.width())));
            QFont font = klvr::BoldTahoma();
            font.setPixelSize(14);
            // Catches a caption that is cut off but still clear of the edges. The two pixels allow
            // for soft glyph edges that are too light to count as ink.
            QVERIFY(ink.width() >= QFontMetrics(font).tightBoundingRect(text).width() - 2);
        }
    }
}

void TestCanvasView::tabSwitchStepsOnlyShownCanvasesToRememberedZoom()
{
    Job job(gradient(200, 150));
    job.view->tabBar()->setCurrentIndex(CKelvaraView::ModeCombined);
    command(job, klvr::cmd::ZoomIn, 2);
    QCOMPARE(job.view->rememberedZoom(true), 150);
    // The steps taken on the Combined tab leave the single-mode zoom alone, and going back to
    // After restores that 100.
    QCOMPARE(job.view->rememberedZoom(false), 100);
    job.view->tabBar()->setCurrentIndex(CKelvaraView::ModeAfter);
    QCOMPARE(job.after().picture().zoom(), 100);
    QCOMPARE(job.before().picture().zoom(), 150); // hidden: keeps its zoom
    job.view->tabBar()->setCurrentIndex(CKelvaraView::ModeCombined);
    QCOMPARE(job.after().picture().zoom(), 150);
    // Before never left 150 while hidden, and After is stepped back up to it, so both halves match
    // again.
    QCOMPARE(job.before().picture().zoom(), 150);
}

void TestCanvasView::activationSetsSliderRangeAndPreview()
{
    Job job(gradient(820, 100));
    // Starts from a wrong range, so the 820 below can only come from the activation.
    job.frame.SetBrushSizeMax(10);
    job.view->activate(true);
    QCOMPARE(job.frame.brushSizeMax(), 820);
    QVERIFY(!job.frame.lastPreviewBlank);
    job.view->activate(false);
    QVERIFY(job.frame.lastPreviewBlank);
    // Deactivating blanks the preview but leaves the slider range as it was.
    QCOMPARE(job.frame.brushSizeMax(), 820);
}

void TestCanvasView::editsShowInEveryViewOfTheDocument()
{
    Job job(gradient(200, 150));
    // Declared after the job, so it is destroyed first, while the document, frame and prompt it
    // was given still exist.
    CKelvaraView second(*job.doc, job.frame, job.prompt);
    second.resize(908, 430);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    const QRgb red = qRgb(255, 0, 0);
    // Stands in for the real brush: a filled square of the brush size starting at the first point,
    // with the second point ignored. It checks no bounds, so strokes must stay clear of the
    // picture's edges.
    job.doc->pictureOps().paintStroke = [](QImage& picture, QPoint a, QPoint, int size, QRgb color) {
        for (int y = a.y(); y < a.y() + size; ++y)
            for (int x = a.x(); x < a.x() + size; ++x)
                picture.setPixel(x, y, color);
    };
    job.frame.selectTool(klvr::tool::Brush);
    job.frame.setBrushSize(4);
    job.frame.setColor(red);
    const QPoint p = Job::at(job.after(), {20, 30});
    QTest::mousePress(&job.after(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(&job.after(), Qt::LeftButton, {}, p);
    const CPicControl& other = second.afterCanvas()->picture();
    // The checked pixel lies one off the clicked point on both axes, so it turns red only if the
    // brush size is passed on as well as the position.
    QCOMPARE(other.backBuffer().pixel(21, 31), red);
    QCOMPARE(job.after().picture().backBuffer().pixel(21, 31), red);

    job.doc->OnUndoRedo(); // every view, the sender's too, shows the swapped state
    QCOMPARE(other.backBuffer().pixel(21, 31), gradient(200, 150).pixel(21, 31));
    QCOMPARE(job.after().picture().backBuffer().pixel(21, 31), gradient(200, 150).pixel(21, 31));
}

// Supplies main() with a QApplication and runs the slots. The moc include after it is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestCanvasView)
#include "test_canvas_view.moc"

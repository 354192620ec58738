// The tool state machine of the editing canvas, driven by real mouse and key events: which
// operation each tool calls, when, with which picture coordinates; snapshots, the modified
// flag, Escape, the read-only Before canvas, undo and reset around strokes.
#include "support/CanvasTestSupport.h"

#include "common/CommandIds.h"
#include "canvas/TextToolDialog.h"
#include "warp/WarpImage.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabBar>

#include <chrono>
#include <map>
#include <cmath>
#include <thread>

using klvr::test::Job;
using klvr::test::gradient;
namespace tool = klvr::tool;
using Shape = klvr::draw::Shape;

namespace {

struct Call {
    QString op;
    const void* target = nullptr;
    QPoint a;
    QPoint b;
    int size = 0;
    int kind = -1; // warp kind or shape
    QRgb color = 0;
    QString text;
};

// Stands in for the document's warp library and drawing operations and writes down every
// call: which picture each step went into, where, with which brush.
struct Recorder {
    std::vector<Call> calls;

    void install(CKelvaraDoc& doc)
    {
        klvr::PictureOps& ops = doc.pictureOps();
        ops.warp = [this](const WarpBitmap& shown, const WarpBitmap&, _VERTEX*, _VERTEX*, const float*,
                          WarpRect from, WarpRect to, DistortType kind, float) {
            QCOMPARE(from.width, from.height);
            calls.push_back({"warp", shown.bits, {from.x, from.y}, {to.x, to.y}, from.width, kind, 0, {}});
        };
        ops.paintStroke = [this](QImage& picture, QPoint a, QPoint b, int size, QRgb color) {
            calls.push_back({"paint", picture.constBits(), a, b, size, -1, color, {}});
        };
        ops.shapeCommit = [this](QImage& picture, Shape shape, QPoint p, QPoint q, int size, QRgb color) {
            calls.push_back({"shape", picture.constBits(), p, q, size, int(shape), color, {}});
        };
        ops.eraseStroke = [this](QImage& target, const QImage&, QPoint a, QPoint b, int size) {
            calls.push_back({"erase", target.constBits(), a, b, size, -1, 0, {}});
        };
        ops.drawText = [this](QImage& picture, QPoint at, const QString& text, const QFont&) {
            calls.push_back({"text", picture.constBits(), at, at, 0, -1, 0, text});
        };
    }
    int count(const QString& op) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.op == op; }));
    }
};

// A stand-in warp that really moves content: the brush square of the source around `from`
// is copied to the square around `to` in the shown picture.
void carryWarp(const WarpBitmap& shown, const WarpBitmap& source, _VERTEX*, _VERTEX*, const float*,
               WarpRect from, WarpRect to, DistortType, float)
{
    const int half = to.width / 2;
    for (int dy = -half; dy < half; ++dy)
        for (int dx = -half; dx < half; ++dx) {
            const int sx = from.x + dx, sy = from.y + dy, tx = to.x + dx, ty = to.y + dy;
            if (sx < 0 || sy < 0 || tx < 0 || ty < 0 || sx >= source.width || tx >= shown.width
                || sy >= source.height || ty >= shown.height)
                continue;
            std::memcpy(shown.bits + ty * shown.stride + tx * 4, source.bits + sy * source.stride + sx * 4, 4);
        }
}

// Warps of the document carry content as carryWarp does. It leaves the mesh as it is, so the
// end of a stroke has nothing to redraw from and does not redraw.
void useCarryWarp(CKelvaraDoc& doc)
{
    doc.pictureOps().warp = carryWarp;
    doc.pictureOps().renderSharp = nullptr;
}

// A 200 x 150 job with `toolId` chosen, whose After canvas records instead of painting.
struct Recorded {
    explicit Recorded(int toolId)
    {
        rec.install(*job.doc);
        job.frame.selectTool(toolId);
    }
    Job job{gradient(200, 150)};
    Recorder rec;
    CPictDialog& c = job.after();
};

// The start and end point of a recorded call.
std::pair<QPoint, QPoint> segment(const Call& call)
{
    return {call.a, call.b};
}

void press(CPictDialog& canvas, QPoint p)
{
    QTest::mousePress(&canvas, Qt::LeftButton, {}, p);
}
void move(CPictDialog& canvas, QPoint p)
{
    QTest::mouseMove(&canvas, p);
}
void release(CPictDialog& canvas, QPoint p)
{
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, p);
}
void stroke(CPictDialog& canvas, QPoint from, QPoint to)
{
    press(canvas, from);
    move(canvas, to);
    release(canvas, to);
}

// The canvas shows the cursor of `expected` (same picture, same hot spot).
bool sameCursor(const QCursor& shown, klvr::ToolCursor expected)
{
    const QCursor wanted = klvr::toolCursor(expected);
    return shown.hotSpot() == wanted.hotSpot() && shown.pixmap().toImage() == wanted.pixmap().toImage();
}

// Every pixel alpha of the overlay is zero.
bool overlayClear(const CPicControl& control)
{
    const QImage& overlay = control.overlay();
    for (int y = 0; y < overlay.height(); ++y)
        for (int x = 0; x < overlay.width(); ++x)
            if (qAlpha(overlay.pixel(x, y)) != 0)
                return false;
    return true;
}

// Dark discs of radius 6 on a light picture, one at each centre.
QImage dots(std::initializer_list<QPoint> centres)
{
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(qRgb(230, 220, 210));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            for (const QPoint& c : centres)
                if (std::hypot(x + 0.5 - c.x(), y + 0.5 - c.y()) < 6)
                    picture.setPixel(x, y, qRgb(20, 30, 40));
    return picture;
}

// The dark pixels within 20 pixels of `around`: how many, and their centre.
struct Dark {
    int count = 0;
    QPointF centre;
};
Dark darkNear(const QImage& picture, QPoint around)
{
    Dark dark;
    for (int y = around.y() - 20; y <= around.y() + 20; ++y)
        for (int x = around.x() - 20; x <= around.x() + 20; ++x)
            if (picture.rect().contains(x, y) && qGray(picture.pixel(x, y)) < 120) {
                ++dark.count;
                dark.centre += QPointF(x + 0.5, y + 0.5);
            }
    if (dark.count)
        dark.centre /= dark.count;
    return dark;
}

// The protection of pixel p, 0 (editable) .. 255 (fully protected).
int protectionAt(const CKelvaraDoc& doc, QPoint p)
{
    std::uint8_t value = 0;
    WarpProtectionMask(doc.mesh()->offsets(), doc.edited()->width(), doc.edited()->height(), p.x(), p.y(), 1, 1,
                       &value, 1);
    return value;
}

} // namespace

class TestCanvasTools : public QObject {
    Q_OBJECT
private slots:
    void dragCarriesThePictureWithThePointer();
    void dragAtZoom200HalvesTheDistance();
    void dragCarriesContentTowardThePointer();
    void strokeIsHeldInsideTheVisiblePicture();
    void releaseIsHeldInsideTheVisiblePicture_data();
    void releaseIsHeldInsideTheVisiblePicture();
    void growHeldStillGrowsThePictureAtThePointer();
    void timedToolsActWhereThePointerIs_data();
    void timedToolsActWhereThePointerIs();
    void escapeAbortsGrow();
    void escapeAbortsALineDrag();
    void protectCoversTheWholePath_data();
    void protectCoversTheWholePath();
    void brushPaintsAlongTheStroke();
    void shapesPreviewOnTheOverlayAndCommitOnRelease_data();
    void shapesPreviewOnTheOverlayAndCommitOnRelease();
    void eraserRestoresWarpSourceFirstThenShownPicture();
    void drawingToolsPaintThePicture();
    void pickReadsThePixelUnderThePointer();
    void textToolRunsTheDialog();
    void snapshotAndModifiedMomentsPerTool_data();
    void snapshotAndModifiedMomentsPerTool();
    void beforeCanvasAcceptsOnlyHand();
    void beforeCanvasDropsTheHandCursorForOtherTools();
    void hoverShowsBrushOutlineAndCursor();
    void outlineGoesWhenThePointerLeaves();
    void protectionIsTintedWhileAWarpToolIsCurrent();
    void tintShowsTheProtectionAfterEveryEdit_data();
    void tintShowsTheProtectionAfterEveryEdit();
    void undoTwiceReturnsTheStroke();
    void resetThenUndoBringsBackTheStateBeforeTheStroke();
    void closingDuringATimedStrokeIsSafe();
};

// What lay under the pointer where the drag started lies under it where the drag ended; a
// drag of two moves goes as far as the pointer went (each move from the previous one's point,
// never again from the start), and a click without a move changes nothing.
void TestCanvasTools::dragCarriesThePictureWithThePointer()
{
    const QPoint start(50, 60), end(64, 66);
    Job job(dots({start}));
    CPictDialog& c = job.after();
    job.frame.selectTool(tool::Drag);
    job.frame.setBrushSize(40);
    press(c, Job::at(c, start));
    QVERIFY(c.isStroking());
    move(c, Job::at(c, {58, 62}));
    move(c, Job::at(c, end));
    release(c, Job::at(c, end));
    QVERIFY(!c.isStroking());
    const Dark dark = darkNear(*job.doc->edited(), end);
    const QPointF moved = dark.centre - QPointF(start) , wanted = QPointF(end - start);
    const double along = QPointF::dotProduct(moved, wanted) / std::hypot(wanted.x(), wanted.y());
    const double length = std::hypot(wanted.x(), wanted.y());
    QVERIFY2(along > 0.4 * length && std::hypot(moved.x(), moved.y()) < length + 1.5,
             qPrintable(QString("moved %1, %2").arg(moved.x()).arg(moved.y())));

    const QImage dragged = job.doc->edited()->copy();
    press(c, Job::at(c, {120, 60}));
    release(c, Job::at(c, {120, 60}));
    QVERIFY(*job.doc->edited() == dragged);
}

// Grow held still makes what is under the pointer larger, around the pointer, for as long as
// the button is held, and stops with the button.
void TestCanvasTools::growHeldStillGrowsThePictureAtThePointer()
{
    const QPoint at(60, 70);
    Job job(dots({at}));
    CPictDialog& c = job.after();
    job.frame.selectTool(tool::Grow);
    job.frame.setBrushSize(50);
    const int before = darkNear(*job.doc->edited(), at).count;
    press(c, Job::at(c, at));
    QTRY_VERIFY(darkNear(*job.doc->edited(), at).count > before * 3 / 2);
    release(c, Job::at(c, at));
    // A tick already on its way when the button went up still lands (drawn sharp like the
    // rest); nothing may follow it.
    QTest::qWait(100);
    const QImage released = job.doc->edited()->copy();
    const Dark grown = darkNear(released, at);
    QVERIFY2(std::hypot(grown.centre.x() - at.x(), grown.centre.y() - at.y()) < 0.5,
             qPrintable(QString("%1, %2").arg(grown.centre.x()).arg(grown.centre.y())));
    QTest::qWait(200); // time for several ticks, had the timer kept running
    QVERIFY(*job.doc->edited() == released);
}

void TestCanvasTools::timedToolsActWhereThePointerIs_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("grow") << tool::Grow;
    QTest::newRow("shrink") << tool::Shrink;
    QTest::newRow("reconstruct") << tool::Reconstruct;
}

// Pressed on one dot and moved to another, a timed tool goes on acting where the pointer is
// now: Grow and Shrink change the second dot's size around its centre, and Reconstruct brings
// a grown dot back.
void TestCanvasTools::timedToolsActWhereThePointerIs()
{
    QFETCH(int, id);
    const QPoint a(50, 70), b(140, 70);
    Job job(dots({a, b}));
    CPictDialog& c = job.after();
    job.frame.setBrushSize(40);
    const int original = darkNear(*job.doc->edited(), b).count;
    int start = original;
    if (id == tool::Reconstruct) {
        job.frame.selectTool(tool::Grow);
        press(c, Job::at(c, b));
        QTRY_VERIFY(darkNear(*job.doc->edited(), b).count > original * 3 / 2);
        release(c, Job::at(c, b));
        start = darkNear(*job.doc->edited(), b).count;
    }
    job.frame.selectTool(id);
    press(c, Job::at(c, a));
    move(c, Job::at(c, (a + b) / 2));
    move(c, Job::at(c, b));
    if (id == tool::Grow)
        QTRY_VERIFY(darkNear(*job.doc->edited(), b).count > start * 3 / 2);
    else if (id == tool::Shrink)
        QTRY_VERIFY(darkNear(*job.doc->edited(), b).count < start * 2 / 3);
    else
        QTRY_VERIFY(std::abs(darkNear(*job.doc->edited(), b).count - original) <= original / 10);
    release(c, Job::at(c, b));
    const Dark there = darkNear(*job.doc->edited(), b);
    QVERIFY2(std::hypot(there.centre.x() - b.x(), there.centre.y() - b.y()) < 1.0,
             qPrintable(QString("%1, %2").arg(there.centre.x()).arg(there.centre.y())));
}

void TestCanvasTools::dragAtZoom200HalvesTheDistance()
{
    Job job(gradient(200, 150));
    QVERIFY(job.view->onCommand(klvr::cmd::ZoomIn));
    QVERIFY(job.view->onCommand(klvr::cmd::ZoomIn));
    QVERIFY(job.view->onCommand(klvr::cmd::ZoomIn));
    CPictDialog& c = job.after();
    QCOMPARE(c.picture().zoom(), 200);
    Recorder rec;
    rec.install(*job.doc);
    job.frame.setBrushSize(7); // read at every step
    const QPoint a = Job::at(c, {30, 30});
    press(c, a);
    move(c, a + QPoint(10, 0));
    job.frame.setBrushSize(9);
    move(c, a + QPoint(20, 0));
    release(c, a + QPoint(20, 0));
    QCOMPARE(rec.calls.size(), std::size_t(2));
    QCOMPARE(rec.calls[0].a, QPoint(30, 30));
    QCOMPARE(rec.calls[0].b, QPoint(35, 30));
    QCOMPARE(rec.calls[0].size, 7);
    QCOMPARE(rec.calls[1].b, QPoint(40, 30));
    QCOMPARE(rec.calls[1].size, 9);
}

void TestCanvasTools::dragCarriesContentTowardThePointer()
{
    const QImage original = gradient(200, 150);
    Job job(original);
    CPictDialog& c = job.after();
    useCarryWarp(*job.doc);
    job.frame.setBrushSize(10);
    stroke(c, Job::at(c, {50, 40}), Job::at(c, {80, 40}));
    // What was under the pointer at the start now lies where the pointer ended.
    QCOMPARE(job.doc->edited()->pixel(80, 40), original.pixel(50, 40));
    QCOMPARE(job.doc->edited()->pixel(20, 100), original.pixel(20, 100));
    // And the canvas shows it (frame = picture pixels at zoom 100, not scrolled).
    QCOMPARE(c.picture().backBuffer().pixel(80, 40), original.pixel(50, 40));
    QVERIFY(job.doc->IsModified());
}

void TestCanvasTools::strokeIsHeldInsideTheVisiblePicture()
{
    Recorded r(tool::Drag);
    auto& [job, rec, c] = r;
    const QPoint a = Job::at(c, {50, 40});
    press(c, a);
    move(c, QPoint(c.width() - 5, a.y() + 500)); // far right of and below the picture
    release(c, QPoint(c.width() - 5, a.y() + 500));
    QCOMPARE(rec.calls.size(), std::size_t(1));
    QCOMPARE(rec.calls[0].b, QPoint(199, 149));
}

void TestCanvasTools::releaseIsHeldInsideTheVisiblePicture_data()
{
    QTest::addColumn<int>("toolId");
    QTest::addColumn<QString>("op");
    QTest::newRow("line") << tool::Line << "shape";
    QTest::newRow("brush") << tool::Brush << "paint";
    QTest::newRow("eraser") << tool::Eraser << "erase";
    QTest::newRow("protect") << tool::Protect << "warp";
}

void TestCanvasTools::releaseIsHeldInsideTheVisiblePicture()
{
    QFETCH(int, toolId);
    QFETCH(QString, op);
    Recorded r(toolId);
    auto& [job, rec, c] = r;
    const QPoint a = Job::at(c, {50, 40});
    press(c, a);
    // The button comes up far right of and below the picture, with no move before it.
    release(c, QPoint(c.width() - 5, a.y() + 500));
    QVERIFY(!rec.calls.empty());
    const Call& last = rec.calls.back();
    QCOMPARE(last.op, op);
    QCOMPARE(last.b, QPoint(199, 149));
}

void TestCanvasTools::escapeAbortsGrow()
{
    Recorded r(tool::Grow);
    auto& [job, rec, c] = r;
    const QPoint a = Job::at(c, {60, 70});
    press(c, a);
    QTRY_VERIFY(rec.count("warp") >= 2);
    QTest::keyClick(&c, Qt::Key_Escape);
    QVERIFY(!c.isStroking());
    QVERIFY(!c.strokeTimer().isRunning());
    const int steps = rec.count("warp");
    QTest::qWait(250);
    QVERIFY(rec.count("warp") <= steps + 1);
    // The button-up that follows is ignored: it does not even touch the modified flag.
    job.doc->SetModifiedFlag(false);
    release(c, a);
    QVERIFY(!job.doc->IsModified());
}

void TestCanvasTools::escapeAbortsALineDrag()
{
    Recorded r(tool::Line);
    auto& [job, rec, c] = r;
    job.touchEdited();
    const QPoint a = Job::at(c, {20, 20});
    press(c, a);
    move(c, a + QPoint(30, 40));
    QVERIFY(!overlayClear(c.picture())); // the rubber band shows
    QTest::keyClick(&c, Qt::Key_Escape);
    QVERIFY(overlayClear(c.picture()));
    release(c, a + QPoint(30, 40));
    QCOMPARE(rec.count("shape"), 0);
    QVERIFY(!job.storeHoldsCurrentState()); // no snapshot either
}

void TestCanvasTools::protectCoversTheWholePath_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("protect") << tool::Protect;
    QTest::newRow("delete protected area") << tool::Unprotect;
}

// The press, every move and the release each take their part: the path from the press over
// the move to where the button came up is protected (or freed), and nothing beside it.
void TestCanvasTools::protectCoversTheWholePath()
{
    QFETCH(int, id);
    Job job(gradient(200, 150));
    CPictDialog& c = job.after();
    const QPoint press1(30, 30), moved(60, 30), released(90, 30), beside(60, 60), beyond(130, 30);
    if (id == tool::Unprotect) { // everything protected first, with a wide brush
        job.frame.selectTool(tool::Protect);
        job.frame.setBrushSize(100);
        for (int x = 0; x <= 200; x += 25)
            stroke(c, Job::at(c, {x, 30}), Job::at(c, {x, 60}));
    }
    const bool protecting = id == tool::Protect;
    const QPoint path[] = {press1, (press1 + moved) / 2, moved, (moved + released) / 2, released};
    const QPoint aside[] = {beside, beyond};
    std::map<std::pair<int, int>, int> before;
    for (const QPoint& p : path)
        before[{p.x(), p.y()}] = protectionAt(*job.doc, p);
    for (const QPoint& p : aside)
        before[{p.x(), p.y()}] = protectionAt(*job.doc, p);
    job.frame.selectTool(id);
    job.frame.setBrushSize(10);
    press(c, Job::at(c, press1));
    move(c, Job::at(c, moved));
    release(c, Job::at(c, released));
    for (const QPoint& p : path) {
        const int was = before[{p.x(), p.y()}], now = protectionAt(*job.doc, p);
        QVERIFY2(protecting ? now > was : now < was, qPrintable(QString("%1, %2: %3 -> %4").arg(p.x()).arg(p.y()).arg(was).arg(now)));
    }
    for (const QPoint& p : aside) {
        const int was = before[{p.x(), p.y()}];
        QCOMPARE(protectionAt(*job.doc, p), was);
    }
    QCOMPARE(protectionAt(*job.doc, beyond) > 0, !protecting);
}

void TestCanvasTools::brushPaintsAlongTheStroke()
{
    Recorded r(tool::Brush);
    auto& [job, rec, c] = r;
    job.frame.setBrushSize(12);
    job.frame.setColor(0xFF112233);
    const QPoint a = Job::at(c, {30, 40});
    press(c, a);
    move(c, a + QPoint(10, 0));
    release(c, a + QPoint(15, 2));
    QCOMPARE(rec.calls.size(), std::size_t(3));
    QCOMPARE(segment(rec.calls[0]), std::pair(QPoint(30, 40), QPoint(30, 40)));
    QCOMPARE(segment(rec.calls[1]), std::pair(QPoint(30, 40), QPoint(40, 40)));
    QCOMPARE(segment(rec.calls[2]), std::pair(QPoint(40, 40), QPoint(45, 42)));
    for (const Call& call : rec.calls) {
        QCOMPARE(call.op, QStringLiteral("paint"));
        QCOMPARE(call.size, 12);
        QCOMPARE(call.color, QRgb(0xFF112233));
        QCOMPARE(call.target, static_cast<const void*>(job.doc->edited()->constBits()));
    }
}

void TestCanvasTools::shapesPreviewOnTheOverlayAndCommitOnRelease_data()
{
    QTest::addColumn<int>("toolId");
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("previewShape");
    QTest::newRow("line") << tool::Line << int(Shape::Line) << int(Shape::Line);
    QTest::newRow("rectangle") << tool::Rectangle << int(Shape::Rectangle) << int(Shape::Rectangle);
    QTest::newRow("filled rectangle") << tool::FilledRectangle << int(Shape::FilledRectangle) << int(Shape::Rectangle);
    QTest::newRow("ellipse") << tool::Ellipse << int(Shape::Ellipse) << int(Shape::Ellipse);
    QTest::newRow("filled ellipse") << tool::FilledEllipse << int(Shape::FilledEllipse) << int(Shape::Ellipse);
}

void TestCanvasTools::shapesPreviewOnTheOverlayAndCommitOnRelease()
{
    QFETCH(int, toolId);
    QFETCH(int, shape);
    QFETCH(int, previewShape);
    Recorded r(toolId);
    auto& [job, rec, c] = r;
    job.frame.setBrushSize(3);
    // Dragged from lower right to upper left.
    const QPoint a = Job::at(c, {90, 80});
    press(c, a);
    QVERIFY(rec.calls.empty());
    move(c, Job::at(c, {40, 50}));
    QVERIFY(rec.calls.empty()); // nothing is drawn into the picture while dragging
    // The rubber band from (90, 80) to (40, 50) (frame coordinates, zoom 100, not scrolled):
    // filled shapes show their outline, so the middle stays clear.
    QCOMPARE(c.picture().overlayRect(), QRect(40, 50, 52, 32));
    const QImage& band = c.picture().overlay();
    const auto inked = [&band](int x, int y) { return qAlpha(band.pixel(x, y)) > 0; };
    bool ink = false;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            ink = ink || inked(x, y);
    QVERIFY(ink);
    switch (Shape(previewShape)) {
    case Shape::Line: QVERIFY(!inked(50, 0) && !inked(0, 30)); break;
    case Shape::Rectangle: QVERIFY(inked(0, 0) && !inked(25, 15)); break;
    default: QVERIFY(!inked(0, 0) && !inked(50, 0) && !inked(25, 15)); break; // the ellipse
    }

    job.touchEdited();
    release(c, Job::at(c, {35, 45}));
    QVERIFY(job.storeHoldsCurrentState()); // snapshot just before the shape
    QCOMPARE(rec.calls.size(), std::size_t(1));
    const Call& commit = rec.calls[0];
    QCOMPARE(commit.op, QStringLiteral("shape"));
    QCOMPARE(commit.kind, shape);
    QCOMPARE(commit.a, QPoint(90, 80));
    QCOMPARE(commit.b, QPoint(35, 45));
    QCOMPARE(commit.size, 3);
    QCOMPARE(commit.color, job.frame.color());
    QVERIFY(overlayClear(c.picture()));

    // Released without any move: a shape from the anchor to itself.
    rec.calls.clear();
    press(c, Job::at(c, {10, 10}));
    release(c, Job::at(c, {10, 10}));
    QCOMPARE(rec.calls.size(), std::size_t(1));
    QCOMPARE(rec.calls[0].a, QPoint(10, 10));
    QCOMPARE(rec.calls[0].b, QPoint(10, 10));
}

void TestCanvasTools::eraserRestoresWarpSourceFirstThenShownPicture()
{
    Recorded r(tool::Eraser);
    auto& [job, rec, c] = r;
    job.frame.setBrushSize(16);
    const QPoint a = Job::at(c, {50, 50});
    press(c, a);
    move(c, a + QPoint(5, 5));
    release(c, a + QPoint(9, 5));
    QCOMPARE(rec.calls.size(), std::size_t(3));
    const void* source = job.doc->warpSource()->constBits();
    const void* edited = job.doc->edited()->constBits();
    QCOMPARE(rec.calls[0].target, source);
    QCOMPARE(segment(rec.calls[0]), std::pair(QPoint(50, 50), QPoint(50, 50)));
    QCOMPARE(rec.calls[1].target, edited);
    QCOMPARE(segment(rec.calls[1]), std::pair(QPoint(50, 50), QPoint(55, 55)));
    QCOMPARE(rec.calls[2].target, edited);
    QCOMPARE(segment(rec.calls[2]), std::pair(QPoint(55, 55), QPoint(59, 55)));
    QCOMPARE(rec.calls[2].size, 16);
}

void TestCanvasTools::drawingToolsPaintThePicture()
{
    const QImage original = gradient(200, 150);
    Job job(original);
    CPictDialog& c = job.after();
    const QImage& edited = *job.doc->edited();
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    job.frame.setColor(red);
    job.frame.setBrushSize(9);
    job.frame.selectTool(tool::Brush);
    stroke(c, Job::at(c, {50, 50}), Job::at(c, {50, 50}));
    QCOMPARE(edited.pixel(50, 50), red);
    QCOMPARE(c.picture().backBuffer().pixel(50, 50), red);
    QCOMPARE(edited.pixel(60, 50), original.pixel(60, 50));

    job.frame.setColor(blue);
    job.frame.setBrushSize(1);
    job.frame.selectTool(tool::Rectangle);
    stroke(c, Job::at(c, {140, 100}), Job::at(c, {110, 80})); // dragged up and left
    QCOMPARE(edited.pixel(110, 90), blue);
    QCOMPARE(edited.pixel(125, 100), blue);
    QCOMPARE(edited.pixel(125, 90), original.pixel(125, 90));

    job.frame.setBrushSize(12);
    job.frame.selectTool(tool::Eraser);
    stroke(c, Job::at(c, {50, 50}), Job::at(c, {50, 50}));
    QCOMPARE(edited.pixel(50, 50), original.pixel(50, 50));

    job.frame.selectTool(tool::Text);
    job.prompt.onExec = [](QDialog& dialog) {
        static_cast<CTextToolDialog&>(dialog).textBox()->setPlainText(QStringLiteral("WW"));
        return int(QDialog::Accepted);
    };
    press(c, Job::at(c, {20, 100}));
    int dark = 0; // the picture there is no darker than (20, 100, 120)
    for (int y = 100; y < 130; ++y)
        for (int x = 20; x < 60; ++x)
            dark += qRed(edited.pixel(x, y)) < 15 && qGreen(edited.pixel(x, y)) < 40;
    QVERIFY2(dark > 10, qPrintable(QString::number(dark)));
    QCOMPARE(edited.pixel(19, 99), original.pixel(19, 99)); // nothing above or left of P
}

void TestCanvasTools::pickReadsThePixelUnderThePointer()
{
    Job job(gradient(200, 150));
    CPictDialog& c = job.after();
    job.frame.selectTool(tool::Pick);
    job.doc->SetModifiedFlag(false);
    press(c, Job::at(c, {30, 40}));
    release(c, Job::at(c, {30, 40}));
    QCOMPARE(job.frame.color(), QRgb(0xFF1E2846)); // red 30, green 40, blue 70
    QCOMPARE(job.frame.swatchUpdates, 1);
    QVERIFY(!c.isStroking());
    QVERIFY(!job.doc->IsModified());
    // Outside the picture the colour stays; the swatch is still refreshed.
    press(c, Job::at(c, {-3, 10}));
    QCOMPARE(job.frame.color(), QRgb(0xFF1E2846));
    QCOMPARE(job.frame.swatchUpdates, 2);
    press(c, Job::at(c, {200, 10}));
    QCOMPARE(job.frame.color(), QRgb(0xFF1E2846));
}

void TestCanvasTools::textToolRunsTheDialog()
{
    Recorded r(tool::Text);
    auto& [job, rec, c] = r;
    job.prompt.onExec = [](QDialog& dialog) {
        auto* text = qobject_cast<CTextToolDialog*>(&dialog);
        if (!text)
            return int(QDialog::Rejected);
        text->textBox()->setPlainText(QStringLiteral("one\ntwo\nthree"));
        return int(QDialog::Accepted);
    };
    job.touchEdited();
    job.doc->SetModifiedFlag(false);
    press(c, Job::at(c, {25, 35}));
    QCOMPARE(job.prompt.dialogsRun, 1);
    QCOMPARE(rec.count("text"), 1);
    QCOMPARE(rec.calls[0].a, QPoint(25, 35));
    QCOMPARE(rec.calls[0].text, QStringLiteral("one\ntwo\nthree"));
    QCOMPARE(rec.calls[0].target, static_cast<const void*>(job.doc->edited()->constBits()));
    QVERIFY(job.doc->IsModified());
    QVERIFY(!c.isStroking());
    release(c, Job::at(c, {25, 35}));

    // Cancelled: nothing drawn, but the snapshot is taken and the job is modified.
    rec.calls.clear();
    job.prompt.onExec = nullptr; // Cancel
    job.touchEdited();
    job.doc->SetModifiedFlag(false);
    press(c, Job::at(c, {25, 35}));
    QCOMPARE(job.prompt.dialogsRun, 2);
    QCOMPARE(rec.count("text"), 0);
    QVERIFY(job.storeHoldsCurrentState());
    QVERIFY(job.doc->IsModified());
}

void TestCanvasTools::snapshotAndModifiedMomentsPerTool_data()
{
    QTest::addColumn<int>("toolId");
    QTest::addColumn<QString>("snapshots"); // at press, move, release: 1 = taken
    QTest::addColumn<QString>("modifies");  // same phases: 1 = modified flag set
    const QString atPress = QStringLiteral("100"), atRelease = QStringLiteral("001"),
                  never = QStringLiteral("000"), stroke = QStringLiteral("111");
    for (int id : {tool::Drag, tool::Grow, tool::Shrink, tool::Protect, tool::Unprotect,
                   tool::Reconstruct, tool::Brush, tool::Eraser})
        QTest::newRow(qPrintable(QString::number(id))) << id << atPress << stroke;
    for (int id : {tool::Line, tool::Rectangle, tool::FilledRectangle, tool::Ellipse, tool::FilledEllipse})
        QTest::newRow(qPrintable(QString::number(id))) << id << atRelease << stroke;
    QTest::newRow("text") << tool::Text << atPress << QStringLiteral("100");
    QTest::newRow("pick") << tool::Pick << never << never;
    QTest::newRow("hand") << tool::Hand << never << stroke;
}

void TestCanvasTools::snapshotAndModifiedMomentsPerTool()
{
    QFETCH(int, toolId);
    QFETCH(QString, snapshots);
    QFETCH(QString, modifies);
    Recorded r(toolId);
    auto& [job, rec, c] = r;
    const QPoint a = Job::at(c, {40, 40});
    const std::function<void()> phases[] = {[&] { press(c, a); }, [&] { move(c, a + QPoint(6, 2)); },
                                            [&] { release(c, a + QPoint(6, 2)); }};
    QString taken, modified;
    for (const auto& phase : phases) {
        job.touchEdited();
        job.doc->SetModifiedFlag(false);
        phase();
        taken += job.storeHoldsCurrentState() ? u'1' : u'0';
        modified += job.doc->IsModified() ? u'1' : u'0';
    }
    QCOMPARE(taken, snapshots);
    QCOMPARE(modified, modifies);
    QTest::qWait(60); // let a timed tool's last tick pass before the job goes
}

void TestCanvasTools::beforeCanvasAcceptsOnlyHand()
{
    Job job(gradient(820, 615));
    QVERIFY(job.view->onCommand(klvr::cmd::ZoomIn)); // 1025 x 768: both axes scroll
    job.view->tabBar()->setCurrentIndex(CKelvaraView::ModeBefore);
    CPictDialog& c = job.before();
    QVERIFY(c.isVisible());
    Recorder rec;
    rec.install(*job.doc);
    job.prompt.onExec = [](QDialog&) { return int(QDialog::Accepted); };
    const QRgb color = job.frame.color();
    const QPoint a = Job::at(c, {300, 200}) - QPoint(c.scrollInfo(Qt::Horizontal).pos, c.scrollInfo(Qt::Vertical).pos);
    for (int id = tool::Drag; id < tool::Hand; ++id) {
        job.frame.selectTool(id);
        job.touchEdited();
        job.doc->SetModifiedFlag(false);
        press(c, a);
        move(c, a + QPoint(20, 10));
        release(c, a + QPoint(20, 10));
        QVERIFY2(rec.calls.empty(), qPrintable(QString::number(id)));
        QVERIFY(!job.storeHoldsCurrentState());
        QVERIFY(!job.doc->IsModified());
        QVERIFY(!c.isStroking());
    }
    QCOMPARE(job.frame.color(), color);
    QCOMPARE(job.prompt.dialogsRun, 0);

    job.frame.selectTool(tool::Hand);
    const QPoint start(c.scrollInfo(Qt::Horizontal).pos, c.scrollInfo(Qt::Vertical).pos);
    press(c, a);
    QVERIFY(sameCursor(c.cursor(), klvr::ToolCursor::HandClosed));
    move(c, a + QPoint(-20, -10));
    release(c, a + QPoint(-20, -10));
    QCOMPARE(QPoint(c.scrollInfo(Qt::Horizontal).pos, c.scrollInfo(Qt::Vertical).pos), start + QPoint(20, 10));
    QCOMPARE(job.after().scrollInfo(Qt::Horizontal).pos, start.x() + 20); // both canvases pan
    QVERIFY(job.doc->IsModified());
}

void TestCanvasTools::beforeCanvasDropsTheHandCursorForOtherTools()
{
    Job job(gradient(200, 150));
    job.view->tabBar()->setCurrentIndex(CKelvaraView::ModeCombined);
    CPictDialog& c = job.before();
    const QPoint a = Job::at(c, {60, 50});
    job.frame.selectTool(tool::Hand);
    move(c, a);
    QVERIFY(sameCursor(c.cursor(), klvr::ToolCursor::HandOpen));
    job.frame.selectTool(tool::Brush); // ignored here: no hand that promises panning
    move(c, a + QPoint(3, 0));
    QCOMPARE(c.cursor().shape(), Qt::ArrowCursor);
}

void TestCanvasTools::hoverShowsBrushOutlineAndCursor()
{
    Job job(gradient(200, 150));
    CPictDialog& c = job.after();
    job.frame.setBrushSize(20);
    const QPoint a = Job::at(c, {60, 50});
    using klvr::ToolCursor;
    const struct {
        int id;
        ToolCursor cursor;
        bool outline;
        bool square;
    } rows[] = {
        {tool::Drag, ToolCursor::Warp, true, false},   {tool::Reconstruct, ToolCursor::Warp, true, false},
        {tool::Brush, ToolCursor::Warp, true, false},  {tool::Eraser, ToolCursor::Warp, true, true},
        {tool::Line, ToolCursor::Shape, false, false}, {tool::FilledEllipse, ToolCursor::Shape, false, false},
        {tool::Pick, ToolCursor::Pick, false, false},  {tool::Text, ToolCursor::Text, false, false},
        {tool::Hand, ToolCursor::HandOpen, false, false},
    };
    for (const auto& row : rows) {
        job.frame.selectTool(row.id);
        move(c, a + QPoint(row.id % 3, 0)); // a new position each time, so a move arrives
        QVERIFY2(sameCursor(c.cursor(), row.cursor), qPrintable(QString::number(row.id)));
        const CPicControl& control = c.picture();
        if (!row.outline) {
            QVERIFY(overlayClear(control));
            continue;
        }
        const QPoint f = c.ToFrame(a + QPoint(row.id % 3, 0));
        QCOMPARE(control.overlayRect(), QRect(f.x() - 10, f.y() - 10, 22, 22));
        const QImage& overlay = control.overlay();
        QVERIFY(qAlpha(overlay.pixel(10, 0)) > 0); // top of the outline
        QCOMPARE(qAlpha(overlay.pixel(10, 10)) > 0, false); // hollow
        QCOMPARE(qAlpha(overlay.pixel(0, 0)) > 0, row.square); // only a square has corners
        QVERIFY(control.isWatching());
    }
    // Outside the visible picture: the arrow, and no outline.
    job.frame.selectTool(tool::Drag);
    move(c, QPoint(5, 5));
    QCOMPARE(c.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(overlayClear(c.picture()));
}

void TestCanvasTools::outlineGoesWhenThePointerLeaves()
{
    Job job(gradient(200, 150));
    CPictDialog& c = job.after();
    job.frame.selectTool(tool::Brush);
    job.frame.setBrushSize(20);
    move(c, Job::at(c, {60, 50}));
    QVERIFY(!overlayClear(c.picture()));
    // No mouse message comes after this; the watcher must notice.
    QCursor::setPos(c.mapToGlobal(QPoint(0, 0)) + QPoint(-3000, -3000));
    QTRY_VERIFY_WITH_TIMEOUT(overlayClear(c.picture()), 1000);
    QVERIFY(!c.picture().isWatching());
}

void TestCanvasTools::protectionIsTintedWhileAWarpToolIsCurrent()
{
    const QImage original = gradient(200, 150);
    Job job(original);
    CPictDialog& c = job.after();
    int queries = 0;
    const auto protectAll = [&](const _VERTEX*, int, int, int, int, int columns, int rows,
                                std::uint8_t* mask, std::ptrdiff_t stride) {
        ++queries;
        for (int y = 0; y < rows; ++y)
            std::memset(mask + y * stride, 255, std::size_t(columns));
    };
    c.picture().setProtectionQuery(protectAll);
    job.before().picture().setProtectionQuery(protectAll);
    job.frame.selectTool(tool::Brush);
    c.picture().RenderBackBuffer();
    QCOMPARE(c.picture().backBuffer().pixel(40, 40), original.pixel(40, 40));
    job.frame.selectTool(tool::Protect);
    move(c, Job::at(c, {70, 70})); // the next mouse move notices the new tool
    const QRgb tinted = c.picture().backBuffer().pixel(40, 40);
    QVERIFY(tinted != original.pixel(40, 40));
    QVERIFY(qRed(tinted) > qRed(original.pixel(40, 40)));
    QCOMPARE(queries, 1);
    job.before().picture().RenderBackBuffer(); // the read-only canvas never tints
    QCOMPARE(queries, 1);

    // The tint is asked for again only when protection may have changed.
    c.picture().RenderBackBuffer();
    QCOMPARE(queries, 1);
    job.doc->pictureOps().warp = [](auto&&...) {};
    const QPoint p = Job::at(c, {40, 40});
    QTest::mousePress(&c, Qt::LeftButton, {}, p); // snapshot and a protect step
    QCOMPARE(queries, 2);
    QTest::mouseMove(&c, p + QPoint(3, 0)); // a protect step, then a render
    QCOMPARE(queries, 3);
    QTest::mouseRelease(&c, Qt::LeftButton, {}, p + QPoint(3, 0));
    job.frame.selectTool(tool::Drag);
    const int beforeDrag = queries;
    stroke(c, p, p + QPoint(5, 5));
    QCOMPARE(queries, beforeDrag); // drag steps and a snapshot without re-base keep the tint
    job.doc->OnUndoRedo();
    QCOMPARE(queries, beforeDrag + 1);
    QVERIFY(c.picture().backBuffer().pixel(40, 40) != original.pixel(40, 40));
}

void TestCanvasTools::tintShowsTheProtectionAfterEveryEdit_data()
{
    QTest::addColumn<QString>("edit");
    for (const char* edit : {"brush", "text", "eraser", "undo", "redo", "drag"})
        QTest::newRow(edit) << QString(edit);
}

// Protect an area, make one edit elsewhere (or take one back), choose Drag and look: the
// whole protected area is tinted, as long as it is protected.
void TestCanvasTools::tintShowsTheProtectionAfterEveryEdit()
{
    QFETCH(QString, edit);
    Job job(gradient(200, 150));
    CPictDialog& c = job.after();
    job.prompt.onExec = [](QDialog& dialog) {
        auto* text = qobject_cast<CTextToolDialog*>(&dialog);
        if (!text)
            return int(QDialog::Rejected);
        text->textBox()->setPlainText(QStringLiteral("text"));
        return int(QDialog::Accepted);
    };
    // Tinted pixels of the protected square: the shown pixel differs from the picture's.
    const QRect area(40, 40, 30, 30);
    const auto tinted = [&] {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += c.picture().backBuffer().pixel(x, y) != job.doc->edited()->pixel(x, y);
        return n;
    };
    job.frame.setBrushSize(50);
    job.frame.selectTool(tool::Protect);
    stroke(c, Job::at(c, {55, 55}), Job::at(c, {56, 55}));
    move(c, Job::at(c, {150, 100}));
    const int protectedPixels = tinted();
    QVERIFY2(protectedPixels > area.width() * area.height() * 9 / 10, qPrintable(QString::number(protectedPixels)));

    job.frame.setBrushSize(10);
    const QPoint elsewhere = Job::at(c, {150, 110});
    if (edit == "undo" || edit == "redo") {
        job.frame.selectTool(tool::Brush);
        move(c, elsewhere);
        stroke(c, elsewhere, elsewhere + QPoint(8, 4));
        QVERIFY(job.doc->onCommand(klvr::cmd::UndoRedo));
        if (edit == "redo")
            QVERIFY(job.doc->onCommand(klvr::cmd::UndoRedo));
    } else {
        job.frame.selectTool(edit == "brush" ? tool::Brush : edit == "eraser" ? tool::Eraser
                             : edit == "text"  ? tool::Text : tool::Drag);
        move(c, elsewhere);
        stroke(c, elsewhere, elsewhere + QPoint(8, 4));
    }
    job.frame.selectTool(tool::Drag);
    move(c, Job::at(c, {150, 100}));
    QCOMPARE(tinted(), protectedPixels);
}

void TestCanvasTools::undoTwiceReturnsTheStroke()
{
    const QImage original = gradient(200, 150);
    Job job(original);
    CPictDialog& c = job.after();
    useCarryWarp(*job.doc);
    job.frame.setBrushSize(10);
    stroke(c, Job::at(c, {50, 40}), Job::at(c, {80, 40}));
    const QImage afterStroke = job.doc->edited()->copy();
    QVERIFY(afterStroke != original);
    job.doc->OnUndoRedo();
    QCOMPARE(*job.doc->edited(), original);
    QCOMPARE(c.picture().backBuffer().pixel(80, 40), original.pixel(80, 40));
    job.doc->OnUndoRedo();
    QCOMPARE(*job.doc->edited(), afterStroke);
    QCOMPARE(c.picture().backBuffer().pixel(80, 40), original.pixel(50, 40));
}

void TestCanvasTools::resetThenUndoBringsBackTheStateBeforeTheStroke()
{
    const QImage original = gradient(200, 150);
    Job job(original);
    CPictDialog& c = job.after();
    useCarryWarp(*job.doc);
    job.frame.setBrushSize(10);
    stroke(c, Job::at(c, {50, 40}), Job::at(c, {80, 40}));
    const QImage firstStroke = job.doc->edited()->copy();
    stroke(c, Job::at(c, {120, 100}), Job::at(c, {150, 110}));
    QVERIFY(*job.doc->edited() != firstStroke);
    job.doc->OnReset();
    QCOMPARE(*job.doc->edited(), original);
    QCOMPARE(c.picture().backBuffer().pixel(80, 40), original.pixel(80, 40));
    job.doc->OnUndoRedo();
    QCOMPARE(*job.doc->edited(), firstStroke);
    QCOMPARE(c.picture().backBuffer().pixel(80, 40), original.pixel(50, 40));
}

void TestCanvasTools::closingDuringATimedStrokeIsSafe()
{
    for (bool guiBusy : {false, true}) {
        Job job(gradient(200, 150));
        std::atomic<int> steps{0};
        job.doc->pictureOps().warp = [&](auto&&...) { ++steps; };
        job.frame.selectTool(tool::Grow);
        press(job.after(), Job::at(job.after(), {60, 70}));
        QTRY_VERIFY(steps.load() >= 1);
        if (guiBusy) // a tick is waiting for the GUI thread when the view goes
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
        job.view.reset();
        // The stroke was ended by the view itself, before it went: no tick reaches the job
        // any more.
        QSignalSpy changes(job.doc.get(), &CKelvaraDoc::contentsChanged);
        QCoreApplication::processEvents();
        QTest::qWait(80);
        const int done = steps.load();
        QTest::qWait(80);
        QCOMPARE(steps.load(), done);
        QVERIFY(changes.count() <= 1); // at most the tick that was already on its way
    }
}

QTEST_MAIN(TestCanvasTools)
#include "test_canvas_tools.moc"

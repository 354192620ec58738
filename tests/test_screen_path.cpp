// The screen path of an edit, on the whole program: while a stroke goes on, every tick and
// every drag move shows at once on the canvas, in the job's other windows and in the Preview
// bar, and so do Undo and Reset. "Shows" means the picture control's back buffer (what it
// presents) and the Preview thumbnail equal a fresh render of the document as it is now.
#include "canvas/PictDialog.h"
#include "common/CommandIds.h"
#include "document/KelvaraDoc.h"
#include "support/AppRig.h"
#include "support/Fixtures.h"

#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using klvr::test::AppRig;
namespace cmd = klvr::cmd;

namespace {

// The canvas's back buffer is what a full render of the picture gives now.
bool showsCurrentPicture(CPictDialog& canvas)
{
    CPicControl& control = canvas.picture();
    const QImage shown = control.backBuffer().copy();
    control.RenderBackBuffer();
    return !shown.isNull() && shown == control.backBuffer();
}

// The Preview bar's thumbnail is what a full update with the edited picture gives now.
bool previewShowsCurrentPicture(CMainFrame& frame, const CKelvaraDoc& doc)
{
    const QImage shown = frame.previewBitmap().copy();
    frame.UpdatePreview(doc.edited(), false);
    return shown == frame.previewBitmap();
}

// A second window on the running job, beside the main window, shown; null if it never shows.
std::unique_ptr<CKelvaraView> secondWindow(AppRig& rig)
{
    auto second = std::make_unique<CKelvaraView>(*rig.doc(), rig.frame(), rig.prompt);
    second->resize(700, 500);
    second->show();
    if (!QTest::qWaitForWindowExposed(second.get()))
        return nullptr;
    return second;
}

QPoint at(const CPictDialog& canvas, QPoint pixel)
{
    const int zoom = canvas.picture().zoom();
    return canvas.picture().pos() + pixel * zoom / 100;
}

} // namespace

class TestScreenPath : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ticksShowInEveryWindowAndThePreview();
    void dragMovesShowAtOnce_data();
    void dragMovesShowAtOnce();
    void undoAndResetShowEverywhere();

private:
    QString photo() const { return m_dir.filePath("photo.png"); }
    QTemporaryDir m_dir;
    QTemporaryDir m_config;
};

void TestScreenPath::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    QImage picture(420, 300, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) & 255, (y * 3) & 255, (x ^ y) & 255));
    QVERIFY(klvr::test::writePicture(picture, photo(), "png"));
}

void TestScreenPath::ticksShowInEveryWindowAndThePreview()
{
    AppRig rig;
    QVERIFY(rig.start({photo()}));
    CKelvaraDoc& doc = *rig.doc();
    const std::unique_ptr<CKelvaraView> second = secondWindow(rig);
    QVERIFY(second);
    CPictDialog& canvas = *rig.view()->afterCanvas();
    QVERIFY(canvas.isVisible() && showsCurrentPicture(*second->afterCanvas()));
    rig.frame().selectTool(klvr::tool::Grow);
    rig.frame().setBrushSize(61);
    QSignalSpy changes(&doc, &CKelvaraDoc::contentsChanged);
    const QImage before = doc.edited()->copy();

    const QPoint p = at(canvas, {150, 120});
    QVERIFY(QRect(QPoint(0, 0), doc.edited()->size()).contains(canvas.ToPicture(p)));
    QTest::mousePress(&canvas, Qt::LeftButton, {}, p);
    // The press's own step, then ticks: each shows while the button is still held.
    QTRY_VERIFY(changes.count() >= 3);
    QVERIFY(canvas.isStroking());
    QVERIFY(*doc.edited() != before);
    QVERIFY(showsCurrentPicture(canvas));
    QVERIFY(showsCurrentPicture(*second->afterCanvas()));
    QVERIFY(previewShowsCurrentPicture(rig.frame(), doc));
    const int seen = int(changes.count());
    QTRY_VERIFY(changes.count() >= seen + 2);
    QVERIFY(showsCurrentPicture(canvas));
    QVERIFY(showsCurrentPicture(*second->afterCanvas()));
    QVERIFY(previewShowsCurrentPicture(rig.frame(), doc));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, p);
    QTest::qWait(60); // a tick on its way is handled once more
    // The release redrew the stroke sharp, and that shows too.
    QCOMPARE(*doc.edited(), klvr::test::sharpRender(doc));
    // A tick the timer thread handed over just before the release arrives after it: it still
    // changes the picture, and ends sharp like the rest.
    const QImage released = doc.edited()->copy();
    canvas.OnStrokeTick(0);
    QVERIFY(*doc.edited() != released);
    QCOMPARE(*doc.edited(), klvr::test::sharpRender(doc));
    QVERIFY(showsCurrentPicture(canvas));
    QVERIFY(showsCurrentPicture(*second->afterCanvas()));
    QVERIFY(previewShowsCurrentPicture(rig.frame(), doc));
}

void TestScreenPath::dragMovesShowAtOnce_data()
{
    // The part a step repaints must match a full render at every zoom, and under captions.
    QTest::addColumn<int>("zoomSteps"); // from 100 %: +1 = 125, +3 = 200, -2 = 50
    QTest::addColumn<int>("tab");
    QTest::newRow("100") << 0 << int(CKelvaraView::ModeAfter);
    QTest::newRow("125") << 1 << int(CKelvaraView::ModeAfter);
    QTest::newRow("200") << 3 << int(CKelvaraView::ModeAfter);
    QTest::newRow("50") << -2 << int(CKelvaraView::ModeAfter);
    QTest::newRow("combined") << 0 << int(CKelvaraView::ModeCombined);
}

void TestScreenPath::dragMovesShowAtOnce()
{
    QFETCH(int, zoomSteps);
    QFETCH(int, tab);
    AppRig rig;
    QVERIFY(rig.start({photo()}));
    CKelvaraDoc& doc = *rig.doc();
    CKelvaraView& view = *rig.view();
    rig.frame().setWatermarks(QStringLiteral("Before caption"), QStringLiteral("After caption"), QString());
    view.tabBar()->setCurrentIndex(tab);
    for (int i = 0; i < std::abs(zoomSteps); ++i)
        QVERIFY(view.onCommand(zoomSteps > 0 ? cmd::ZoomIn : cmd::ZoomOut));
    QTest::qWait(50); // the canvases are painted where the tab and zoom put them
    CPictDialog& canvas = *view.afterCanvas();
    const QPoint centre(canvas.scrollInfo(Qt::Horizontal).pos, canvas.scrollInfo(Qt::Vertical).pos);
    rig.frame().selectTool(klvr::tool::Drag);
    rig.frame().setBrushSize(41);
    const QImage before = doc.edited()->copy();

    const QPoint p = at(canvas, {60, 50}) - centre;
    QTest::mousePress(&canvas, Qt::LeftButton, {}, p);
    QTest::mouseMove(&canvas, p + QPoint(12, 4));
    QVERIFY(*doc.edited() != before);
    QVERIFY(showsCurrentPicture(canvas));
    QVERIFY(previewShowsCurrentPicture(rig.frame(), doc));
    QTest::mouseMove(&canvas, p + QPoint(20, 9));
    QVERIFY(showsCurrentPicture(canvas));
    if (tab == CKelvaraView::ModeCombined) // the Before canvas shows beside it, unchanged
        QVERIFY(showsCurrentPicture(*view.beforeCanvas()));
    QVERIFY(previewShowsCurrentPicture(rig.frame(), doc));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, p + QPoint(20, 9));
    QVERIFY(showsCurrentPicture(canvas));
}

void TestScreenPath::undoAndResetShowEverywhere()
{
    AppRig rig;
    QVERIFY(rig.start({photo()}));
    CKelvaraDoc& doc = *rig.doc();
    const std::unique_ptr<CKelvaraView> second = secondWindow(rig);
    QVERIFY(second);
    CPictDialog& canvas = *rig.view()->afterCanvas();
    rig.frame().selectTool(klvr::tool::Brush);
    rig.frame().setBrushSize(25);
    const QImage original = doc.edited()->copy();
    const QPoint p = at(canvas, {100, 100});
    QTest::mousePress(&canvas, Qt::LeftButton, {}, p);
    QTest::mouseMove(&canvas, p + QPoint(40, 10));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, p + QPoint(40, 10));
    const QImage painted = doc.edited()->copy();
    QVERIFY(painted != original);

    for (int id : {cmd::UndoRedo, cmd::UndoRedo, cmd::Reset}) {
        QVERIFY(doc.onCommand(id));
        QVERIFY(showsCurrentPicture(canvas));
        QVERIFY(showsCurrentPicture(*second->afterCanvas()));
        QVERIFY(previewShowsCurrentPicture(rig.frame(), doc));
    }
    QCOMPARE(*doc.edited(), original);
}

QTEST_MAIN(TestScreenPath)
#include "test_screen_path.moc"

// The History dock's list and the Before/After divider on real widgets, offscreen, with real
// mouse events: a click on a row shows the job as it was after that step; strokes near the
// divider act on the After picture, the divider moves by its grip only, and both sides of it
// follow a stroke while it runs.
#include "app/HistoryPanel.h"
#include "common/CommandIds.h"
#include "support/CanvasTestSupport.h"

#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QSpinBox>

using klvr::test::Job;
using klvr::test::gradient;

namespace {

QByteArray bytes(const QImage& picture)
{
    return QByteArray(reinterpret_cast<const char*>(picture.constBits()), qsizetype(picture.sizeInBytes()));
}

void clickRow(QListWidget& list, int row)
{
    list.scrollToItem(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

} // namespace

class TestHistoryUi : public QObject {
    Q_OBJECT
private slots:
    void panelListsStepsAndClicksWalkThem();
    void dividerShowsBeforeLeftAndAfterRight();
    void strokesNearTheDividerActAndOnlyTheGripMovesIt();
    void bothSidesFollowAStrokeLive();
};

void TestHistoryUi::panelListsStepsAndClicksWalkThem()
{
    Job job(gradient(300, 200));
    CKelvaraDoc& doc = *job.doc;
    klvr::HistoryPanel panel;
    panel.resize(300, 400);
    panel.setDocument(&doc);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(panel.list()->count(), 1); // the state the job was opened in
    CPictDialog& canvas = job.after();
    std::vector<QByteArray> states{bytes(*doc.edited())};
    const int tools[] = {klvr::tool::Brush, klvr::tool::Drag, klvr::tool::Rectangle};
    for (int i = 0; i < 3; ++i) {
        job.frame.selectTool(tools[i]);
        job.frame.setBrushSize(10 + 5 * i);
        const QPoint from = Job::at(canvas, {40 + 60 * i, 50});
        QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(&canvas, from + QPoint(30, 40));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, from + QPoint(30, 40));
        QCoreApplication::processEvents(); // the step is packed once the release is done
        states.push_back(bytes(*doc.edited()));
    }
    QCOMPARE(panel.list()->count(), 4);
    QCOMPARE(panel.list()->currentRow(), 3);
    QVERIFY2(panel.list()->item(2)->text().startsWith(QStringLiteral("Drag · 15 px · ")),
             qPrintable(panel.list()->item(2)->text()));
    QVERIFY(!panel.list()->item(1)->icon().isNull());
    QVERIFY2(panel.memoryLabel()->text().endsWith(QLocale().toString(1024.0, 'f', 1) + QStringLiteral(" MB")),
             qPrintable(panel.memoryLabel()->text()));
    for (int row : {1, 3, 0, 2}) {
        clickRow(*panel.list(), row);
        QCOMPARE(doc.history().position(), row);
        QCOMPARE(bytes(*doc.edited()), states[std::size_t(row)]);
        QCOMPARE(panel.list()->currentRow(), row);
    }
    // Step Backward and Forward as commands, with their enabled states.
    klvr::CommandState state;
    QVERIFY(doc.onUpdateCommand(klvr::cmd::StepForward, state) && state.enabled);
    doc.onCommand(klvr::cmd::StepForward);
    QCOMPARE(bytes(*doc.edited()), states[3]);
    QVERIFY(doc.onUpdateCommand(klvr::cmd::StepForward, state) && !state.enabled);
    doc.onCommand(klvr::cmd::StepBackward);
    QCOMPARE(bytes(*doc.edited()), states[2]);
    // The budget box is the setting, and the job's budget.
    panel.budgetBox()->setValue(64);
    QCOMPARE(doc.history().budget(), std::size_t(64) << 20);
    panel.budgetBox()->setValue(1024);
    // The history dies with the job.
    job.view.reset();
    job.doc.reset();
    QCoreApplication::processEvents();
    QCOMPARE(panel.list()->count(), 0);
}

void TestHistoryUi::dividerShowsBeforeLeftAndAfterRight()
{
    const QImage original = gradient(400, 300);
    Job job(original);
    CKelvaraDoc& doc = *job.doc;
    // An edited picture unlike the original everywhere.
    job.frame.selectTool(klvr::tool::Brush);
    doc.TakeUndoSnapshot();
    doc.drawShape(klvr::draw::Shape::FilledRectangle, {-5, -5}, {405, 305}, 1, qRgb(10, 200, 30));
    CKelvaraView& view = *job.view;
    CPicControl& control = job.after().picture();
    QVERIFY(!view.showsDivider());
    view.onCommand(klvr::cmd::BeforeAfterDivider);
    QVERIFY(view.showsDivider());
    QCOMPARE(view.dividerX(), 200.0);
    const QImage& shown = control.backBuffer();
    const QPoint origin = control.pos(); // unscrolled: back buffer = picture at zoom 100
    QCOMPARE(origin.x() >= 0, true);
    for (int x : {0, 120, 199, 200, 260, 399}) {
        const QRgb expected = x < 200 ? original.pixel(x, 150) : doc.edited()->pixel(x, 150);
        QCOMPARE(shown.pixel(x, 150) & 0xFFFFFF, expected & 0xFFFFFF);
    }
    // Not on the Before or Combined tab; back on the After tab it is there again.
    view.tabBar()->setCurrentIndex(CKelvaraView::ModeCombined);
    QCOMPARE(view.dividerX(), -1.0);
    klvr::CommandState state;
    QVERIFY(view.onUpdateCommand(klvr::cmd::BeforeAfterDivider, state) && !state.enabled);
    view.tabBar()->setCurrentIndex(CKelvaraView::ModeAfter);
    QCOMPARE(view.dividerX(), 200.0);
    view.onCommand(klvr::cmd::BeforeAfterDivider);
    QCOMPARE(view.dividerX(), -1.0);
    QCOMPARE(control.backBuffer().pixel(120, 150) & 0xFFFFFF, doc.edited()->pixel(120, 150) & 0xFFFFFF);
}

void TestHistoryUi::strokesNearTheDividerActAndOnlyTheGripMovesIt()
{
    Job job(gradient(400, 300));
    CKelvaraDoc& doc = *job.doc;
    CKelvaraView& view = *job.view;
    CPictDialog& canvas = job.after();
    view.onCommand(klvr::cmd::BeforeAfterDivider);
    job.frame.selectTool(klvr::tool::Brush);
    job.frame.setBrushSize(6);
    job.frame.setColor(qRgb(255, 0, 255));
    // Strokes on the line, just left and just right of it, away from the grip: they paint.
    for (int dx : {0, -3, 3}) {
        const QPoint p = Job::at(canvas, {200 + dx, 40});
        QTest::mousePress(&canvas, Qt::LeftButton, {}, p);
        QTest::mouseMove(&canvas, p + QPoint(0, 20));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, p + QPoint(0, 20));
        QCOMPARE(doc.edited()->pixel(200 + dx, 50) & 0xFFFFFF, 0xFF00FFu);
        QCOMPARE(view.dividerX(), 200.0);
    }
    // The grip moves it, and paints nothing.
    const QByteArray before = bytes(*doc.edited());
    const QRect grip = canvas.picture().dividerHandle().translated(canvas.picture().pos());
    QVERIFY(!grip.isEmpty());
    QTest::mousePress(&canvas, Qt::LeftButton, {}, grip.center());
    QTest::mouseMove(&canvas, grip.center() + QPoint(60, 10));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, grip.center() + QPoint(60, 10));
    QCOMPARE(qRound(view.dividerX()), qRound(200.0 + 60 + (grip.center().x() - Job::at(canvas, {200, 0}).x())));
    QCOMPARE(bytes(*doc.edited()), before);
    // Dragged past the picture's edge it stops at the edge.
    const QRect grip2 = canvas.picture().dividerHandle().translated(canvas.picture().pos());
    QTest::mousePress(&canvas, Qt::LeftButton, {}, grip2.center());
    QTest::mouseMove(&canvas, grip2.center() + QPoint(-600, 0));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, grip2.center() + QPoint(-600, 0));
    QCOMPARE(view.dividerX(), 0.0);
    QCOMPARE(bytes(*doc.edited()), before);
}

void TestHistoryUi::bothSidesFollowAStrokeLive()
{
    const QImage original = gradient(400, 300);
    Job job(original);
    CKelvaraDoc& doc = *job.doc;
    CKelvaraView& view = *job.view;
    CPictDialog& canvas = job.after();
    view.onCommand(klvr::cmd::BeforeAfterDivider);
    job.frame.selectTool(klvr::tool::Brush);
    job.frame.setBrushSize(8);
    job.frame.setColor(qRgb(0, 255, 0));
    // A stroke across the line, held: the After side shows the paint at once, the Before
    // side keeps the original where the brush went.
    const QPoint a = Job::at(canvas, {150, 100});
    const QPoint b = Job::at(canvas, {250, 100});
    QTest::mousePress(&canvas, Qt::LeftButton, {}, a);
    QTest::mouseMove(&canvas, b);
    const QImage& shown = canvas.picture().backBuffer();
    QCOMPARE(shown.pixel(240, 100) & 0xFFFFFF, 0x00FF00u);
    QCOMPARE(shown.pixel(160, 100) & 0xFFFFFF, original.pixel(160, 100) & 0xFFFFFF);
    QCOMPARE(doc.edited()->pixel(160, 100) & 0xFFFFFF, 0x00FF00u);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, b);
    // Moving the line over the paint shows it, or hides it, at once.
    view.setDividerX(100);
    QCOMPARE(canvas.picture().backBuffer().pixel(160, 100) & 0xFFFFFF, 0x00FF00u);
    view.setDividerX(300);
    QCOMPARE(canvas.picture().backBuffer().pixel(240, 100) & 0xFFFFFF, original.pixel(240, 100) & 0xFFFFFF);
}

QTEST_MAIN(TestHistoryUi)
#include "test_history_ui.moc"

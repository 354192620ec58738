// Mirror strokes in the running program: the command from the Tools bar button and Ctrl+M,
// its setting, mirrored strokes on the After canvas with one Undo step, and the axis drag.
#include "app/CommandRouter.h"
#include "canvas/TextToolDialog.h"
#include "canvas/PictDialog.h"
#include "common/CommandIds.h"
#include "common/Settings.h"
#include "document/KelvaraDoc.h"
#include "support/AppRig.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

using Bar = klvr::FrameStateBlock::Bar;
namespace cmd = klvr::cmd;

namespace {

constexpr int kWidth = 200, kHeight = 120;

// A smooth picture symmetric about its middle, with detail everywhere.
QImage symmetricPicture()
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth / 2; ++x) {
            const auto level = [](double v) { return static_cast<int>(std::lround(128 + 100 * v)); };
            const QRgb c = qRgb(level(std::sin(x / 9.0)), level(std::cos(y / 7.0)), level(std::sin((x + y) / 13.0)));
            picture.setPixel(x, y, c);
            picture.setPixel(kWidth - 1 - x, y, c);
        }
    return picture;
}

// The largest difference of a colour channel between pixel x and its mirror image across
// x = axisTwice / 2, over the pixels whose image lies inside.
int asymmetry(const QImage& picture, int axisTwice)
{
    int worst = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int m = axisTwice - x - 1;
            if (m < 0 || m >= picture.width())
                continue;
            const QRgb a = picture.pixel(x, y), b = picture.pixel(m, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    return worst;
}

int storedSetting()
{
    return klvr::Settings().readInt(QStringLiteral("MirrorStrokes"), -1);
}

} // namespace

class TestMirrorStrokes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void commandButtonShortcutAndSetting();
    void strokesAreMirroredAndUndoneAtOnce();
    void axisIsDraggedAndKeptPerJob();
    void strokesOnTheAxisActAndLeaveItInPlace_data();
    void strokesOnTheAxisActAndLeaveItInPlace();
    void outlineShowsAtBothBrushes();
    void workspaceKeepsTheAxisAndTheTint();
    void tintShowsOnceAWarpToolIsChosen_data();
    void tintShowsOnceAWarpToolIsChosen();

private:
    QString picturePath() const { return m_dir.filePath("face.png"); }
    QTemporaryDir m_dir;
};

void TestMirrorStrokes::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(klvr::test::writePicture(symmetricPicture(), picturePath(), "png"));
    QVERIFY(klvr::test::writePicture(symmetricPicture(), m_dir.filePath("other.png"), "png"));
}

void TestMirrorStrokes::commandButtonShortcutAndSetting()
{
    klvr::Settings().write(QStringLiteral("MirrorStrokes"), 0);
    klvr::test::AppRig rig;
    QVERIFY(rig.start({picturePath()}));
    CKelvaraApp& app = rig.app();
    CMainFrame& frame = *app.mainFrame();
    QAction* action = app.router()->action(cmd::MirrorStrokes);
    app.router()->updateActions();
    QVERIFY(action->isCheckable());
    QVERIFY(!action->isChecked());
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    QVERIFY(action->toolTip().startsWith(QStringLiteral("Mirror strokes")));

    // The Tools bar button, with its own picture.
    auto* tools = qobject_cast<QToolBar*>(frame.bar(Bar::ToolsBar));
    QVERIFY(tools);
    auto* button = qobject_cast<QToolButton*>(tools->widgetForAction(action));
    QVERIFY(button);
    QVERIFY(!button->icon().isNull());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(frame.mirrorStrokes());
    QCOMPARE(storedSetting(), 1);
    app.router()->updateActions();
    QVERIFY(action->isChecked());

    // The shortcut, on the main window.
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_M, Qt::ControlModifier);
    QVERIFY(!frame.mirrorStrokes());
    QCOMPARE(storedSetting(), 0);
    QTest::keyClick(&frame, Qt::Key_M, Qt::ControlModifier);
    QVERIFY(frame.mirrorStrokes());
    QCOMPARE(storedSetting(), 1);
}

void TestMirrorStrokes::strokesAreMirroredAndUndoneAtOnce()
{
    klvr::Settings().write(QStringLiteral("MirrorStrokes"), 1);
    klvr::test::AppRig rig;
    QVERIFY(rig.start({picturePath()}));
    CKelvaraApp& app = rig.app();
    QVERIFY(app.mainFrame()->mirrorStrokes()); // from the setting
    CKelvaraDoc* doc = app.documents()->activeDocument();
    CPictDialog& canvas = *app.documents()->activeView()->afterCanvas();
    QCOMPARE(doc->mirrorAxisTwice(), kWidth);
    const QImage original = doc->edited()->copy();
    auto at = [&](QPoint pixel) { return canvas.picture().pos() + pixel * canvas.picture().zoom() / 100; };

    struct Stroke {
        int tool;
        QPoint from, to;
    };
    // Away from the axis, and across it.
    const Stroke strokes[] = {{klvr::tool::Drag, {50, 60}, {62, 70}},   {klvr::tool::Grow, {60, 50}, {60, 50}},
                              {klvr::tool::Shrink, {92, 60}, {92, 60}}, {klvr::tool::Drag, {96, 40}, {106, 48}},
                              {klvr::tool::Protect, {40, 30}, {70, 30}}, {klvr::tool::Reconstruct, {60, 50}, {60, 50}}};
    for (const Stroke& s : strokes) {
        QVERIFY(app.router()->execute(s.tool));
        QTest::mousePress(&canvas, Qt::LeftButton, {}, at(s.from));
        QTest::mouseMove(&canvas, at((s.from + s.to) / 2));
        QTest::mouseMove(&canvas, at(s.to));
        QTest::qWait(120); // a few ticks of the timed tools
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at(s.to));
        QVERIFY2(asymmetry(*doc->edited(), kWidth) <= 1,
                 qPrintable(QString("tool %1: %2, original %3, mirror %4").arg(s.tool).arg(asymmetry(*doc->edited(), kWidth)).arg(asymmetry(original, kWidth)).arg(app.mainFrame()->mirrorStrokes())));
    }
    QVERIFY(*doc->edited() != original);

    // The eraser is not mirrored.
    QVERIFY(app.router()->execute(klvr::tool::Eraser));
    const QImage beforeErasing = doc->edited()->copy();
    QTest::mousePress(&canvas, Qt::LeftButton, {}, at({30, 90}));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at({30, 90}));
    QVERIFY(*doc->edited() != beforeErasing);
    QVERIFY(asymmetry(*doc->edited(), kWidth) > 1);
    QVERIFY(app.router()->execute(cmd::UndoRedo));
    QVERIFY(*doc->edited() == beforeErasing);

    // One mirrored stroke is one Undo step.
    QVERIFY(app.router()->execute(klvr::tool::Grow));
    QTest::mousePress(&canvas, Qt::LeftButton, {}, at({40, 60}));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at({40, 60}));
    QVERIFY(*doc->edited() != beforeErasing);
    QVERIFY(app.router()->execute(cmd::UndoRedo));
    QVERIFY(*doc->edited() == beforeErasing);
}

void TestMirrorStrokes::axisIsDraggedAndKeptPerJob()
{
    klvr::Settings().write(QStringLiteral("MirrorStrokes"), 1);
    klvr::test::AppRig rig;
    QVERIFY(rig.start({picturePath()}));
    CKelvaraApp& app = rig.app();
    CKelvaraDoc* doc = app.documents()->activeDocument();
    CPictDialog& canvas = *app.documents()->activeView()->afterCanvas();
    QVERIFY(app.router()->execute(klvr::tool::Grow));
    auto at = [&](QPoint pixel) { return canvas.picture().pos() + pixel * canvas.picture().zoom() / 100; };
    const QPoint onAxis = at({kWidth / 2, 60});

    // The line is drawn on the After canvas.
    const QImage shot = canvas.picture().grab().toImage();
    const int lineX = canvas.picture().mapFrom(&canvas, onAxis).x();
    int lineMarks = 0;
    for (int y = 0; y < shot.height(); ++y)
        lineMarks += shot.pixel(lineX, y) != doc->edited()->pixel(kWidth / 2, std::min(y, kHeight - 1));
    QVERIFY(lineMarks > kHeight / 2);

    // The cursor tells when the line can be taken: with Shift held, over the picture. (A hover
    // is sent as the window system sends it: QTest moves the cursor instead when no button is
    // down, which the offscreen screen places differently in a main window.)
    const auto hover = [&canvas](QPoint p, Qt::KeyboardModifiers modifiers) {
        QMouseEvent move(QEvent::MouseMove, p, canvas.mapToGlobal(p), Qt::NoButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(&canvas, &move);
        return canvas.cursor().shape();
    };
    QVERIFY(hover(onAxis, Qt::NoModifier) != Qt::SplitHCursor);
    QVERIFY(hover(onAxis + QPoint(2, 0), Qt::NoModifier) != Qt::SplitHCursor);
    QCOMPARE(hover(onAxis, Qt::ShiftModifier), Qt::SplitHCursor);
    QCOMPARE(hover(onAxis + QPoint(40, 0), Qt::ShiftModifier), Qt::SplitHCursor);
    QVERIFY(hover(onAxis + QPoint(40, 0), Qt::NoModifier) != Qt::SplitHCursor);

    // It follows a drag with Shift held, wherever on the picture the drag starts.
    const QImage untouched = doc->edited()->copy();
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::ShiftModifier, onAxis + QPoint(-30, 10));
    QCOMPARE(doc->mirrorAxisTwice(), kWidth - 60);
    QTest::mouseMove(&canvas, onAxis + QPoint(20, 0));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::ShiftModifier, onAxis + QPoint(20, 0));
    QCOMPARE(doc->mirrorAxisTwice(), kWidth + 40);
    QVERIFY(*doc->edited() == untouched); // the drag moved the line, not the picture

    // Strokes now mirror about the new axis.
    QTest::mousePress(&canvas, Qt::LeftButton, {}, at({95, 60}));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at({95, 60}));
    // The changed columns lie symmetric about x = 120 (pixel x mirrors to 239 - x).
    const QImage& edited = *doc->edited();
    int lo = kWidth, hi = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (edited.pixel(x, y) != untouched.pixel(x, y)) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    QVERIFY(hi > 130 && lo < 110);
    QVERIFY2(std::abs(lo + hi - 239) <= 2, qPrintable(QString("changed %1 .. %2").arg(lo).arg(hi)));

    // A new job starts with the axis in the middle; the first keeps its own.
    QVERIFY(app.documents()->openDocument(m_dir.filePath("other.png")) != nullptr);
    CKelvaraDoc* second = app.documents()->activeDocument();
    QVERIFY(second != doc);
    QCOMPARE(second->mirrorAxisTwice(), kWidth);
    QCOMPARE(doc->mirrorAxisTwice(), kWidth + 40);
}

void TestMirrorStrokes::strokesOnTheAxisActAndLeaveItInPlace_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPoint>("to"); // picture pixels; the stroke starts on the axis at (100, 60)
    QTest::newRow("grow held on the axis") << int(klvr::tool::Grow) << QPoint(100, 60);
    QTest::newRow("drag from the axis") << int(klvr::tool::Drag) << QPoint(100, 80);
    QTest::newRow("drag across the axis") << int(klvr::tool::Drag) << QPoint(120, 64);
}

// The midline is where the user works: a stroke that starts on the axis is a stroke, and the
// axis stays where it was.
void TestMirrorStrokes::strokesOnTheAxisActAndLeaveItInPlace()
{
    QFETCH(int, tool);
    QFETCH(QPoint, to);
    klvr::Settings().write(QStringLiteral("MirrorStrokes"), 1);
    klvr::test::AppRig rig;
    QVERIFY(rig.start({picturePath()}));
    CKelvaraApp& app = rig.app();
    CKelvaraDoc* doc = app.documents()->activeDocument();
    CPictDialog& canvas = *app.documents()->activeView()->afterCanvas();
    QVERIFY(app.router()->execute(tool));
    auto at = [&](QPoint pixel) { return canvas.picture().pos() + pixel * canvas.picture().zoom() / 100; };
    const QImage untouched = doc->edited()->copy();
    const QPoint from = at({kWidth / 2, 60});
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    QVERIFY(canvas.isStroking());
    QTest::mouseMove(&canvas, (from + at(to)) / 2);
    QTest::mouseMove(&canvas, at(to));
    if (tool == klvr::tool::Grow) // held until the picture grows around the pointer
        QTRY_VERIFY(doc->edited()->pixel(kWidth / 2 + 8, 60) != untouched.pixel(kWidth / 2 + 8, 60));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at(to));
    QCOMPARE(doc->mirrorAxisTwice(), kWidth);
    int changed = 0;
    for (int y = 40; y < 100; ++y)
        for (int x = kWidth / 2 - 15; x < kWidth / 2 + 15; ++x)
            changed += doc->edited()->pixel(x, y) != untouched.pixel(x, y);
    QVERIFY2(changed > 100, qPrintable(QString::number(changed)));
    QVERIFY(asymmetry(*doc->edited(), kWidth) <= 1);
}

// With Mirror strokes on, the brush outline shows at the pointer and at its mirror image.
void TestMirrorStrokes::outlineShowsAtBothBrushes()
{
    klvr::Settings().write(QStringLiteral("MirrorStrokes"), 1);
    klvr::test::AppRig rig;
    QVERIFY(rig.start({picturePath()}));
    CKelvaraApp& app = rig.app();
    CPictDialog& canvas = *app.documents()->activeView()->afterCanvas();
    klvr::FrameState& frame = *app.mainFrame();
    frame.applyBrushPreset(klvr::brush::VerySmall);
    const int d = frame.brushSize();
    auto at = [&](QPoint pixel) { return canvas.picture().pos() + pixel * canvas.picture().zoom() / 100; };
    // Outline pixels of the overlay within a brush's box around `centre` (picture pixels).
    const auto inked = [&](QPoint centre) {
        const QImage& overlay = canvas.picture().overlay();
        const QPoint origin = canvas.picture().overlayOrigin();
        int n = 0;
        for (int y = centre.y() - d; y <= centre.y() + d; ++y)
            for (int x = centre.x() - d; x <= centre.x() + d; ++x) {
                const QPoint o = QPoint(x, y) - origin;
                n += overlay.rect().contains(o) && qAlpha(overlay.pixel(o)) != 0;
            }
        return n;
    };
    const auto hover = [&canvas](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, canvas.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &move);
    };
    struct Case {
        int tool;
        bool mirrored;
    };
    for (const Case& c : {Case{klvr::tool::Grow, true}, Case{klvr::tool::Protect, true}, Case{klvr::tool::Brush, false}}) {
        QVERIFY(app.router()->execute(c.tool));
        hover(at({40, 60}));
        QVERIFY2(inked({40, 60}) > d, qPrintable(QString::number(c.tool)));
        QVERIFY2((inked({kWidth - 40, 60}) > d) == c.mirrored, qPrintable(QString::number(c.tool)));
        QCOMPARE(inked({kWidth - 40, 60}) > 0, c.mirrored);
    }
    // Off: only the pointer's.
    QVERIFY(app.router()->execute(cmd::MirrorStrokes));
    QVERIFY(app.router()->execute(klvr::tool::Grow));
    hover(at({40, 60}));
    QVERIFY(inked({40, 60}) > d);
    QCOMPARE(inked({kWidth - 40, 60}), 0);
}

// A workspace keeps a moved axis, and the reopened job tints what is protected; a job whose
// axis is in the middle writes the bytes it wrote before the axis was ever moved.
void TestMirrorStrokes::workspaceKeepsTheAxisAndTheTint()
{
    klvr::Settings().write(QStringLiteral("MirrorStrokes"), 1);
    klvr::test::AppRig rig;
    QVERIFY(rig.start({picturePath()}));
    CKelvaraApp& app = rig.app();
    CKelvaraDoc* doc = app.documents()->activeDocument();
    CPictDialog* canvas = app.documents()->activeView()->afterCanvas();
    auto at = [&](QPoint pixel) { return canvas->picture().pos() + pixel * canvas->picture().zoom() / 100; };
    const QString untouchedPath = m_dir.filePath("untouched.klvr"), middlePath = m_dir.filePath("middle.klvr"),
                  movedPath = m_dir.filePath("moved.klvr");
    QVERIFY(doc->SaveWorkspaceAs(untouchedPath));

    // Protected, the axis moved away and back: the file is that of an untouched axis.
    QVERIFY(app.router()->execute(klvr::tool::Protect));
    QTest::mousePress(canvas, Qt::LeftButton, {}, at({30, 30}));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at({32, 30}));
    QVERIFY(doc->SaveWorkspaceAs(untouchedPath));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::ShiftModifier, at({kWidth / 2 + 20, 60}));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ShiftModifier, at({kWidth / 2 + 20, 60}));
    QCOMPARE(doc->mirrorAxisTwice(), kWidth + 40);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::ShiftModifier, at({kWidth / 2, 60}));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ShiftModifier, at({kWidth / 2, 60}));
    QCOMPARE(doc->mirrorAxisTwice(), kWidth);
    QVERIFY(doc->SaveWorkspaceAs(middlePath));
    const QByteArray middle = klvr::test::readBytes(middlePath);
    QCOMPARE(middle, klvr::test::readBytes(untouchedPath));
    QVERIFY(!middle.contains("AXIS"));

    // Moved: the file keeps it, and the reopened job has it.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::ShiftModifier, at({kWidth / 2 - 13, 60}));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ShiftModifier, at({kWidth / 2 - 13, 60}));
    QCOMPARE(doc->mirrorAxisTwice(), kWidth - 26);
    QVERIFY(doc->SaveWorkspaceAs(movedPath));
    QVERIFY(klvr::test::readBytes(movedPath).contains("AXIS"));
    QVERIFY(app.documents()->openDocument(movedPath) != nullptr);
    CKelvaraDoc* reopened = app.documents()->activeDocument();
    QVERIFY(reopened != doc);
    QCOMPARE(reopened->mirrorAxisTwice(), kWidth - 26);

    // The reopened job shows its protection.
    canvas = app.documents()->activeView()->afterCanvas();
    QVERIFY(app.router()->execute(klvr::tool::Drag));
    QMouseEvent hover(QEvent::MouseMove, at({150, 100}), canvas->mapToGlobal(at({150, 100})), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &hover);
    int tinted = 0;
    for (int y = 26; y <= 34; ++y)
        for (int x = 26; x <= 36; ++x)
            tinted += canvas->picture().backBuffer().pixel(x, y) != reopened->edited()->pixel(x, y);
    QVERIFY2(tinted > 50, qPrintable(QString::number(tinted)));
}

void TestMirrorStrokes::tintShowsOnceAWarpToolIsChosen_data()
{
    QTest::addColumn<int>("edit"); // a tool, or the Undo/Redo command (twice for redo)
    QTest::addColumn<int>("undos");
    QTest::newRow("brush") << int(klvr::tool::Brush) << 0;
    QTest::newRow("eraser") << int(klvr::tool::Eraser) << 0;
    QTest::newRow("text") << int(klvr::tool::Text) << 0;
    QTest::newRow("undo") << int(klvr::tool::Brush) << 1;
    QTest::newRow("redo") << int(klvr::tool::Brush) << 2;
}

// Protect an area, draw (or write, or erase) elsewhere, perhaps take it back and forth, then
// choose Drag on the Tools bar: the protected area shows tinted at once, without the pointer
// coming over the picture.
void TestMirrorStrokes::tintShowsOnceAWarpToolIsChosen()
{
    QFETCH(int, edit);
    QFETCH(int, undos);
    klvr::Settings().write(QStringLiteral("MirrorStrokes"), 0);
    klvr::test::AppRig rig;
    QVERIFY(rig.start({picturePath()}));
    CKelvaraApp& app = rig.app();
    CKelvaraDoc* doc = app.documents()->activeDocument();
    CPictDialog& canvas = *app.documents()->activeView()->afterCanvas();
    auto at = [&](QPoint pixel) { return canvas.picture().pos() + pixel * canvas.picture().zoom() / 100; };
    rig.prompt.onExec = [](QDialog& dialog) {
        auto* text = qobject_cast<CTextToolDialog*>(&dialog);
        if (!text)
            return int(QDialog::Rejected);
        text->textBox()->setPlainText(QStringLiteral("text"));
        return int(QDialog::Accepted);
    };
    const QRect area(24, 24, 14, 14);
    const auto tinted = [&] {
        QCoreApplication::processEvents();
        const QPoint origin = canvas.picture().mapFrom(&canvas, at({0, 0}));
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += canvas.picture().backBuffer().pixel(origin + QPoint(x, y)) != doc->edited()->pixel(x, y);
        return n;
    };
    QVERIFY(app.router()->execute(klvr::tool::Protect));
    QTest::mousePress(&canvas, Qt::LeftButton, {}, at({31, 31}));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at({31, 31}));
    const int protectedPixels = tinted();
    QVERIFY2(protectedPixels > area.width() * area.height() / 2, qPrintable(QString::number(protectedPixels)));

    QVERIFY(app.router()->execute(edit));
    QTest::mousePress(&canvas, Qt::LeftButton, {}, at({150, 90}));
    QTest::mouseMove(&canvas, at({160, 95}));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at({160, 95}));
    QCOMPARE(tinted(), 0); // a drawing tool shows no tint
    for (int i = 0; i < undos; ++i)
        QVERIFY(app.router()->execute(cmd::UndoRedo));
    QVERIFY(app.router()->execute(klvr::tool::Drag));
    QCOMPARE(tinted(), protectedPixels);
}

QTEST_MAIN(TestMirrorStrokes)
#include "test_mirror_strokes.moc"

// The job's history driven through the document alone: seeded random sequences of every
// tool, Reset, the toggle and history moves. Every state the history shows returns byte for
// byte (edited picture, warp source, mesh); the undo store, as a written workspace holds it,
// is what the toggle returns to; the memory budget holds.
#include "common/Archive.h"
#include "common/CommandIds.h"
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "document/WorkspaceFile.h"
#include "support/BasicFrameState.h"
#include "support/ScriptedCorePrompt.h"

#include <QBuffer>
#include <QFont>
#include <QSignalSpy>
#include <QTest>

#include <random>

namespace {

// Each channel mixes x and y and wraps at 256, so neighbouring pixels differ and a shifted or
// misplaced patch shows in a byte comparison. Pixel (3, 2) is red 21 + 2 = 23, green 10 + 1 = 11,
// blue 3 + 4 = 7.
QImage gradient(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 7 + y) & 255, (y * 5 + x / 3) & 255, (x + 2 * y) & 255));
    return picture;
}

QByteArray pictureBytes(const QImage& picture)
{
    // QByteArray copies the buffer here, so a recorded state stays as it was while the document
    // goes on editing the same picture. At four bytes a pixel the rows have no padding that could
    // differ by chance.
    return QByteArray(reinterpret_cast<const char*>(picture.constBits()), qsizetype(picture.sizeInBytes()));
}

QByteArray meshBytes(const klvr::OffsetMesh& mesh)
{
    // The offsets are compared as raw bytes, without tolerance: a mesh that comes back nearly
    // equal counts as different.
    return QByteArray(reinterpret_cast<const char*>(mesh.offsets()), qsizetype(mesh.offsetBytes()));
}

// A state of the job: what the history must bring back.
struct State {
    QByteArray edited;
    QByteArray warpSource;
    QByteArray mesh;
    bool operator==(const State&) const = default;
};

State stateOf(const CKelvaraDoc& doc)
{
    // The document's pictures and mesh are dereferenced unchecked, so a job must be open.
    return {pictureBytes(*doc.edited()), pictureBytes(*doc.warpSource()), meshBytes(*doc.mesh())};
}

// The edited picture as the undo store and a workspace hold it: three bytes a pixel.
QByteArray packed(const QByteArray& rgb32)
{
    // Of each four-byte RGB32 pixel the first three bytes are kept, which on a little-endian
    // machine are blue, green and red; two pixels, 8 bytes, become 6. The input must have no row
    // padding, as is the case for RGB32.
    QByteArray out;
    out.reserve(rgb32.size() / 4 * 3);
    for (qsizetype i = 0; i < rgb32.size(); i += 4)
        out.append(rgb32.constData() + i, 3);
    return out;
}

// A document with a picture open, plus the frame and prompt it works with. The document is built
// from references to both, so they are declared first: they exist before it and are destroyed
// after it.
struct Job {
    explicit Job(QSize size)
    {
        // Set before the picture is offered to the document in the next statement.
        frame.m_nMaxImageSize = 4000;
        if (!doc.OnNewDocument(klvr::dibFromImage(gradient(size.width(), size.height())), QStringLiteral("job")))
            qFatal("picture not accepted");
    }
    // The position counted from the opened state, unaffected by dropping old steps: position 5
    // with nothing dropped is 5, and after two drops it is 2 + 3 = 5. The tests index their
    // recorded states by it.
    long long at() const { return doc.history().dropped() + doc.history().position(); }
    klvr::test::BasicFrameState frame;
    klvr::test::ScriptedCorePrompt prompt;
    CKelvaraDoc doc{frame, prompt};
};

// What a written workspace holds: the current state and the undo state.
struct Written {
    QByteArray edited, warpSource, mesh, undoEdited, undoMesh;
};

// Stores the document into a memory buffer and loads it again with the workspace reader, so the
// undo state can be seen without toggling. A failure ends the whole test program, since the
// function has no other way to report it.
Written writeWorkspace(CKelvaraDoc& doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the storing archive before the buffer under it is closed.
        klvr::Archive ar(&buffer, klvr::Archive::Store);
        if (!doc.Serialize(ar))
            qFatal("workspace not written");
    }
    // Closing and opening again puts the buffer back at its start for reading.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    klvr::Archive in(&buffer, klvr::Archive::Load);
    klvr::WorkspaceContent content;
    QString reason;
    if (!klvr::readWorkspace(in, content, &reason))
        qFatal("workspace not read: %s", qPrintable(reason));
    // The undo picture is first brought to RGB32, because packed() expects four bytes a pixel.
    // Callers must pack their own recorded picture before comparing it with undoEdited; the other
    // pictures compare directly.
    return {pictureBytes(content.edited), pictureBytes(content.warpSource), meshBytes(*content.mesh),
            packed(pictureBytes(content.undoEdited.convertToFormat(QImage::Format_RGB32))),
            meshBytes(*content.undoMesh)};
}

enum class Op { Stroke, Reset, Toggle, Back, Forward, Click, Write };

// One stroke of `tool` as the canvas issues it.
void stroke(CKelvaraDoc& doc, int tool, std::mt19937& rng, QSize size)
{
    // Both ends are inclusive and reach 10 pixels past the picture, so strokes also start, end or
    // run outside it.
    std::uniform_int_distribution<int> px(-10, size.width() + 10), py(-10, size.height() + 10);
    // One to four points. A single point gives a press without movement, and the loops over
    // segments below then do nothing.
    std::vector<QPoint> points(std::size_t(1 + rng() % 4));
    for (QPoint& p : points)
        p = {px(rng), py(rng)};
    const int brush = doc.frame().brushSize();
    const QPoint first = points.front();
    const QRgb color = qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256));
    if (klvr::tool::isWarpTool(tool)) {
        // Indexed by the tool's distance from Drag, so the order must match the numbering of the
        // warp tools: a tool added or moved there needs the same change here.
        static const DistortType kinds[] = {DistortDrag, DistortGrow, DistortShrink, DistortProtect, DistortUnprotect,
                                            DistortReconstruct};
        const DistortType kind = kinds[tool - klvr::tool::Drag];
        // The random test has already taken a snapshot of this same state; taking one more before
        // the stroke must make no difference to it.
        doc.TakeUndoSnapshot();
        // The other warp tools act on the press itself. A drag needs movement, so a one-point drag
        // warps nothing and may leave no step.
        if (kind != DistortDrag)
            doc.warp(first, first, brush, kind);
        for (std::size_t i = 1; i < points.size(); ++i)
            doc.warp(points[i - 1], points[i], brush, kind);
        doc.finishWarpStroke();
        return;
    }
    doc.TakeUndoSnapshot();
    switch (tool) {
    case klvr::tool::Brush:
        doc.paintStroke(first, first, brush, color);
        for (std::size_t i = 1; i < points.size(); ++i)
            doc.paintStroke(points[i - 1], points[i], brush, color);
        break;
    case klvr::tool::Eraser:
        // The first dab erases the warp source and the segments after it the edited picture, so
        // one step can hold changes to both. Three points give one call on the first and two on
        // the second.
        doc.eraseStroke(CKelvaraDoc::EraseTarget::WarpSource, first, first, brush);
        for (std::size_t i = 1; i < points.size(); ++i)
            doc.eraseStroke(CKelvaraDoc::EraseTarget::Edited, points[i - 1], points[i], brush);
        break;
    case klvr::tool::Text: {
        QFont font;
        // Brush sizes go down to 4 in the random test; 4 and 5 are raised to a font of 6 pixels.
        font.setPixelSize(std::max(6, brush));
        doc.drawText(first, QStringLiteral("Ag"), font);
        break;
    }
    default: {
        static const klvr::draw::Shape shapes[] = {klvr::draw::Shape::Line, klvr::draw::Shape::Rectangle,
                                                   klvr::draw::Shape::FilledRectangle, klvr::draw::Shape::Ellipse,
                                                   klvr::draw::Shape::FilledEllipse};
        // Tools numbered from Line upwards pick the shape in the same order, and the remainder
        // keeps the index within the five entries. Only the first and last points count; with a
        // single point both corners coincide.
        doc.drawShape(shapes[(tool - klvr::tool::Line) % 5], first, points.back(), brush, color);
    }
    }
}

} // namespace

// Each test builds its own Job, so none depends on another's history. The random one checks the
// document against a simple model of what it should hold; the others fix single rules with known
// strokes and step counts.
class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void randomSequencesReturnEveryState_data();
    void randomSequencesReturnEveryState();
    void toggleWithoutHistoryMovesIsTheOneSlotSwap();
    void editAfterSteppingBackDropsLaterSteps();
    void budgetDropsOldestSteps();
    void stepsKeepOnlyWhatChanged();
};

void TestHistory::randomSequencesReturnEveryState_data()
{
    // The column names and types must match the QFETCH lines of the test, which look them up at
    // run time.
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("budget"); // bytes; 0: the default
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u})
        QTest::addRow("seed %u", seed) << seed << 0;
    // A budget this small makes the history drop steps during the run, which brings in the cases
    // where the stored undo state has lost its place.
    for (unsigned seed : {11u, 12u, 13u})
        QTest::addRow("seed %u small budget", seed) << seed << 60000;
}

// Runs 120 random operations and after each compares the document with a model: the list of states
// by absolute position, and the one state the toggle should return to. The model is updated from
// the rules, not read back from the undo store, so a disagreement shows in the round that causes
// it.
void TestHistory::randomSequencesReturnEveryState()
{
    QFETCH(unsigned, seed);
    QFETCH(int, budget);
    std::mt19937 rng(seed);
    // Between 150 by 100 and 189 by 139 pixels, so sizes are mostly not round numbers.
    const QSize size(150 + int(rng() % 40), 100 + int(rng() % 40));
    Job job(size);
    CKelvaraDoc& doc = job.doc;
    if (budget)
        doc.setHistoryBudget(std::size_t(budget));
    const klvr::History& history = doc.history();
    // The state at each absolute position; the position whose edited picture and mesh the
    // undo store must hold (the state the toggle returns to), and those bytes.
    std::vector<State> states{stateOf(doc)};
    long long storeAt = 0;
    State store = states.front();
    static const int tools[] = {klvr::tool::Drag,  klvr::tool::Grow,      klvr::tool::Shrink,
                                klvr::tool::Protect, klvr::tool::Unprotect, klvr::tool::Reconstruct,
                                klvr::tool::Brush, klvr::tool::Line,      klvr::tool::Rectangle,
                                klvr::tool::FilledRectangle, klvr::tool::Ellipse, klvr::tool::FilledEllipse,
                                klvr::tool::Text,  klvr::tool::Eraser};
    // Accepts one new step or none, as a stroke may miss the picture or change nothing. For a new
    // step the states ahead are cut off first: with six states and an edit at position 2, three
    // remain and the new one becomes number 3. If no step was made, nothing is recorded, and the
    // comparison at the end of the round catches a change that went without a step.
    const auto newStep = [&](long long before) {
        const long long at = job.at();
        if (at == before + 1) {
            states.resize(std::size_t(before + 1));
            states.push_back(stateOf(doc));
        }
        return at == before + 1 || at == before;
    };
    for (int round = 0; round < 120; ++round) {
        const auto fail = [&](const char* what) {
            return QStringLiteral("seed %1, round %2: %3").arg(seed).arg(round).arg(QLatin1String(what));
        };
        // Repeated entries are weights: out of twelve, four strokes, two toggles, two steps back
        // and one of each other operation. The divisor must equal the number of entries.
        const Op op = std::array{Op::Stroke, Op::Stroke, Op::Stroke, Op::Stroke, Op::Reset, Op::Toggle,
                                 Op::Toggle, Op::Back, Op::Back, Op::Forward, Op::Click, Op::Write}[rng() % 12];
        const long long before = job.at();
        // Setting this environment variable prints every round, to follow a failing seed.
        if (qEnvironmentVariableIsSet("KLVR_TRACE"))
            qInfo("round %d op %d at %lld count %d storeAt %lld", round, int(op), before, history.count(), storeAt);
        switch (op) {
        case Op::Stroke: {
            job.frame.m_nTool = tools[rng() % std::size(tools)];
            job.frame.m_bRebase = rng() % 3 == 0;
            job.frame.m_bMirrorStrokes = rng() % 4 == 0;
            job.frame.setBrushSize(4 + int(rng() % 50));
            const State was = stateOf(doc);
            // The snapshot alone: a re-base changes the state the user stands on (and the
            // steps ahead of it no longer lead anywhere), nothing that shows.
            doc.TakeUndoSnapshot();
            QVERIFY2(job.at() == before, qPrintable(fail("a snapshot moved the history")));
            if (job.frame.m_bRebase) {
                QVERIFY2(stateOf(doc).edited == was.edited, qPrintable(fail("a re-base changed the picture")));
                // The model forgets the states ahead, and the history must have done the same:
                // standing at its end means nothing is left to step forward to.
                states.resize(std::size_t(before + 1));
                QCOMPARE(doc.history().position(), doc.history().count());
            } else {
                QVERIFY2(stateOf(doc) == was, qPrintable(fail("a snapshot without re-base changed the job")));
            }
            // Recorded anew, because a re-base may have replaced the warp source and mesh at this
            // position.
            states[std::size_t(before)] = stateOf(doc);
            storeAt = before;
            store = states[std::size_t(before)];
            stroke(doc, job.frame.m_nTool, rng, size);
            // As the canvas does once the stroke has ended.
            doc.closeHistoryStep();
            QVERIFY2(newStep(before), qPrintable(fail("a stroke is not one step")));
            break;
        }
        case Op::Reset:
            doc.OnReset();
            // storeAt and store are left alone here: a Reset does not change what the toggle
            // returns to.
            QVERIFY2(newStep(before), qPrintable(fail("Reset is not one step")));
            break;
        case Op::Toggle: {
            const State here = stateOf(doc);
            // Worked out before the toggle, which may itself add or drop steps. Both ends count:
            // with 3 dropped and 5 kept, positions 3 to 8 are still held.
            const bool known = storeAt >= history.dropped() && storeAt <= history.dropped() + history.count();
            doc.OnUndoRedo();
            if (known) {
                QVERIFY2(job.at() == storeAt,
                         qPrintable(fail("the toggle went elsewhere")
                                    + QStringLiteral(" (from %1 to %2, stored %3; %4 dropped, %5 kept)")
                                          .arg(before)
                                          .arg(job.at())
                                          .arg(storeAt)
                                          .arg(history.dropped())
                                          .arg(history.count())));
            } else {
                // The store holds a state no longer in the history: the swap is a step.
                QVERIFY2(newStep(before), qPrintable(fail("an unplaced toggle is not one step")));
            }
            // Only the picture and mesh are compared, as the model's store stands for no more than
            // these two.
            QVERIFY2(stateOf(doc).edited == store.edited && stateOf(doc).mesh == store.mesh,
                     qPrintable(fail("the toggle did not bring the stored state")));
            // The state just left becomes the stored one, so a second toggle comes back to it.
            storeAt = before;
            store = here;
            break;
        }
        case Op::Back:
            doc.OnStepBackward();
            break;
        case Op::Forward:
            doc.OnStepForward();
            break;
        case Op::Click:
            // Zero to count() inclusive, as there is one more state than steps; an empty history
            // gives 0.
            doc.historyMoveTo(int(rng() % unsigned(history.count() + 1)));
            break;
        case Op::Write: {
            const Written written = writeWorkspace(doc);
            const State now = stateOf(doc);
            QVERIFY2(written.edited == now.edited && written.warpSource == now.warpSource && written.mesh == now.mesh,
                     qPrintable(fail("the workspace's current state")));
            QVERIFY2(written.undoEdited == packed(store.edited) && written.undoMesh == store.mesh,
                     qPrintable(fail("the workspace's undo state is not what the toggle returns to")));
            // Writing may happen at any point of the sequence, so it must not disturb the pictures
            // or the mesh.
            QVERIFY2(stateOf(doc) == now, qPrintable(fail("writing changed the job")));
            break;
        }
        }
        const long long at = job.at();
        // At the earliest kept position no step lies before, so the toggle's target is that
        // position itself: with 3 dropped, position 6 gives 5 and position 3 gives 3. A move that
        // went nowhere leaves the target as it was.
        if ((op == Op::Back || op == Op::Forward || op == Op::Click) && at != before) {
            // The toggle now undoes the step the user stands after.
            storeAt = std::max(history.dropped(), at - 1);
            store = states[std::size_t(storeAt)];
        }
        // Must come before the state comparison below, which uses this position as an index.
        QVERIFY2(at >= history.dropped() && std::size_t(at) < states.size(),
                 qPrintable(fail("position outside the known states")));
        // The last position the history can reach needs a recorded state: 3 dropped and 5 kept
        // require at least nine.
        QVERIFY2(history.dropped() + history.count() < (long long)states.size(),
                 qPrintable(fail("more steps than states")));
        QVERIFY2(stateOf(doc) == states[std::size_t(at)], qPrintable(fail("the state differs from the recorded one")));
        // Checked only between steps, not while one is open. At position 0 all kept steps lie
        // ahead of the user, and going over the budget is accepted there.
        if (budget && !history.isOpen())
            QVERIFY2(history.memoryBytes() <= std::size_t(budget) || history.position() == 0,
                     qPrintable(fail("over the budget")));
    }
    // Every state still in the history, walked to from the end, and back.
    for (int p = history.count(); p >= 0; --p) {
        doc.historyMoveTo(p);
        QVERIFY2(stateOf(doc) == states[std::size_t(history.dropped() + p)], qPrintable(QString::number(seed)));
    }
    // The way down undid the steps one at a time; the way up applies them again, so both
    // directions of each step are checked.
    for (int p = 0; p <= history.count(); ++p) {
        doc.historyMoveTo(p);
        QVERIFY2(stateOf(doc) == states[std::size_t(history.dropped() + p)], qPrintable(QString::number(seed)));
    }
}

namespace {

// A Drag stroke of `brush` from a to b, finished as the canvas finishes it.
void drag(Job& job, QPoint a, QPoint b, int brush)
{
    // Tool and brush size are set on the frame before the snapshot, so that they are in place when
    // the step begins; the tests later find both in the step's label.
    job.frame.m_nTool = klvr::tool::Drag;
    job.frame.setBrushSize(brush);
    job.doc.TakeUndoSnapshot();
    job.doc.warp(a, b, brush, DistortDrag);
    job.doc.finishWarpStroke();
    job.doc.closeHistoryStep();
}

} // namespace

void TestHistory::toggleWithoutHistoryMovesIsTheOneSlotSwap()
{
    Job job({200, 150});
    CKelvaraDoc& doc = job.doc;
    const State start = stateOf(doc);
    drag(job, {50, 50}, {70, 60}, 40);
    const State afterA = stateOf(doc);
    drag(job, {140, 90}, {120, 100}, 30);
    const State afterB = stateOf(doc);
    // Undo, redo: the last stroke only; a second toggle redoes.
    doc.OnUndoRedo();
    QCOMPARE(stateOf(doc), afterA);
    // The undone stroke now sits in the store, which is what lets the next toggle redo it.
    QCOMPARE(writeWorkspace(doc).undoMesh, afterB.mesh);
    doc.OnUndoRedo();
    QCOMPARE(stateOf(doc), afterB);
    QCOMPARE(writeWorkspace(doc).undoEdited, packed(afterA.edited));
    // Reset takes no snapshot: the toggle then brings back the state before the last stroke,
    // and the reset state goes into the store.
    doc.OnReset();
    // Two strokes and the Reset: the two toggles before it added no step.
    QCOMPARE(doc.history().count(), 3);
    const State reset = stateOf(doc);
    QCOMPARE(reset.edited, start.edited);
    // Goes from position 3 straight to position 1, over two steps, because the store still holds
    // the state from before the second stroke.
    doc.OnUndoRedo();
    QCOMPARE(stateOf(doc), afterA);
    const Written written = writeWorkspace(doc);
    QCOMPARE(written.undoEdited, packed(reset.edited));
    QCOMPARE(written.undoMesh, reset.mesh);
    doc.OnUndoRedo();
    QCOMPARE(stateOf(doc), reset);
}

void TestHistory::editAfterSteppingBackDropsLaterSteps()
{
    Job job({200, 150});
    CKelvaraDoc& doc = job.doc;
    std::vector<State> states{stateOf(doc)};
    for (int i = 0; i < 4; ++i) {
        // Brush sizes run from 20 to 23, so each step can be told apart by its label.
        drag(job, {30 + 35 * i, 40}, {40 + 35 * i, 70}, 20 + i);
        states.push_back(stateOf(doc));
    }
    QCOMPARE(doc.history().count(), 4);
    doc.OnStepBackward();
    doc.OnStepBackward();
    QCOMPARE(doc.history().position(), 2);
    QCOMPARE(stateOf(doc), states[2]);
    // The toggle undoes the step the user stands after, and redoes it.
    doc.OnUndoRedo();
    QCOMPARE(stateOf(doc), states[1]);
    doc.OnUndoRedo();
    QCOMPARE(stateOf(doc), states[2]);
    // Toggling between positions 2 and 1 keeps the two steps ahead; only a new edit drops them.
    QCOMPARE(doc.history().count(), 4);
    job.frame.m_nTool = klvr::tool::Brush;
    job.frame.setBrushSize(9);
    doc.TakeUndoSnapshot();
    doc.paintStroke({100, 100}, {120, 110}, 9, qRgb(255, 0, 0));
    doc.closeHistoryStep();
    // Two drags kept plus the brush stroke; the third and fourth drag are gone.
    QCOMPARE(doc.history().count(), 3);
    QCOMPARE(doc.history().position(), 3);
    QCOMPARE(doc.history().label(2).kind, klvr::tool::Brush);
    QCOMPARE(doc.history().label(2).brushSize, 9);
    // Label i belongs to the step from state i to state i + 1, so label 1 is the second drag, of
    // size 21.
    QCOMPARE(doc.history().label(1).brushSize, 21);
    doc.OnStepForward(); // nothing ahead
    QCOMPARE(doc.history().position(), 3);
    doc.historyMoveTo(0);
    QCOMPARE(stateOf(doc), states[0]);
}

void TestHistory::budgetDropsOldestSteps()
{
    Job job({256, 192});
    CKelvaraDoc& doc = job.doc;
    std::vector<State> states{stateOf(doc)};
    for (int i = 0; i < 10; ++i) {
        drag(job, {20 + 20 * i, 30 + 12 * i}, {40 + 20 * i, 60 + 10 * i}, 60);
        states.push_back(stateOf(doc));
    }
    const klvr::History& history = doc.history();
    QCOMPARE(history.dropped(), 0);
    const std::size_t all = history.memoryBytes();
    // Taken from the measured size, not a fixed number, so steps must be dropped however well they
    // compress.
    const std::size_t budget = all / 3;
    doc.setHistoryBudget(budget);
    // The lower budget takes effect at once, without waiting for the next step.
    QVERIFY(history.dropped() > 0);
    QVERIFY(history.memoryBytes() <= budget);
    // Dropping moves steps from one count to the other; the absolute position of the latest state
    // stays 10.
    QCOMPARE(history.dropped() + history.count(), 10);
    // The earliest state kept comes back; earlier ones are gone.
    doc.historyMoveTo(0);
    QCOMPARE(stateOf(doc), states[std::size_t(history.dropped())]);
    doc.historyMoveTo(history.count());
    QCOMPARE(stateOf(doc), states.back());
    // The toggle's stored state was dropped with its step: the toggle still swaps, as a step.
    doc.setHistoryBudget(1);
    // One byte holds no step, so only the current state is left in the history.
    QCOMPARE(history.count(), 0);
    const State here = stateOf(doc);
    doc.OnUndoRedo();
    // Eleven states were recorded, so this is number 9, the one before the last drag. It can only
    // come from the undo store now.
    QCOMPARE(stateOf(doc).edited, states[states.size() - 2].edited);
    doc.OnUndoRedo();
    QCOMPARE(stateOf(doc).edited, here.edited);
}

void TestHistory::stepsKeepOnlyWhatChanged()
{
    Job job({1000, 800});
    CKelvaraDoc& doc = job.doc;
    // One second early, so that a label time cut to whole seconds would still pass.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    job.frame.m_nTool = klvr::tool::Brush;
    job.frame.setBrushSize(12);
    doc.TakeUndoSnapshot();
    doc.paintStroke({500, 400}, {540, 410}, 12, qRgb(0, 255, 0));
    doc.closeHistoryStep();
    const klvr::History& history = doc.history();
    QCOMPARE(history.count(), 1);
    // A few tiles of difference, compressed: far below the picture's 3.2 MB.
    QVERIFY2(history.stepBytes(0) < 20000, qPrintable(QString::number(history.stepBytes(0))));
    QCOMPARE(history.label(0).kind, klvr::tool::Brush);
    QCOMPARE(history.label(0).brushSize, 12);
    QVERIFY(history.label(0).time >= start && history.label(0).time <= QDateTime::currentDateTime());
    // A snapshot with nothing after it is no step.
    doc.TakeUndoSnapshot();
    // Closing must notice that nothing differs from the snapshot and add no empty entry.
    doc.closeHistoryStep();
    QCOMPARE(history.count(), 1);
}

// The generated moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestHistory)
#include "test_history.moc"

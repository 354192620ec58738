// The face's sliders as operations of the job, on a stand-in face (no model): each slider's
// effect measured by following the landmarks through the mesh, the sliders' model and its
// parsing, Undo and Reset, and random sequences of slider moves mixed with strokes.
#include "common/FrameState.h"
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "face/FaceMorph.h"
#include "face/FaceSliders.h"
#include "support/BasicFrameState.h"
#include "support/FaceFixtures.h"
#include "support/FaceMeasures.h"
#include "support/Fixtures.h"
#include "support/ScriptedCorePrompt.h"
#include "warp/VertexCodec.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <random>

using klvr::face::Face;
using klvr::face::FaceSliders;
using klvr::face::Side;
using klvr::face::Slider;

namespace {

using Points = klvr::test::FacePoints;
using klvr::test::SliderCase;

// A ready job: a drawn face, its picture loaded in a document, and the face handed over without a
// search. The member order matters: face is built first because the picture is drawn from it, and
// doc comes after frame and prompt because it is built from them and must be destroyed before
// them.
struct FaceJob {
    // The face sits at half the width and 0.4 of the height, so the default picture has it at
    // (320, 208), tilted by 20 degrees.
    explicit FaceJob(QSize size = {640, 520}, double degrees = 20, double eyeDistance = 150)
        : face(klvr::test::standInFace(QPointF(size.width() / 2.0, size.height() * 0.4), eyeDistance, degrees))
    {
        // Above both sides of every picture loaded here (the largest is 700 x 600), as the tests
        // use the face's picture coordinates directly on the mesh and the edited picture.
        frame.m_nMaxImageSize = 4000;
        // A QVERIFY here would only leave the constructor and let the test go on with no picture;
        // qFatal ends the run.
        if (!doc.OnNewDocument(klvr::dibFromImage(klvr::test::pictureOfFace(size, face)), QStringLiteral("face")))
            qFatal("picture not accepted");
        doc.setFaces({face});
    }
    Face face;
    klvr::test::BasicFrameState frame;
    klvr::test::ScriptedCorePrompt prompt;
    CKelvaraDoc doc{frame, prompt};
};

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// No cell of the mesh is turned over: each pixel's quad keeps its orientation.
bool unfolded(const klvr::OffsetMesh& mesh, QString* where)
{
    // Where a vertex stands now, in pixels: its place in the row by row grid plus its stored
    // displacement, converted from the codec's units.
    const auto at = [&](int x, int y) {
        const _VERTEX& v = mesh.offsets()[std::ptrdiff_t(y) * mesh.columns() + x];
        return QPointF(x + warp::DisplacementX(v) / warp::kUnitsPerPixel, y + warp::DisplacementY(v) / warp::kUnitsPerPixel);
    };
    for (int y = 0; y + 1 < mesh.rows(); ++y)
        for (int x = 0; x + 1 < mesh.columns(); ++x) {
            const QPointF a = at(x, y), b = at(x + 1, y), c = at(x, y + 1), d = at(x + 1, y + 1);
            // Twice the signed area of the triangle o, p, q. With y pointing down, a cell at rest
            // gives +1: for a = (0,0), b = (1,0), c = (0,1) it is 1 * 1 - 0 * 0.
            const auto cross = [](QPointF o, QPointF p, QPointF q) {
                return (p.x() - o.x()) * (q.y() - o.y()) - (p.y() - o.y()) * (q.x() - o.x());
            };
            // The cell is split along its b-c diagonal, and both halves must keep a positive area.
            // If b slides to x = -0.2 the first half gives -0.2, a fold. Zero counts as a failure
            // too, so a cell squeezed flat is also caught.
            if (cross(a, b, c) <= 0 || cross(d, c, b) <= 0) {
                *where = QStringLiteral("cell %1,%2").arg(x).arg(y);
                return false;
            }
        }
    return true;
}

} // namespace

// Each test builds its own document or sliders, so no state passes between them and they can run
// alone. Qt Test calls the slot with the _data suffix first and then runs the test of the same
// name once per row.
class TestFaceSliders : public QObject {
    Q_OBJECT
private slots:
    void namesAndParsing_data();
    void namesAndParsing();
    void linkedSides();
    void sliderEffects_data();
    void sliderEffects();
    void tiltAndSmile();
    void outsideTheMarginNothingChanges();
    void protectionIsKept();
    void undoRedoAndReset();
    void historyCarriesTheSliders();
    void historyBeforeTheFaceWasFound();
    void randomSequences();
    void keptInWorkspace();
};

void TestFaceSliders::namesAndParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // The accepted rows include both ends of the range, -100 and 100, while 101 is refused:
    // parsing rejects what setValue() would clamp. An empty text is an error, not a set of sliders
    // at rest.
    QTest::newRow("one") << "eye-size=40" << true;
    QTest::newRow("several") << "nose-width=-30,smile=100,forehead=-100" << true;
    QTest::newRow("spaces") << "jawline = 20 , chin-height=5" << true;
    QTest::newRow("unknown name") << "eye-colour=10" << false;
    QTest::newRow("too large") << "smile=101" << false;
    QTest::newRow("not a number") << "smile=lots" << false;
    QTest::newRow("fraction") << "smile=1.5" << false;
    QTest::newRow("no value") << "smile" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFaceSliders::namesAndParsing()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QString error;
    const auto parsed = FaceSliders::parse(text, &error);
    QCOMPARE(parsed.has_value(), accepted);
    // An error message is there exactly when the text is refused, so a caller may rely on either
    // sign.
    QCOMPARE(error.isEmpty(), accepted);
    if (parsed) {
        // The text is taken apart again here, apart from the parser, so that each value is
        // compared with what was written. The text names no side, so both sides must carry the
        // same value.
        for (const QString& item : text.split(QLatin1Char(','))) {
            const auto slider = klvr::face::sliderFromName(item.section(QLatin1Char('='), 0, 0).trimmed());
            QVERIFY(slider);
            QCOMPARE(parsed->value(*slider, Side::Left), item.section(QLatin1Char('='), 1).trimmed().toInt());
            QCOMPARE(parsed->value(*slider, Side::Right), parsed->value(*slider, Side::Left));
        }
    }
    // Every name reads back as itself.
    for (int i = 0; i < klvr::face::kSliderCount; ++i)
        QCOMPARE(klvr::face::sliderFromName(klvr::face::sliderName(Slider(i))), std::optional<Slider>(Slider(i)));
}

void TestFaceSliders::linkedSides()
{
    FaceSliders s;
    s.setValue(Slider::EyeSize, 30, Side::Right);
    QCOMPARE(s.value(Slider::EyeSize, Side::Left), 30); // linked by default
    // Unlinking leaves both values at 30; only what is set afterwards differs by side.
    s.setLinked(Slider::EyeSize, false);
    s.setValue(Slider::EyeSize, -20, Side::Right);
    QCOMPARE(s.value(Slider::EyeSize, Side::Left), 30);
    QCOMPARE(s.value(Slider::EyeSize, Side::Right), -20);
    // Linking again makes the left side win: the right goes from -20 to 30.
    s.setLinked(Slider::EyeSize, true);
    QCOMPARE(s.value(Slider::EyeSize, Side::Right), 30);
    // Out of range values are clamped here, 250 to 100, not refused as in parse().
    s.setValue(Slider::NoseWidth, 250);
    QCOMPARE(s.value(Slider::NoseWidth), 100);
    s.setLinked(Slider::NoseWidth, false); // one-sided features have no link
    QVERIFY(s.linked(Slider::NoseWidth));
}

void TestFaceSliders::sliderEffects_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("value");
    // The slider travels as its number, which the test also uses as the index into sliderCases(),
    // so that list must stand in the order of the enum.
    for (int i = 0; i < klvr::face::kSliderCount; ++i)
        for (int v : {-100, -50, 50, 100})
                QTest::addRow("%s %d", qPrintable(klvr::face::sliderName(Slider(i))), v) << i << v;
}

// Each slider scales what it names by 1 + 0.3 v / 100 (followed through the mesh), and the
// landmarks it does not name stay within 1.5 % of the eye distance, on a tilted face.
void TestFaceSliders::sliderEffects()
{
    QFETCH(int, slider);
    QFETCH(int, value);
    FaceJob job;
    // Kept in a variable because c refers into it; a reference into a temporary list would dangle.
    const std::vector<SliderCase> cases = klvr::test::sliderCases();
    const SliderCase& c = cases[std::size_t(slider)];
    FaceSliders sliders;
    sliders.setValue(c.slider, value);
    // An empty result is accepted for the forehead only. Every other slider must report a change
    // at all four values.
    QVERIFY(!job.doc.applyFaceSliders(sliders).isEmpty() || c.slider == Slider::Forehead);
    QCOMPARE(job.doc.faceState().sliders, sliders);
    QString where;
    QVERIFY2(unfolded(*job.doc.mesh(), &where), qPrintable(where));
    const Points after = klvr::test::followedThroughMesh(*job.doc.mesh(), job.face.points);
    const auto frame = klvr::face::FaceFrame::of(job.face);
    // The four values give factors of 0.7, 0.85, 1.15 and 1.3.
    const double factor = 1 + 0.3 * value / 100.0;
    for (const auto& m : c.measures) {
        const double measured = m.size(after, frame) / m.size(job.face.points, frame);
        // The tolerance is relative to the factor: at +100 a size may come out between 1.248 and
        // 1.352 times its resting size. The eyes' turn and the mouth corners' lift are checked in
        // tiltAndSmile().
        QVERIFY2(std::abs(measured / factor - 1) < 0.04,
                 qPrintable(QStringLiteral("%1: %2 asked %3").arg(QLatin1String(m.what)).arg(measured).arg(factor)));
    }
    for (int i = 0; i < klvr::face::kPointCount; ++i) {
        if (klvr::test::namesPoint(c, i))
            continue;
        const double moved = distance(after[std::size_t(i)], job.face.points[std::size_t(i)]);
        // With an eye distance of 150 px this allows 2.25 px.
        QVERIFY2(moved < 0.015 * frame.unit, qPrintable(QStringLiteral("landmark %1 moved %2 px").arg(i).arg(moved)));
    }
}

void TestFaceSliders::tiltAndSmile()
{
    FaceJob job;
    const auto frame = klvr::face::FaceFrame::of(job.face);
    FaceSliders s;
    s.setValue(Slider::EyeTilt, 100);
    s.setValue(Slider::Smile, 100);
    job.doc.applyFaceSliders(s);
    const Points after = klvr::test::followedThroughMesh(*job.doc.mesh(), job.face.points);
    // Outer corners up: the left eye's line from outer to inner corner turns down, the right's
    // from inner to outer corner turns up, 15 degrees each.
    const auto turn = [&](Side side) {
        // Taken as a difference from the resting face, so the face's own tilt and the slant the
        // eyes already had drop out.
        return klvr::test::eyeTurn(after, frame, side) - klvr::test::eyeTurn(job.face.points, frame, side);
    };
    QVERIFY2(std::abs(turn(Side::Left) - 15) < 1.0, qPrintable(QString::number(turn(Side::Left))));
    // The right eye's turn should be -15, so adding 15 should leave nearly nothing.
    QVERIFY2(std::abs(turn(Side::Right) + 15) < 1.0, qPrintable(QString::number(turn(Side::Right))));
    // The corners rise by 0.15 of the mouth's half width against the lips' middle.
    const double halfWidth = klvr::test::mouthHalfWidth(job.face.points);
    // The lips' height above the corners shrinks as the corners rise: if it goes from 10 to 4, the
    // corners rose by 6. Measuring against the lips leaves out a shift of the whole mouth.
    const double rise = klvr::test::lipAboveCorners(job.face.points, frame) - klvr::test::lipAboveCorners(after, frame);
    // A tenth of the asked rise is allowed either way: for a half width of 60 px that is 9 px,
    // give or take 0.9.
    QVERIFY2(std::abs(rise - 0.15 * halfWidth) < 0.1 * 0.15 * halfWidth, qPrintable(QString::number(rise)));
}

void TestFaceSliders::outsideTheMarginNothingChanges()
{
    for (double degrees : {0.0, 35.0, -40.0}) {
        FaceJob job({700, 600}, degrees, 140);
        FaceSliders s;
        // Every slider at once at one end of its range, neighbours in opposite directions, so that
        // their effects add up to a hard case for the margin.
        for (int i = 0; i < klvr::face::kSliderCount; ++i)
            s.setValue(Slider(i), i % 2 ? 100 : -100);
        job.doc.applyFaceSliders(s);
        const QPolygonF ring = klvr::face::faceMarginRing(job.face);
        const QImage& edited = *job.doc.edited();
        const QImage& original = *job.doc.original();
        int inside = 0;
        for (int y = 0; y < edited.height(); ++y)
            for (int x = 0; x < edited.width(); ++x) {
                if (ring.containsPoint(QPointF(x, y), Qt::OddEvenFill)) {
                    // Changed pixels inside the ring are counted, for the check after the loops.
                    inside += edited.pixel(x, y) != original.pixel(x, y);
                    continue;
                }
                // A pixel reads its four corners; one a pixel away from the ring reads none inside.
                bool near = false;
                for (QPointF d : {QPointF(-1.5, -1.5), QPointF(1.5, -1.5), QPointF(-1.5, 1.5), QPointF(1.5, 1.5)})
                    near |= ring.containsPoint(QPointF(x, y) + d, Qt::OddEvenFill);
                // Pixels in the narrow band along the ring are left out of the comparison, since
                // they may read a corner that did move.
                if (!near && edited.pixel(x, y) != original.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 outside the margin changed at %3 degrees").arg(x).arg(y).arg(degrees)));
            }
        // Without this the test would also pass if the sliders had done nothing.
        QVERIFY(inside > 1000);
    }
}

void TestFaceSliders::protectionIsKept()
{
    FaceJob job;
    // Protect the left eye and its surroundings fully.
    const QPointF eye = klvr::face::leftEyeCentre(job.face);
    job.doc.TakeUndoSnapshot();
    // Start and end are the same point, so the stroke drags nothing, and it is repeated to build
    // protection up to the maximum. The count of protectedSeen below proves that enough vertices
    // got there.
    for (int k = 0; k < 4; ++k)
        job.doc.warp(eye.toPoint(), eye.toPoint(), 90, DistortProtect);
    // A deep copy of the raw offsets, needed because the sliders change the mesh that offsets()
    // points into.
    const QByteArray before(reinterpret_cast<const char*>(job.doc.mesh()->offsets()), qsizetype(job.doc.mesh()->offsetBytes()));
    FaceSliders s;
    s.setValue(Slider::EyeSize, 100);
    s.setValue(Slider::NoseWidth, 100);
    job.doc.applyFaceSliders(s);
    const _VERTEX* was = reinterpret_cast<const _VERTEX*>(before.constData());
    const _VERTEX* now = job.doc.mesh()->offsets();
    int protectedSeen = 0, movedUnprotected = 0;
    for (std::size_t k = 0; k < job.doc.mesh()->vertexCount(); ++k) {
        // Holds for every vertex, partly protected ones included; only those at the maximum must
        // also keep their place exactly.
        QCOMPARE(warp::Protection(now[k]), warp::Protection(was[k]));
        if (warp::Protection(was[k]) == warp::kProtectionMax) {
            ++protectedSeen;
            QCOMPARE(warp::DisplacementX(now[k]), warp::DisplacementX(was[k]));
            QCOMPARE(warp::DisplacementY(now[k]), warp::DisplacementY(was[k]));
        } else {
            // Only sideways movement is counted, which is enough to show that the sliders worked
            // outside the protected area.
            movedUnprotected += warp::DisplacementX(now[k]) != warp::DisplacementX(was[k]);
        }
    }
    QVERIFY(protectedSeen > 1000);
    QVERIFY(movedUnprotected > 1000); // the nose still widened
}

void TestFaceSliders::undoRedoAndReset()
{
    FaceJob job;
    FaceSliders s;
    s.setValue(Slider::MouthWidth, 60);
    job.doc.applyFaceSliders(s);
    // edited() gives the document's own picture, which later edits change, so each state to
    // compare with is copied.
    const QImage first = job.doc.edited()->copy();
    s.setValue(Slider::NoseWidth, -70);
    job.doc.beginFaceEdit();
    // The live values are -10, -30, -50 and -70. The whole set is passed each time, so the mouth's
    // 60 stays in force throughout.
    for (int v = -10; v >= -70; v -= 20) { // a drag: live steps, one Undo step
        s.setValue(Slider::NoseWidth, v);
        job.doc.changeFace(job.face, s);
    }
    job.doc.finishFaceEdit();
    QVERIFY(job.doc.IsModified());
    const QImage second = job.doc.edited()->copy();
    QVERIFY(first != second);
    // One call must undo the whole drag: landing on the -50 state would mean the live steps had
    // been recorded one by one. The next call brings the drag back, as this command toggles
    // between two states.
    job.doc.OnUndoRedo();
    QCOMPARE(*job.doc.edited(), first);
    QCOMPARE(job.doc.faceState().sliders.value(Slider::NoseWidth), 0);
    QCOMPARE(job.doc.faceState().sliders.value(Slider::MouthWidth), 60);
    job.doc.OnUndoRedo();
    QCOMPARE(*job.doc.edited(), second);
    QCOMPARE(job.doc.faceState().sliders.value(Slider::NoseWidth), -70);
    job.doc.OnReset();
    QCOMPARE(*job.doc.edited(), *job.doc.original());
    QVERIFY(!job.doc.faceState().sliders.anyValue());
    // Reset clears the sliders but keeps the face, so they can be used again without another
    // search.
    QVERIFY(job.doc.faceState().face.has_value());
}

// Each step of the history carries the face's state with its pictures: stepping back and
// forward shows the sliders as they were at that step, and the toggle after a history move
// swaps the face's state with the pictures.
void TestFaceSliders::historyCarriesTheSliders()
{
    FaceJob job;
    FaceSliders first;
    first.setValue(Slider::NoseWidth, 60);
    job.doc.applyFaceSliders(first);
    // A brush stroke between two slider moves: the sliders stay as they were.
    job.doc.TakeUndoSnapshot();
    job.doc.warp(QPoint(100, 400), QPoint(110, 405), 30, DistortDrag);
    job.doc.finishWarpStroke();
    job.doc.closeHistoryStep();
    FaceSliders second = first;
    second.setLinked(Slider::EyeSize, false);
    second.setValue(Slider::EyeSize, -40, Side::Right);
    job.doc.applyFaceSliders(second);
    // Slider move, stroke, slider move: each applyFaceSliders() call is one step.
    QCOMPARE(job.doc.history().position(), 3);

    std::vector<QImage> pictures;
    for (int position = 3; position >= 0; --position) {
        if (position < 3)
            job.doc.OnStepBackward();
        QCOMPARE(job.doc.history().position(), position);
        // Walking backward and inserting at the front makes pictures[n] the picture at position n.
        pictures.insert(pictures.begin(), job.doc.edited()->copy());
        // Position 3 has the second set, 2 and 1 the first, since the stroke between them moved no
        // slider, and 0 has every slider at rest.
        const FaceSliders expected = position == 3 ? second : position >= 1 ? first : FaceSliders();
        QVERIFY2(job.doc.faceState().sliders == expected, qPrintable(QString::number(position)));
        QVERIFY(job.doc.faceState().face.has_value());
    }
    QCOMPARE(pictures[0], *job.doc.original());
    // From position 0 to 2, the state just after the stroke.
    job.doc.OnStepForward();
    job.doc.OnStepForward();
    QCOMPARE(job.doc.faceState().sliders, first);
    QCOMPARE(*job.doc.edited(), pictures[2]);
    // The toggle now goes back to the state before the stroke, sliders included, and returns.
    job.doc.OnUndoRedo();
    QCOMPARE(*job.doc.edited(), pictures[1]);
    QCOMPARE(job.doc.faceState().sliders, first);
    job.doc.OnUndoRedo();
    QCOMPARE(*job.doc.edited(), pictures[2]);
    job.doc.OnStepBackward(); // to the first slider move
    job.doc.OnUndoRedo();     // toggles to the state before it: no slider moved
    QCOMPARE(*job.doc.edited(), pictures[0]);
    QVERIFY(!job.doc.faceState().sliders.anyValue());
    job.doc.OnUndoRedo();
    QCOMPARE(*job.doc.edited(), pictures[1]);
    QCOMPARE(job.doc.faceState().sliders, first);
    // A slider move from a step taken back drops the steps ahead, as any edit does.
    FaceSliders third;
    third.setValue(Slider::Smile, 50);
    job.doc.applyFaceSliders(third);
    // Count and position are equal when no step lies ahead: the stroke and the second slider move
    // can no longer be reached.
    QCOMPARE(job.doc.history().count(), job.doc.history().position());
    job.doc.OnStepBackward();
    QCOMPARE(job.doc.faceState().sliders, first);
    // A moved point is kept with its step too.
    job.doc.OnStepForward();
    // The face is copied, changed and handed back through changeFace(); the document then marks
    // its points as moved.
    Face moved = *job.doc.faceState().face;
    moved.points[33] += QPointF(2, 1);
    job.doc.beginFaceEdit();
    job.doc.changeFace(moved, third);
    job.doc.finishFaceEdit();
    QVERIFY(job.doc.faceState().pointsMoved);
    job.doc.OnStepBackward();
    QVERIFY(!job.doc.faceState().pointsMoved);
    QCOMPARE(job.doc.faceState().face->points, job.face.points);
    job.doc.OnStepForward();
    QCOMPARE(job.doc.faceState().face->points, moved.points);
}

// Steps taken before the face was found keep the face found later when the user steps back
// to them.
void TestFaceSliders::historyBeforeTheFaceWasFound()
{
    // Built by hand, because FaceJob hands over the face at once and this test needs a stroke
    // before that.
    klvr::test::BasicFrameState frame;
    frame.m_nMaxImageSize = 4000;
    klvr::test::ScriptedCorePrompt prompt;
    CKelvaraDoc doc(frame, prompt);
    const Face face = klvr::test::standInFace(QPointF(320, 200), 150, 10);
    QVERIFY(doc.OnNewDocument(klvr::dibFromImage(klvr::test::pictureOfFace({640, 520}, face)), QStringLiteral("face")));
    doc.TakeUndoSnapshot();
    doc.warp(QPoint(60, 460), QPoint(70, 470), 30, DistortDrag);
    doc.finishWarpStroke();
    doc.closeHistoryStep();
    doc.setFaces({face});
    FaceSliders s;
    s.setValue(Slider::MouthWidth, -50);
    doc.applyFaceSliders(s);
    // Two steps back: over the slider move, then over the stroke made while no face was known.
    doc.OnStepBackward();
    doc.OnStepBackward();
    QCOMPARE(doc.history().position(), 0);
    QVERIFY(doc.faceState().face.has_value());
    QVERIFY(!doc.faceState().sliders.anyValue());
    doc.OnStepForward();
    doc.OnStepForward();
    QCOMPARE(doc.faceState().sliders, s);
}

// Slider moves mixed with brush strokes (mirrored or not, re-based or not), protection, Undo
// and Reset: never a fold, protection never changed by a slider, nothing outside the margin
// changed by a slider, and Reset gives back the original.
void TestFaceSliders::randomSequences()
{
    // Fixed seeds let a failure be run again. The sequence also depends on the standard library,
    // as the way a distribution draws its numbers is not laid down by the standard.
    const quint32 base = 20261218;
    for (quint32 seed = base; seed < base + 6; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        FaceJob job({360, 320}, pick(-40, 40), pick(70, 100));
        const QPolygonF ring = klvr::face::faceMarginRing(job.face);
        // Held through all edits, Undo and Reset, while offsets() is asked for afresh whenever the
        // vertices are read.
        const klvr::OffsetMesh& mesh = *job.doc.mesh();
        FaceSliders sliders;
        for (int step = 0; step < 30; ++step) {
            // Out of ten draws, four are slider moves, three strokes, two Undo and one Reset. Undo
            // or Reset may come first, before there is any edit.
            const int what = pick(0, 9);
            const QByteArray before(reinterpret_cast<const char*>(mesh.offsets()), qsizetype(mesh.offsetBytes()));
            const QString context = QStringLiteral("seed %1 step %2 op %3").arg(seed).arg(step).arg(what);
            if (what <= 3) {
                const Slider s = Slider(pick(0, klvr::face::kSliderCount - 1));
                if (klvr::face::hasSides(s) && pick(0, 3) == 0)
                    sliders.setLinked(s, !sliders.linked(s));
                sliders.setValue(s, pick(-100, 100), pick(0, 1) ? Side::Left : Side::Right);
                job.doc.applyFaceSliders(sliders);
                const _VERTEX* was = reinterpret_cast<const _VERTEX*>(before.constData());
                for (int y = 0; y < mesh.rows(); ++y)
                    for (int x = 0; x < mesh.columns(); ++x) {
                        const _VERTEX a = was[y * mesh.columns() + x], b = mesh.offsets()[y * mesh.columns() + x];
                        QVERIFY2(warp::Protection(a) == warp::Protection(b), qPrintable(context));
                        // Whole numbers are pixel centres and the vertices are pixel corners, so
                        // vertex 100,80 is looked up in the ring at 99.5,79.5.
                        if (warp::Protection(a) == warp::kProtectionMax || !ring.containsPoint(QPointF(x - 0.5, y - 0.5), Qt::OddEvenFill))
                            QVERIFY2(a.x == b.x && a.y == b.y, qPrintable(context + QStringLiteral(" vertex %1,%2").arg(x).arg(y)));
                    }
            } else if (what <= 6) {
                job.frame.setMirrorStrokes(pick(0, 1));
                job.frame.m_bRebase = pick(0, 3) == 0;
                const DistortType kind = std::array{DistortGrow, DistortShrink, DistortDrag, DistortProtect}[std::size_t(pick(0, 3))];
                QPoint p(pick(20, 340), pick(20, 300));
                job.doc.TakeUndoSnapshot();
                for (int k = 0; k < 5; ++k) {
                    // Each piece starts where the last one ended, up to 8 px away on each axis.
                    // Five of them can carry a stroke starting 20 px from the edge out of the
                    // picture, which must be survived too.
                    const QPoint q = p + QPoint(pick(-8, 8), pick(-8, 8));
                    job.doc.warp(p, q, pick(20, 60), kind);
                    p = q;
                }
                job.doc.finishWarpStroke();
                job.frame.m_bRebase = false;
                // Read back after each step that is not a slider move, so that the next move
                // starts from the document's state and not from values already undone or reset.
                sliders = job.doc.faceState().sliders;
            } else if (what <= 8) {
                job.doc.OnUndoRedo();
                sliders = job.doc.faceState().sliders;
            } else {
                job.doc.OnReset();
                QVERIFY2(*job.doc.edited() == *job.doc.original(), qPrintable(context));
                QVERIFY2(!job.doc.faceState().sliders.anyValue(), qPrintable(context));
                sliders = job.doc.faceState().sliders;
            }
            QString where;
            // Checked after every kind of step, so the failing operation is the one named in the
            // context.
            QVERIFY2(unfolded(mesh, &where), qPrintable(context + QLatin1Char(' ') + where));
        }
    }
}

// Slider values, links and moved points come back on reopening; a job with a face whose sliders
// were never used writes no face record.
void TestFaceSliders::keptInWorkspace()
{
    QTemporaryDir dir;
    FaceJob plain;
    QVERIFY(plain.doc.SaveWorkspaceAs(dir.filePath("plain.klvr")));
    const QByteArray plainBytes = klvr::test::readBytes(dir.filePath("plain.klvr"));
    QVERIFY(!plainBytes.isEmpty());
    // The raw bytes are searched for the record's tag; the same search on the used job below shows
    // that it does find one.
    QVERIFY(!plainBytes.contains("FACE"));

    FaceJob used;
    FaceSliders s;
    s.setValue(Slider::NoseWidth, -40);
    s.setLinked(Slider::Smile, false);
    // Unlinked first, so the right side's 70 leaves the left side at 0 and the file has to keep
    // the two apart.
    s.setValue(Slider::Smile, 70, Side::Right);
    used.doc.applyFaceSliders(s);
    Face moved = *used.doc.faceState().face;
    moved.points[30] += QPointF(3, -2);
    used.doc.beginFaceEdit();
    used.doc.changeFace(moved, s);
    used.doc.finishFaceEdit();
    QVERIFY(used.doc.SaveWorkspaceAs(dir.filePath("used.klvr")));
    QVERIFY(klvr::test::readBytes(dir.filePath("used.klvr")).contains("FACE"));
    // This job already has a picture and a face with its sliders at rest; opening must replace
    // that state with the stored one.
    FaceJob reopened;
    QVERIFY(reopened.doc.OnOpenDocument(dir.filePath("used.klvr")));
    QCOMPARE(reopened.doc.faceState(), used.doc.faceState());
    QVERIFY(reopened.doc.faceState().pointsMoved);
    QCOMPARE(reopened.doc.faceState().sliders.value(Slider::Smile, Side::Right), 70);
    // The pictures must match pixel for pixel, so the stored warp has to come back without loss.
    QCOMPARE(*reopened.doc.edited(), *used.doc.edited());
}

// Runs without a window system. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFaceSliders)
#include "test_face_sliders.moc"

// Whole strokes of every tool driven through the document alone (no widgets), as the tools
// issue them: a snapshot and the first operation at the press, operations at the ticks and
// moves, the last one at the release. Checked by what they leave behind: the pixels, the mesh,
// the undo state, the Preview and the rectangles the document announces.
#include "common/CommandIds.h"
#include "common/FrameState.h"
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "support/BasicFrameState.h"
#include "support/Fixtures.h"
#include "support/ScriptedCorePrompt.h"

#include <QFont>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>
#include <random>

namespace {

// A picture whose every pixel is different.
QImage gradient(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 3) & 255, (y * 5) & 255, (x + 2 * y) & 255));
    return picture;
}

// A frame state that keeps what the Preview bar was last given.
class PreviewFrame : public klvr::test::BasicFrameState {
public:
    void UpdatePreview(const QImage* picture, bool blank) override
    {
        BasicFrameState::UpdatePreview(picture, blank);
        if (picture)
            previewed = picture->copy();
    }
    QImage previewed;
};

QByteArray meshBytes(const CKelvaraDoc& doc)
{
    const klvr::OffsetMesh& mesh = *doc.mesh();
    return QByteArray(reinterpret_cast<const char*>(mesh.offsets()), qsizetype(mesh.offsetBytes()));
}

bool meshIsZero(const CKelvaraDoc& doc)
{
    const QByteArray bytes = meshBytes(doc);
    return std::all_of(bytes.begin(), bytes.end(), [](char b) { return b == 0; });
}

// The smallest rectangle holding every pixel that differs between a and b.
QRect differing(const QImage& a, const QImage& b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The rows of mesh vertices that differ between two offset dumps, as picture rows.
std::pair<int, int> differingRows(const QByteArray& a, const QByteArray& b, int columns)
{
    const qsizetype row = qsizetype(columns) * qsizetype(sizeof(_VERTEX));
    int first = -1, last = -1;
    for (qsizetype r = 0; r * row < a.size(); ++r)
        if (std::memcmp(a.constData() + r * row, b.constData() + r * row, std::size_t(row)) != 0) {
            if (first < 0)
                first = int(r);
            last = int(r);
        }
    return {first, last};
}

// One job and what it announced.
struct Job {
    explicit Job(QSize size = {160, 120}, const QImage& picture = {})
    {
        frame.m_nMaxImageSize = 4000;
        if (!doc.OnNewDocument(klvr::dibFromImage(picture.isNull() ? gradient(size.width(), size.height()) : picture),
                               QStringLiteral("job")))
            qFatal("picture not accepted");
        doc.SetModifiedFlag(false);
        announced.clear();
    }
    // The union of the rectangles announced so far; each is checked to lie in the picture.
    QRect announcedUnion() const
    {
        QRect all;
        for (const QList<QVariant>& signal : announced) {
            const QRect rect = signal.at(0).toRect();
            if (rect.isEmpty() || !doc.edited()->rect().contains(rect))
                return QRect(-1, -1, 1, 1); // fails any containment check below
            all |= rect;
        }
        return all;
    }

    PreviewFrame frame;
    klvr::test::ScriptedCorePrompt prompt;
    CKelvaraDoc doc{frame, prompt};
    QSignalSpy announced{&doc, &CKelvaraDoc::contentsChanged};
};

// The operations one stroke of a tool issues, in picture pixels: `points` are the press point,
// then the moves (or the pointer at each tick), the last one the release point.
enum class Tool { Drag, Grow, Shrink, Reconstruct, Protect, Unprotect, Brush, Line, Rectangle, FilledEllipse, Eraser, Text };

const char* name(Tool tool)
{
    static const char* names[] = {"drag", "grow", "shrink", "reconstruct", "protect", "unprotect",
                                  "brush", "line", "rectangle", "filled ellipse", "eraser", "text"};
    return names[int(tool)];
}

// Each operation's returned rectangle is also the one announced last (or nothing was).
struct Checked {
    Job& job;
    void run(const std::function<QRect()>& operation)
    {
        const qsizetype before = job.announced.size();
        const QRect rect = operation();
        if (rect.isEmpty()) {
            QCOMPARE(job.announced.size(), before);
        } else {
            QCOMPARE(job.announced.size(), before + 1);
            QCOMPARE(job.announced.last().at(0).toRect(), rect);
        }
    }
};

void stroke(Job& job, Tool tool, const std::vector<QPoint>& points, int size, QRgb color = qRgb(200, 30, 40))
{
    CKelvaraDoc& doc = job.doc;
    Checked op{job};
    const auto warpKind = [tool] {
        switch (tool) {
        case Tool::Drag: return DistortDrag;
        case Tool::Grow: return DistortGrow;
        case Tool::Shrink: return DistortShrink;
        case Tool::Reconstruct: return DistortReconstruct;
        case Tool::Protect: return DistortProtect;
        default: return DistortUnprotect;
        }
    }();
    const QPoint first = points.front();
    switch (tool) {
    case Tool::Drag:
        op.run([&] { return doc.TakeUndoSnapshot(); });
        for (std::size_t i = 1; i < points.size(); ++i)
            op.run([&] { return doc.warp(points[i - 1], points[i], size, warpKind); });
        break;
    case Tool::Grow:
    case Tool::Shrink:
    case Tool::Reconstruct:
    case Tool::Protect:
    case Tool::Unprotect:
        // A step at the press, then one per point (a tick, or a move of the protecting
        // brushes): from the previous point to the pointer.
        op.run([&] { return doc.TakeUndoSnapshot(); });
        op.run([&] { return doc.warp(first, first, size, warpKind); });
        for (std::size_t i = 1; i < points.size(); ++i)
            op.run([&] { return doc.warp(points[i - 1], points[i], size, warpKind); });
        break;
    case Tool::Brush:
        op.run([&] { return doc.TakeUndoSnapshot(); });
        op.run([&] { return doc.paintStroke(first, first, size, color); });
        for (std::size_t i = 1; i < points.size(); ++i)
            op.run([&] { return doc.paintStroke(points[i - 1], points[i], size, color); });
        break;
    case Tool::Line:
    case Tool::Rectangle:
    case Tool::FilledEllipse: {
        const auto shape = tool == Tool::Line        ? klvr::draw::Shape::Line
                           : tool == Tool::Rectangle ? klvr::draw::Shape::Rectangle
                                                     : klvr::draw::Shape::FilledEllipse;
        op.run([&] { return doc.TakeUndoSnapshot(); });
        op.run([&] { return doc.drawShape(shape, first, points.back(), size, color); });
        break;
    }
    case Tool::Eraser:
        op.run([&] { return doc.TakeUndoSnapshot(); });
        op.run([&] { return doc.eraseStroke(CKelvaraDoc::EraseTarget::WarpSource, first, first, size); });
        for (std::size_t i = 1; i < points.size(); ++i)
            op.run([&] { return doc.eraseStroke(CKelvaraDoc::EraseTarget::Edited, points[i - 1], points[i], size); });
        break;
    case Tool::Text: {
        op.run([&] { return doc.TakeUndoSnapshot(); });
        QFont font;
        font.setPixelSize(std::max(6, size));
        op.run([&] { return doc.drawText(first, QStringLiteral("Ag\nW"), font); });
        break;
    }
    }
    // Every stroke ends through the canvas's release, which lets warp strokes redraw sharp.
    op.run([&] { return doc.finishWarpStroke(); });
    doc.SetModifiedFlag(true);
}

constexpr Tool kTools[] = {Tool::Drag,  Tool::Grow, Tool::Shrink,    Tool::Reconstruct,   Tool::Protect, Tool::Unprotect,
                           Tool::Brush, Tool::Line, Tool::Rectangle, Tool::FilledEllipse, Tool::Eraser,  Tool::Text};

} // namespace

class TestDocumentEdits : public QObject {
    Q_OBJECT
private slots:
    void everyToolsStrokeChangesOnlyWhatItAnnounces();
    void randomStrokesStayInsideTheirRectangles();
    void warpStepsMoveContentAndMesh();
    void protectionChangesTheMeshNotThePixels();
    void eraserRestoresTheOriginal();
    void undoRedoSwapsTheWholeStroke();
    void undoAndRedoRefreshThePreview();
    void resetClearsTheMesh();
    void resetRestoresTheWarpSource();
    void rebaseStartsFromTheEditedPicture();
    void warpStrokesEndSharp();
    void protectionLastsUntilRemoved();
    void operationsWithoutAPictureChangeNothing();
};

void TestDocumentEdits::everyToolsStrokeChangesOnlyWhatItAnnounces()
{
    for (Tool tool : kTools) {
        Job job;
        const QImage edited = job.doc.edited()->copy();
        const QImage source = job.doc.warpSource()->copy();
        const QByteArray mesh = meshBytes(job.doc);
        stroke(job, tool, {{60, 50}, {70, 55}, {76, 58}}, 21);
        if (QTest::currentTestFailed())
            QFAIL(name(tool));
        const QRect all = job.announcedUnion();
        QVERIFY2(!job.announced.isEmpty(), name(tool));
        QVERIFY2(all.contains(differing(edited, *job.doc.edited())) || differing(edited, *job.doc.edited()).isNull(),
                 name(tool));
        const QRect sourceChange = differing(source, *job.doc.warpSource());
        QVERIFY2(sourceChange.isNull() || all.contains(sourceChange), name(tool));
        const auto [first, last] = differingRows(mesh, meshBytes(job.doc), job.doc.mesh()->columns());
        QVERIFY2(first < 0 || (first >= all.top() && last <= all.bottom() + 1), name(tool));
        // Something the user sees changed: the picture, or the protection in the mesh (on a
        // fresh job there is nothing to reconstruct, unprotect or erase).
        const bool noEffect = tool == Tool::Reconstruct || tool == Tool::Unprotect || tool == Tool::Eraser;
        QVERIFY2(noEffect || *job.doc.edited() != edited || first >= 0, name(tool));
        // The Preview shows the edited picture as it is now.
        QVERIFY2(job.frame.previewed == *job.doc.edited(), name(tool));
        QVERIFY(job.doc.IsModified());
    }
}

void TestDocumentEdits::randomStrokesStayInsideTheirRectangles()
{
    const std::uint32_t seed = qEnvironmentVariableIsSet("KLVR_SEED") ? std::uint32_t(qEnvironmentVariableIntValue("KLVR_SEED"))
                                                                        : std::random_device{}();
    std::mt19937 random(seed);
    const auto failure = [seed](int i) { return QByteArray("seed ") + QByteArray::number(seed) + " stroke " + QByteArray::number(i); };
    Job job({97, 73});
    for (int i = 0; i < 40; ++i) {
        const Tool tool = kTools[random() % std::size(kTools)];
        // Points may lie outside the picture (a stroke clipped at its edge).
        const auto point = [&] { return QPoint(int(random() % 140) - 20, int(random() % 110) - 20); };
        std::vector<QPoint> points{point()};
        for (int n = int(random() % 4); n > 0; --n)
            points.push_back(points.back() + QPoint(int(random() % 21) - 10, int(random() % 21) - 10));
        const int size = 1 + int(random() % 60);
        const QImage edited = job.doc.edited()->copy();
        const QImage source = job.doc.warpSource()->copy();
        const QByteArray mesh = meshBytes(job.doc);
        job.announced.clear();
        stroke(job, tool, points, size);
        if (QTest::currentTestFailed())
            QFAIL(failure(i).constData());
        if (qEnvironmentVariableIsSet("KLVR_SEED"))
            qWarning() << i << name(tool) << points << size << job.announcedUnion()
                       << differing(edited, *job.doc.edited()) << differing(source, *job.doc.warpSource());
        const QRect all = job.announcedUnion();
        const QRect pixels = differing(edited, *job.doc.edited()) | differing(source, *job.doc.warpSource());
        QVERIFY2(pixels.isNull() || all.contains(pixels), failure(i).constData());
        const auto [first, last] = differingRows(mesh, meshBytes(job.doc), job.doc.mesh()->columns());
        QVERIFY2(first < 0 || (first >= all.top() && last <= all.bottom() + 1), failure(i).constData());
        QVERIFY2(job.frame.previewed == *job.doc.edited(), failure(i).constData());
        // Undo brings back the state before the stroke, exactly; redo the stroke's.
        const QImage done = job.doc.edited()->copy();
        const QByteArray doneMesh = meshBytes(job.doc);
        job.doc.OnUndoRedo();
        QVERIFY2(*job.doc.edited() == edited && meshBytes(job.doc) == mesh, failure(i).constData());
        job.doc.OnUndoRedo();
        QVERIFY2(*job.doc.edited() == done && meshBytes(job.doc) == doneMesh, failure(i).constData());
    }
}

void TestDocumentEdits::warpStepsMoveContentAndMesh()
{
    const QImage original = gradient(160, 120);
    for (Tool tool : {Tool::Drag, Tool::Grow, Tool::Shrink}) {
        Job job;
        stroke(job, tool, {{80, 60}, {90, 60}, {95, 62}}, 31);
        const QRect changed = differing(original, *job.doc.edited());
        QVERIFY2(!changed.isNull(), name(tool));
        QVERIFY2(!meshIsZero(job.doc), name(tool));
        // Far from the brush nothing moved.
        QCOMPARE(job.doc.edited()->pixel(5, 5), original.pixel(5, 5));
        QCOMPARE(job.doc.edited()->pixel(150, 110), original.pixel(150, 110));
        // The warp source stays as it was: steps read it, never write it.
        QCOMPARE(*job.doc.warpSource(), original);
    }
    // Reconstruct held long enough brings a warped place back to the original.
    Job job;
    stroke(job, Tool::Grow, {{80, 60}, {80, 60}, {80, 60}}, 31);
    QVERIFY(*job.doc.edited() != original);
    std::vector<QPoint> still(200, QPoint(80, 60));
    stroke(job, Tool::Reconstruct, still, 61);
    QVERIFY(meshIsZero(job.doc));
    QCOMPARE(*job.doc.edited(), original);
}

void TestDocumentEdits::protectionChangesTheMeshNotThePixels()
{
    Job job;
    const QImage original = job.doc.edited()->copy();
    const unsigned revision = job.doc.mesh()->protectionRevision();
    stroke(job, Tool::Protect, {{40, 40}, {50, 40}}, 15);
    QCOMPARE(*job.doc.edited(), original);
    QVERIFY(!meshIsZero(job.doc));
    QVERIFY(job.doc.mesh()->protectionRevision() != revision);
    // A grow over the protected place leaves it (nearly) alone; elsewhere it magnifies.
    stroke(job, Tool::Grow, {{45, 40}, {45, 40}, {45, 40}}, 9);
    QCOMPARE(job.doc.edited()->pixel(45, 40), original.pixel(45, 40));
    stroke(job, Tool::Unprotect, {{40, 40}, {50, 40}}, 31);
    const unsigned afterUnprotect = job.doc.mesh()->protectionRevision();
    // Warp steps keep the protection's revision: shown tints stay valid.
    stroke(job, Tool::Drag, {{100, 80}, {110, 80}}, 15);
    QCOMPARE(job.doc.mesh()->protectionRevision(), afterUnprotect);
}

void TestDocumentEdits::eraserRestoresTheOriginal()
{
    Job job;
    const QImage original = job.doc.original()->copy();
    stroke(job, Tool::Brush, {{30, 30}, {90, 30}}, 11, qRgb(1, 2, 3));
    QCOMPARE(job.doc.edited()->pixel(60, 30), qRgb(1, 2, 3));
    stroke(job, Tool::Grow, std::vector<QPoint>(8, QPoint(60, 80)), 31);
    const QRect grownPlace(40, 60, 41, 41);
    const QImage grown = job.doc.edited()->copy(grownPlace);
    QVERIFY(grown != original.copy(grownPlace));
    // The press erases the warp source only, so that a later warp does not bring the paint
    // back; the moves erase the edited picture.
    stroke(job, Tool::Eraser, {{60, 30}}, 12);
    QCOMPARE(job.doc.warpSource()->pixel(60, 30), original.pixel(60, 30));
    QCOMPARE(job.doc.edited()->pixel(60, 30), qRgb(1, 2, 3));
    stroke(job, Tool::Eraser, {{25, 30}, {60, 30}, {95, 30}}, 12);
    for (int x = 30; x <= 90; x += 5)
        QCOMPARE(job.doc.edited()->pixel(x, 30), original.pixel(x, 30));
    QCOMPARE(job.doc.edited()->copy(grownPlace), grown); // the grow is kept
}

void TestDocumentEdits::undoRedoSwapsTheWholeStroke()
{
    for (Tool tool : kTools) {
        Job job;
        stroke(job, Tool::Brush, {{20, 20}}, 9); // an earlier edit the undo must keep
        const QImage before = job.doc.edited()->copy();
        const QByteArray beforeMesh = meshBytes(job.doc);
        stroke(job, tool, {{80, 60}, {88, 64}, {92, 64}}, 25);
        const QImage after = job.doc.edited()->copy();
        const QByteArray afterMesh = meshBytes(job.doc);
        job.announced.clear();
        QCOMPARE(job.doc.OnUndoRedo(), job.doc.edited()->rect());
        QCOMPARE(job.announced.size(), 1);
        QVERIFY2(*job.doc.edited() == before, name(tool));
        QVERIFY2(meshBytes(job.doc) == beforeMesh, name(tool));
        job.doc.OnUndoRedo();
        QVERIFY2(*job.doc.edited() == after, name(tool));
        QVERIFY2(meshBytes(job.doc) == afterMesh, name(tool));
    }
}

void TestDocumentEdits::undoAndRedoRefreshThePreview()
{
    Job job;
    stroke(job, Tool::Grow, {{80, 60}, {80, 60}}, 41);
    const QImage grown = job.doc.edited()->copy();
    QCOMPARE(job.frame.previewed, grown);
    job.doc.OnUndoRedo();
    QCOMPARE(job.frame.previewed, *job.doc.original());
    QVERIFY(!job.frame.lastPreviewBlank);
    job.doc.OnUndoRedo();
    QCOMPARE(job.frame.previewed, grown);
    job.doc.OnReset();
    QCOMPARE(job.frame.previewed, *job.doc.original());
}

void TestDocumentEdits::resetClearsTheMesh()
{
    // After Reset the next stroke starts from the original: it gives what it gives on a
    // fresh job, without the edits before the reset coming back.
    Job fresh;
    stroke(fresh, Tool::Grow, {{70, 60}, {70, 60}}, 41);
    Job job;
    stroke(job, Tool::Drag, {{50, 40}, {70, 60}, {90, 60}}, 41);
    stroke(job, Tool::Grow, {{70, 60}, {70, 60}, {70, 60}, {70, 60}}, 41);
    stroke(job, Tool::Protect, {{20, 20}, {30, 20}}, 15);
    job.announced.clear();
    QCOMPARE(job.doc.OnReset(), job.doc.edited()->rect());
    QCOMPARE(job.announced.size(), 1);
    QCOMPARE(*job.doc.edited(), *job.doc.original());
    QVERIFY(meshIsZero(job.doc));
    stroke(job, Tool::Grow, {{70, 60}, {70, 60}}, 41);
    QCOMPARE(*job.doc.edited(), *fresh.doc.edited());
    QCOMPARE(meshBytes(job.doc), meshBytes(fresh.doc));
}

void TestDocumentEdits::resetRestoresTheWarpSource()
{
    Job fresh;
    stroke(fresh, Tool::Drag, {{40, 60}, {60, 60}}, 31);
    Job job;
    // The eraser's press writes the warp source; a re-base copies the edited picture into it.
    stroke(job, Tool::Brush, {{50, 60}, {60, 60}}, 15, qRgb(0, 0, 0));
    stroke(job, Tool::Eraser, {{50, 60}}, 9);
    job.frame.selectTool(klvr::tool::Brush);
    job.frame.selectTool(klvr::tool::Drag); // the next snapshot re-bases
    QVERIFY(job.frame.rebase());
    stroke(job, Tool::Drag, {{40, 60}, {45, 60}}, 31);
    QVERIFY(*job.doc.warpSource() != *job.doc.original());
    job.doc.OnReset();
    QCOMPARE(*job.doc.warpSource(), *job.doc.original());
    job.frame.selectTool(klvr::tool::Protect); // no re-base at the next snapshot
    job.frame.selectTool(klvr::tool::Drag);
    QVERIFY(!job.frame.rebase());
    stroke(job, Tool::Drag, {{40, 60}, {60, 60}}, 31);
    QCOMPARE(*job.doc.edited(), *fresh.doc.edited());
}

void TestDocumentEdits::rebaseStartsFromTheEditedPicture()
{
    Job job;
    stroke(job, Tool::Grow, {{80, 60}, {80, 60}}, 41);
    const QImage grown = job.doc.edited()->copy();
    job.frame.selectTool(klvr::tool::Brush);
    job.frame.selectTool(klvr::tool::Drag);
    job.announced.clear();
    // The re-base changes no shown pixel and keeps the protection: nothing to repaint.
    QVERIFY(job.doc.TakeUndoSnapshot().isEmpty());
    QCOMPARE(job.announced.size(), 0);
    QCOMPARE(*job.doc.warpSource(), grown);
    QVERIFY(meshIsZero(job.doc));
    QCOMPARE(*job.doc.edited(), grown);
    // Without re-base a snapshot changes nothing and announces nothing.
    job.frame.selectTool(klvr::tool::Protect);
    job.announced.clear();
    QVERIFY(job.doc.TakeUndoSnapshot().isEmpty());
    QCOMPARE(job.announced.size(), 0);
}

// Steps draw bilinearly; the end of every warp stroke redraws all it reached with the
// detail-keeping filter, so that the edited picture is the sharp render of the warp source
// through the mesh wherever the stroke went, however the strokes ran (some leave the picture).
void TestDocumentEdits::warpStrokesEndSharp()
{
    const auto detailed = [] {
        QImage picture(131, 97, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 47) & 255, (y * 71) & 255, ((x ^ y) * 13) & 255));
        return picture;
    }();
    {
        // The steps alone are not the sharp render: without the end the check below could not fail.
        Job job(detailed.size(), detailed);
        job.doc.TakeUndoSnapshot();
        for (int t = 0; t < 4; ++t)
            job.doc.warp({60, 50}, {63, 50}, 41, DistortGrow);
        QVERIFY(*job.doc.edited() != klvr::test::sharpRender(job.doc));
        const QRect finished = job.doc.finishWarpStroke();
        QVERIFY(finished.contains(QRect(40, 30, 44, 40)));
        QCOMPARE(*job.doc.edited(), klvr::test::sharpRender(job.doc));
        QVERIFY(job.doc.finishWarpStroke().isEmpty()); // nothing left to redraw
    }
    const std::uint32_t seed = qEnvironmentVariableIsSet("KLVR_SEED") ? std::uint32_t(qEnvironmentVariableIntValue("KLVR_SEED"))
                                                                        : std::random_device{}();
    std::mt19937 random(seed);
    const Tool warps[] = {Tool::Drag, Tool::Grow, Tool::Shrink, Tool::Reconstruct, Tool::Protect, Tool::Unprotect};
    for (int sequence = 0; sequence < 8; ++sequence) {
        Job job(detailed.size(), detailed);
        // Every other sequence mirrors its strokes, about an axis the job may have moved.
        job.frame.setMirrorStrokes(sequence % 2 == 1);
        if (sequence % 4 == 3)
            job.doc.setMirrorAxisTwice(int(random() % (2 * detailed.width() + 1)));
        for (int i = 0; i < 12; ++i) {
            const Tool tool = warps[random() % std::size(warps)];
            std::vector<QPoint> points{QPoint(int(random() % 171) - 20, int(random() % 137) - 20)};
            for (int n = 1 + int(random() % 5); n > 0; --n)
                points.push_back(points.back() + QPoint(int(random() % 31) - 15, int(random() % 31) - 15));
            stroke(job, tool, points, 1 + int(random() % 80));
            const QByteArray where = "seed " + QByteArray::number(seed) + " sequence " + QByteArray::number(sequence)
                                     + " stroke " + QByteArray::number(i) + " " + name(tool);
            QVERIFY2(*job.doc.edited() == klvr::test::sharpRender(job.doc), where.constData());
            QVERIFY2(job.frame.previewed == *job.doc.edited(), where.constData());
        }
    }
}

namespace {

// Each vertex's protection (the protection bits of its record), row by row.
std::vector<int> protectionOf(const CKelvaraDoc& doc)
{
    const klvr::OffsetMesh& mesh = *doc.mesh();
    std::vector<int> levels(std::size_t(mesh.columns()) * std::size_t(mesh.rows()));
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const _VERTEX& v = mesh.offsets()[k];
        levels[k] = (v.x & 63) | ((v.y & 63) << 6);
    }
    return levels;
}

} // namespace

// Protection stays until Delete protected area or Reset takes it: through every other tool
// (and the re-base the first warp stroke after a drawing tool takes), Undo/Redo and a
// workspace saved and opened again; and a Drag across it leaves the protected pixels alone.
void TestDocumentEdits::protectionLastsUntilRemoved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Job job;
    job.frame.selectTool(klvr::tool::Protect);
    stroke(job, Tool::Protect, std::vector<QPoint>(15, QPoint(80, 60)), 41);
    const std::vector<int> guarded = protectionOf(job.doc);
    QVERIFY(std::count(guarded.begin(), guarded.end(), 4095) > 200);
    const auto keeps = [&](const char* after) {
        QVERIFY2(protectionOf(job.doc) == guarded, after);
    };
    // Every tool that is not a warp, each followed by a warp stroke (whose first snapshot
    // re-bases) far from the protected place.
    for (Tool tool : {Tool::Brush, Tool::Line, Tool::FilledEllipse, Tool::Text, Tool::Eraser}) {
        job.frame.selectTool(klvr::tool::Brush);
        stroke(job, tool, {{20, 20}, {30, 25}}, 9);
        keeps(name(tool));
        job.frame.selectTool(klvr::tool::Drag);
        QVERIFY(job.frame.rebase());
        stroke(job, Tool::Drag, {{140, 100}, {146, 104}}, 15);
        keeps("re-base");
        job.doc.OnUndoRedo();
        keeps("undo");
        job.doc.OnUndoRedo();
        keeps("redo");
    }
    const QString path = dir.filePath("job.klvr");
    QVERIFY(job.doc.SaveWorkspaceAs(path));
    Job reopened;
    QVERIFY(reopened.doc.OnOpenDocument(path));
    QVERIFY(protectionOf(reopened.doc) == guarded);

    // A Drag across the protected place moves the pixels around it, not the protected ones.
    const QImage before = reopened.doc.edited()->copy();
    stroke(reopened, Tool::Drag, {{50, 60}, {80, 60}, {110, 62}}, 61);
    const QImage& after = *reopened.doc.edited();
    QVERIFY(after != before);
    const int columns = reopened.doc.mesh()->columns();
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            // A pixel all of whose corners are fully protected stays as it was.
            const auto full = [&](int i, int j) { return guarded[std::size_t(j) * columns + i] == 4095; };
            if (full(x, y) && full(x + 1, y) && full(x, y + 1) && full(x + 1, y + 1))
                QVERIFY2(after.pixel(x, y) == before.pixel(x, y), qPrintable(QString("%1,%2").arg(x).arg(y)));
        }

    // Delete protected area takes it away; so does Reset.
    stroke(job, Tool::Unprotect, std::vector<QPoint>(15, QPoint(80, 60)), 61);
    const std::vector<int> removed = protectionOf(job.doc);
    QVERIFY(std::count(removed.begin(), removed.end(), 4095) < std::count(guarded.begin(), guarded.end(), 4095));
    reopened.doc.OnReset();
    const std::vector<int> reset = protectionOf(reopened.doc);
    QVERIFY(std::all_of(reset.begin(), reset.end(), [](int level) { return level == 0; }));
}

void TestDocumentEdits::operationsWithoutAPictureChangeNothing()
{
    PreviewFrame frame;
    klvr::test::ScriptedCorePrompt prompt;
    CKelvaraDoc doc(frame, prompt);
    QSignalSpy announced(&doc, &CKelvaraDoc::contentsChanged);
    QVERIFY(doc.TakeUndoSnapshot().isEmpty());
    QVERIFY(doc.warp({1, 1}, {2, 2}, 5, DistortDrag).isEmpty());
    QVERIFY(doc.paintStroke({1, 1}, {2, 2}, 5, 0).isEmpty());
    QVERIFY(doc.eraseStroke(CKelvaraDoc::EraseTarget::Edited, {1, 1}, {2, 2}, 5).isEmpty());
    QVERIFY(doc.drawText({1, 1}, QStringLiteral("x"), QFont()).isEmpty());
    QVERIFY(doc.OnUndoRedo().isEmpty());
    QVERIFY(doc.OnReset().isEmpty());
    QVERIFY(doc.finishWarpStroke().isEmpty());
    QVERIFY(!doc.pixelAt({0, 0}));
    QCOMPARE(announced.size(), 0);
}

QTEST_MAIN(TestDocumentEdits)
#include "test_document_edits.moc"

// Mirrored warp steps: the step at the brush and at its mirror image across a vertical line
// keeps a symmetric picture symmetric, applies nothing twice where the brushes overlap, and
// does what two separate steps do where they are far apart.
#include "support/test_warp_support.h"

#include "warp/VertexCodec.h"

#include <QtTest>

#include <random>

using namespace warptest;

namespace {

const DistortType kKinds[] = {DistortGrow,    DistortShrink,  DistortDrag,
                              DistortReconstruct, DistortProtect, DistortUnprotect};

void MirroredStep(Scene& scene, DistortType kind, WarpRect from, WarpRect to, int axisTwice)
{
    WarpImageMirrored(scene.shown.bitmap(), scene.source.bitmap(), scene.mesh.offsets(), scene.mesh.scratch(),
                      scene.mesh.falloff(), from, to, kind, 0.8f, axisTwice);
}

// A random picture symmetric about x = axisTwice / 2 wherever both pixels lie inside.
void PaintSymmetric(Picture& picture, int axisTwice, std::uint32_t seed)
{
    picture.randomise(seed);
    // Pixel x covers [x, x + 1]; its mirror image covers [axisTwice - x - 1, axisTwice - x].
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int m = axisTwice - x - 1;
            if (m >= 0 && m < picture.width() && m < x)
                picture.at(x, y) = picture.at(m, y);
        }
}

// Smooths the random picture a little, so that sampling it is not all noise.
void Soften(Picture& picture)
{
    Picture copy = picture;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            std::uint32_t out = 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                int sum = 0;
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = std::clamp(x + dx, 0, picture.width() - 1);
                    sum += static_cast<int>((copy.at(xx, y) >> shift) & 0xff);
                }
                out |= static_cast<std::uint32_t>(sum / 3) << shift;
            }
            picture.at(x, y) = out;
        }
}

struct Asymmetry {
    int displacement = 0; // largest mismatch, 1/1024 pixel
    int protection = 0;
    int level = 0; // largest mismatch of a colour channel
    QString where;
};

// How far mesh and picture are from mirror symmetry over columns x0 .. x1 (pixels), whose
// mirror images must lie inside too.
Asymmetry Measure(const Scene& scene, int axisTwice, int x0, int x1)
{
    Asymmetry a;
    const int h = scene.shown.height();
    for (int j = 0; j <= h; ++j)
        for (int i = x0; i <= x1 + 1; ++i) {
            const _VERTEX& v = scene.mesh.at(i, j);
            const _VERTEX& m = scene.mesh.at(axisTwice - i, j);
            const int d = std::max(std::abs(warp::DisplacementX(v) + warp::DisplacementX(m)),
                                   std::abs(warp::DisplacementY(v) - warp::DisplacementY(m)));
            if (d > a.displacement) {
                a.displacement = d;
                a.where = QString("vertex %1,%2").arg(i).arg(j);
            }
            a.protection = std::max(a.protection, std::abs(warp::Protection(v) - warp::Protection(m)));
        }
    for (int y = 0; y < h; ++y)
        for (int x = x0; x <= x1; ++x) {
            const std::uint32_t p = scene.shown.at(x, y), q = scene.shown.at(axisTwice - x - 1, y);
            for (int shift = 0; shift < 24; shift += 8)
                a.level = std::max(a.level, std::abs(static_cast<int>((p >> shift) & 0xff) -
                                                     static_cast<int>((q >> shift) & 0xff)));
        }
    return a;
}

// The largest difference between two meshes' displacements and between two pictures.
std::pair<int, int> Difference(const Scene& a, const Scene& b)
{
    int d = 0, level = 0;
    const std::vector<_VERTEX> va = a.mesh.copy(), vb = b.mesh.copy();
    for (std::size_t k = 0; k < va.size(); ++k) {
        d = std::max({d, std::abs(warp::DisplacementX(va[k]) - warp::DisplacementX(vb[k])),
                      std::abs(warp::DisplacementY(va[k]) - warp::DisplacementY(vb[k])),
                      std::abs(warp::Protection(va[k]) - warp::Protection(vb[k]))});
    }
    for (int y = 0; y < a.shown.height(); ++y)
        for (int x = 0; x < a.shown.width(); ++x)
            for (int shift = 0; shift < 24; shift += 8)
                level = std::max(level, std::abs(static_cast<int>((a.shown.at(x, y) >> shift) & 0xff) -
                                                 static_cast<int>((b.shown.at(x, y) >> shift) & 0xff)));
    return {d, level};
}

// One stroke of a random kind: a few ticks in place, or a few moves.
struct RandomStroke {
    DistortType kind;
    int size;
    std::vector<QPoint> points;
};

RandomStroke MakeStroke(std::mt19937& random, int xLo, int xHi, int yLo, int yHi, int sizeLo, int sizeHi)
{
    RandomStroke s;
    s.kind = kKinds[random() % std::size(kKinds)];
    s.size = sizeLo + static_cast<int>(random() % static_cast<unsigned>(sizeHi - sizeLo + 1));
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1)); };
    QPoint p(pick(xLo, xHi), pick(yLo, yHi));
    const int n = 1 + pick(1, 4);
    s.points.push_back(p);
    for (int k = 1; k < n; ++k) {
        if (s.kind == DistortDrag || s.kind == DistortProtect || s.kind == DistortUnprotect)
            p = QPoint(std::clamp(p.x() + pick(-12, 12), xLo, xHi), std::clamp(p.y() + pick(-12, 12), yLo, yHi));
        s.points.push_back(p);
    }
    return s;
}

void Play(Scene& scene, const RandomStroke& s, int axisTwice)
{
    QPoint last = s.points.front();
    for (const QPoint& p : s.points) {
        MirroredStep(scene, s.kind, Square(last.x(), last.y(), s.size), Square(p.x(), p.y(), s.size), axisTwice);
        last = p;
    }
}

// Whether the scene's mesh differs from `before`: the step did something.
bool Moved(const std::vector<_VERTEX>& before, const Scene& scene)
{
    const std::vector<_VERTEX> after = scene.mesh.copy();
    return !std::equal(before.begin(), before.end(), after.begin(),
                       [](const _VERTEX& x, const _VERTEX& y) { return x.x == y.x && x.y == y.y; });
}

std::uint32_t Seed()
{
    const QByteArray fixed = qgetenv("KLVR_TEST_SEED");
    return fixed.isEmpty() ? std::random_device{}() : fixed.toUInt();
}

} // namespace

class TestWarpMirror : public QObject {
    Q_OBJECT
private slots:
    void randomStrokesStaySymmetric_data();
    void randomStrokesStaySymmetric();
    void axisCentredStrokeMatchesUnmirrored_data();
    void axisCentredStrokeMatchesUnmirrored();
    void movedAxisKeepsStrokesSymmetric();
    void farApartIsTwoSteps_data();
    void farApartIsTwoSteps();
};

void TestWarpMirror::randomStrokesStaySymmetric_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // An even width puts the axis on a vertex column, an odd one through a pixel column.
    QTest::addColumn<std::uint32_t>("fixedSeed"); // 0: a new one each run
    QTest::newRow("even") << 150 << 110 << 0u;
    QTest::newRow("odd") << 151 << 97 << 0u;
    // A Protect stroke whose chord at one row left out a vertex its mirror image took.
    QTest::newRow("even, chord rounding") << 150 << 110 << 1728606224u;
    QTest::newRow("odd, chord rounding") << 151 << 97 << 1728606224u;
}

void TestWarpMirror::randomStrokesStaySymmetric()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(std::uint32_t, fixedSeed);
    const std::uint32_t seed = fixedSeed != 0 ? fixedSeed : Seed();
    std::mt19937 random(seed);
    Scene scene(width, height);
    PaintSymmetric(scene.source, width, seed);
    Soften(scene.source);
    scene.reset();
    for (int k = 0; k < 60; ++k) {
        // Anywhere, brushes crossing the axis and the edges included.
        const RandomStroke s = MakeStroke(random, -10, width + 10, -10, height + 10, 8, 90);
        Play(scene, s, width);
        const Asymmetry a = Measure(scene, width, 0, width - 1);
        QVERIFY2(a.displacement <= 1 && a.protection == 0 && a.level <= 1,
                 qPrintable(QString("seed %1, stroke %2 (kind %3 size %4 at %5,%6): displacement %7 at %8, "
                                    "protection %9, level %10")
                                .arg(seed).arg(k).arg(s.kind).arg(s.size).arg(s.points.front().x())
                                .arg(s.points.front().y()).arg(a.displacement).arg(a.where).arg(a.protection)
                                .arg(a.level)));
    }
}

void TestWarpMirror::axisCentredStrokeMatchesUnmirrored_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("moveY"); // Drag: the move, straight down the axis
    for (const DistortType kind : {DistortGrow, DistortShrink, DistortReconstruct, DistortProtect, DistortUnprotect})
        QTest::newRow(qPrintable(QString("kind %1").arg(kind))) << int(kind) << 0;
    QTest::newRow("drag") << int(DistortDrag) << 6;
}

void TestWarpMirror::axisCentredStrokeMatchesUnmirrored()
{
    QFETCH(int, kind);
    QFETCH(int, moveY);
    const int w = 140, h = 100, size = 70, cx = w / 2, cy = h / 2;
    Scene on(w, h), off(w, h);
    PaintSymmetric(on.source, w, 7);
    Soften(on.source);
    on.reset();
    // Something to reconstruct and unprotect first, mirrored and symmetric on both.
    for (int t = 0; t < 4; ++t)
        MirroredStep(on, DistortGrow, Square(cx - 30, cy, 50), Square(cx - 30, cy, 50), w);
    MirroredStep(on, DistortProtect, Square(cx, cy, 60), Square(cx, cy, 60), w);
    off.source = on.source;
    off.shown = on.shown;
    std::copy_n(on.mesh.offsets(), on.mesh.vertexCount(), off.mesh.offsets());
    const std::vector<_VERTEX> before = on.mesh.copy();
    for (int t = 0; t < 5; ++t) {
        const WarpRect from = Square(cx, cy + t * moveY, size), to = Square(cx, cy + (t + 1) * moveY, size);
        MirroredStep(on, DistortType(kind), from, to, w);
        off.step(DistortType(kind), from, to);
    }
    const auto [displacement, level] = Difference(on, off);
    QVERIFY2(displacement <= 1, qPrintable(QString("displacement differs by %1").arg(displacement)));
    QVERIFY2(level <= 1, qPrintable(QString("picture differs by %1").arg(level)));
    // The stroke did something.
    QVERIFY(Moved(before, on));
}

void TestWarpMirror::movedAxisKeepsStrokesSymmetric()
{
    const int w = 200, h = 120;
    const int axisTwice = w + 61; // x = 130.5: through the middle of a pixel column
    const std::uint32_t seed = Seed();
    std::mt19937 random(seed);
    Scene scene(w, h);
    PaintSymmetric(scene.source, axisTwice, seed);
    Soften(scene.source);
    scene.reset();
    // The part of the picture whose mirror image lies inside too: x 61 .. 199.
    const int lo = axisTwice - w, hi = w - 1;
    for (int k = 0; k < 40; ++k) {
        // Strokes whose brushes (and their mirror images) stay well away from the edges.
        const RandomStroke s = MakeStroke(random, lo + 40, hi - 40, 40, h - 40, 8, 40);
        Play(scene, s, axisTwice);
        const Asymmetry a = Measure(scene, axisTwice, lo + 2, hi - 2);
        QVERIFY2(a.displacement <= 1 && a.protection == 0 && a.level <= 1,
                 qPrintable(QString("seed %1, stroke %2: displacement %3 at %4, protection %5, level %6")
                                .arg(seed).arg(k).arg(a.displacement).arg(a.where).arg(a.protection).arg(a.level)));
    }
}

void TestWarpMirror::farApartIsTwoSteps_data()
{
    QTest::addColumn<int>("kind");
    for (const DistortType kind : kKinds)
        QTest::newRow(qPrintable(QString("kind %1").arg(kind))) << int(kind);
}

void TestWarpMirror::farApartIsTwoSteps()
{
    // On an unsymmetric picture and mesh the mirror side is computed on its own: far from
    // the axis, a mirrored step does what a step at the pointer and one at its mirror image
    // (with the move mirrored) do.
    QFETCH(int, kind);
    const int w = 240, h = 100, size = 60;
    Scene mirrored(w, h), plain(w, h);
    mirrored.source.randomise(3);
    Soften(mirrored.source);
    mirrored.reset();
    for (int t = 0; t < 3; ++t)
        mirrored.tick(DistortGrow, 190, 50, 70);
    mirrored.step(DistortDrag, Square(40, 40, 60), Square(55, 52, 60));
    mirrored.tick(DistortProtect, 60, 50, 30);
    plain.source = mirrored.source;
    plain.shown = mirrored.shown;
    std::copy_n(mirrored.mesh.offsets(), mirrored.mesh.vertexCount(), plain.mesh.offsets());
    const std::vector<_VERTEX> before = mirrored.mesh.copy();
    const QPoint a(50, 45), b(kind == DistortDrag || kind >= DistortProtect ? 58 : 50, 53);
    MirroredStep(mirrored, DistortType(kind), Square(a.x(), a.y(), size), Square(b.x(), b.y(), size), w);
    plain.step(DistortType(kind), Square(a.x(), a.y(), size), Square(b.x(), b.y(), size));
    plain.step(DistortType(kind), Square(w - a.x(), a.y(), size), Square(w - b.x(), b.y(), size));
    const auto [displacement, level] = Difference(mirrored, plain);
    QVERIFY2(displacement <= 2, qPrintable(QString("displacement differs by %1").arg(displacement)));
    QVERIFY2(level <= 2, qPrintable(QString("picture differs by %1").arg(level)));
    QVERIFY(Moved(before, mirrored));
}

QTEST_APPLESS_MAIN(TestWarpMirror)
#include "test_warp_mirror.moc"

// What each warp kind does to a picture, measured on synthetic scenes.
#include "support/test_warp_support.h"

#include "warp/VertexCodec.h"

#include <QtTest>

using namespace warptest;

namespace {

// Every vertex of the mesh set to one displacement (in 1/1024 pixel) and protection.
void FillField(TestMesh& mesh, int w, int h, std::int32_t dx, std::int32_t dy, int protection)
{
    for (int j = 0; j <= h; ++j)
        for (int i = 0; i <= w; ++i)
            mesh.at(i, j) = warp::MakeVertex(dx, dy, protection);
}

bool AllZero(const TestMesh& mesh)
{
    const std::vector<_VERTEX> v = mesh.copy();
    return std::all_of(v.begin(), v.end(), [](const _VERTEX& x) { return x.x == 0 && x.y == 0; });
}

// No vertex displaced (protection may be set).
bool NoDisplacement(const TestMesh& mesh)
{
    const std::vector<_VERTEX> v = mesh.copy();
    return std::all_of(v.begin(), v.end(), [](const _VERTEX& x) {
        const WarpVector d = WarpDisplacement(x);
        return d.dx == 0 && d.dy == 0;
    });
}

// Vertices inside any of the discs (centre, radius) still displaced.
int DisplacedIn(const TestMesh& mesh, int w, int h, const std::vector<std::pair<QPointF, double>>& discs)
{
    int displaced = 0;
    for (int j = 0; j <= h; ++j)
        for (int i = 0; i <= w; ++i) {
            const bool inside = std::any_of(discs.begin(), discs.end(), [&](const auto& d) {
                return std::hypot(i - d.first.x(), j - d.first.y()) < d.second;
            });
            const WarpVector v = WarpDisplacement(mesh.at(i, j));
            displaced += inside && (v.dx != 0 || v.dy != 0);
        }
    return displaced;
}

// The pixels a protection mask marks fully protected.
std::vector<QPoint> FullyProtected(const Scene& scene)
{
    const int w = scene.shown.width(), h = scene.shown.height();
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h);
    WarpProtectionMask(scene.mesh.offsets(), w, h, 0, 0, w, h, mask.data(), w);
    std::vector<QPoint> points;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mask[static_cast<std::size_t>(y) * w + x] == 255)
                points.push_back({x, y});
    return points;
}

bool SamePixels(const Picture& a, const Picture& b, const std::vector<QPoint>& points)
{
    return std::all_of(points.begin(), points.end(), [&](QPoint p) { return a.at(p.x(), p.y()) == b.at(p.x(), p.y()); });
}

// Where the map sends points on the ray from (cx, cy) to the right: the distance from the
// centre of the source point shown at distance r, for r = 0 .. reach.
std::vector<double> RadialMap(const TestMesh& mesh, int cx, int cy, int reach)
{
    std::vector<double> rho;
    for (int r = 0; r <= reach; ++r)
        rho.push_back(r + WarpDisplacement(mesh.at(cx + r, cy)).dx);
    return rho;
}

// The map's derivative (display to source) at vertex (i, j), by central differences.
struct Derivative {
    double a00, a01, a10, a11;
    double det() const { return a00 * a11 - a01 * a10; }
    // How much the shown picture enlarges the source: linear (from the area), and along the
    // direction it enlarges least.
    double magnification() const { return 1 / std::sqrt(det()); }
    double leastScale() const
    {
        const double s = a00 * a00 + a01 * a01 + a10 * a10 + a11 * a11;
        return 1 / std::sqrt((s + std::sqrt(std::max(s * s - 4 * det() * det(), 0.0))) / 2);
    }
};

Derivative DerivativeAt(const TestMesh& mesh, int i, int j)
{
    auto d = [&](int a, int b) { return WarpDisplacement(mesh.at(a, b)); };
    return {1 + (d(i + 1, j).dx - d(i - 1, j).dx) / 2.0, (d(i, j + 1).dx - d(i, j - 1).dx) / 2.0,
            (d(i + 1, j).dy - d(i - 1, j).dy) / 2.0, 1 + (d(i, j + 1).dy - d(i, j - 1).dy) / 2.0};
}

// The mean magnification of the four points at distance r from (cx, cy) along the axes.
double MagnificationAround(const TestMesh& mesh, int cx, int cy, int r)
{
    double sum = 0;
    for (const auto& [i, j] : {std::pair{cx + r, cy}, {cx - r, cy}, {cx, cy + r}, {cx, cy - r}})
        sum += DerivativeAt(mesh, i, j).magnification();
    return sum / 4;
}

} // namespace

class TestWarp : public QObject {
    Q_OBJECT

private slots:
    void fieldSamplesTheSource_data();
    void fieldSamplesTheSource();
    void growAndShrinkScaleTheDisc_data();
    void growAndShrinkScaleTheDisc();
    void dragCarriesADot_data();
    void dragCarriesADot();
    void reconstructReturnsToTheSource();
    void protectionHoldsUntilDeleted_data();
    void protectionHoldsUntilDeleted();
    void heldReconstructRestoresExactly_data();
    void heldReconstructRestoresExactly();
    void reconstructSweepsRestoreDrags();
    void growAndShrinkAreGentle_data();
    void growAndShrinkAreGentle();
    void heldGrowAndShrinkStaySmooth_data();
    void heldGrowAndShrinkStaySmooth();
    void growAndShrinkAreLenses_data();
    void growAndShrinkAreLenses();
    void sharpRenderKeepsDetail();
    void sharpRenderKeepsFlatAreasFlat();
    void fastRenderDrawsAsTheSteps();
};

void TestWarp::fieldSamplesTheSource_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("dx"); // 1/1024 pixel
    QTest::addColumn<int>("dy");
    QTest::newRow("zero field, 1x1") << 1 << 1 << 0 << 0;
    QTest::newRow("zero field, 7x5") << 7 << 5 << 0 << 0;
    QTest::newRow("zero field, 64x48") << 64 << 48 << 0 << 0;
    QTest::newRow("whole-pixel shift") << 31 << 17 << 3 * 1024 << -2 * 1024;
    QTest::newRow("half-pixel shift") << 31 << 17 << 512 << 0;
    QTest::newRow("shift beyond the edge") << 9 << 9 << -40 * 1024 << 25 * 1024;
}

// Renders a uniform displacement through a fully protected mesh (so the step itself
// changes nothing) and compares each pixel with the source sampled at p + d.
void TestWarp::fieldSamplesTheSource()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, dx);
    QFETCH(int, dy);
    Scene scene(width, height);
    scene.source.randomise(7);
    FillField(scene.mesh, width, height, dx, dy, warp::kProtectionMax);
    const std::vector<_VERTEX> field = scene.mesh.copy();
    for (const DistortType kind : {DistortGrow, DistortReconstruct}) {
        scene.shown = Picture(width, height, 0);
        scene.tick(kind, width / 2, height / 2, 4 * (width + height)); // a disc over everything
        QVERIFY(std::memcmp(field.data(), scene.mesh.offsets(), field.size() * sizeof(_VERTEX)) == 0);
        const double sx = dx / 1024.0;
        const double sy = dy / 1024.0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double px = std::clamp(x + sx, 0.0, width - 1.0);
                const double py = std::clamp(y + sy, 0.0, height - 1.0);
                const int x0 = static_cast<int>(px), y0 = static_cast<int>(py);
                const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
                const double fx = px - x0, fy = py - y0;
                for (int c = 0; c < 32; c += 8) {
                    auto ch = [&](int i, int j) { return (scene.source.at(i, j) >> c) & 0xff; };
                    const double want = (1 - fy) * ((1 - fx) * ch(x0, y0) + fx * ch(x1, y0)) +
                                        fy * ((1 - fx) * ch(x0, y1) + fx * ch(x1, y1));
                    const double got = (scene.shown.at(x, y) >> c) & 0xff;
                    // Whole-pixel positions must reproduce the source byte for byte.
                    const double tolerance = (dx % 1024 == 0 && dy % 1024 == 0) ? 0.0 : 1.0;
                    QVERIFY2(std::abs(got - want) <= tolerance,
                             qPrintable(QString("pixel %1,%2 channel %3: %4 vs %5").arg(x).arg(y).arg(c).arg(got).arg(want)));
                }
            }
    }
}

void TestWarp::growAndShrinkScaleTheDisc_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("brushX");
    QTest::addColumn<int>("brush");
    QTest::newRow("grow") << int(DistortGrow) << 1 << 48 << 64;
    QTest::newRow("shrink") << int(DistortShrink) << -1 << 48 << 64;
    QTest::newRow("grow, brush off centre") << int(DistortGrow) << 1 << 50 << 50;
    // (A lens barely moves its rim: the disc's edge lies within the inner three quarters.)
    QTest::newRow("shrink, small brush") << int(DistortShrink) << -1 << 48 << 44;
}

// Held still, every tick changes the disc's radius further in the same direction.
void TestWarp::growAndShrinkScaleTheDisc()
{
    QFETCH(int, kind);
    QFETCH(int, direction);
    QFETCH(int, brushX);
    QFETCH(int, brush);
    Scene scene(96, 96);
    scene.source.paint(Disc(48, 48, 16));
    scene.reset();
    double radius = std::sqrt(scene.shown.darkness() / M_PI);
    QVERIFY(std::abs(radius - 16) < 0.05);
    for (int tick = 0; tick < 8; ++tick) {
        scene.tick(DistortType(kind), brushX, 48, brush);
        const double next = std::sqrt(scene.shown.darkness() / M_PI);
        QVERIFY2(direction * (next - radius) > 0.01,
                 qPrintable(QString("tick %1: radius %2 -> %3").arg(tick).arg(radius).arg(next)));
        radius = next;
    }
    // Scaling about the brush centre keeps the disc centred near it.
    const auto [x, y] = scene.shown.darkCentre();
    QVERIFY(std::hypot(x - 48, y - 48) < 2.5);
}

void TestWarp::dragCarriesADot_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("brush");
    QTest::addColumn<double>("least"); // share of the move the dot must travel at least
    QTest::addColumn<bool>("keepsSize");
    // At the centre the brush weighs strength (0.8), so a short move carries the dot
    // about 80 % of the way, unchanged in size. Over a long move the dot slips back from
    // the brush centre to where the weight is lower and is drawn out along the path, as
    // under a pointer moving in small steps.
    QTest::newRow("short move") << QPoint(40, 40) << QPoint(48, 44) << 40 << 0.7 << true;
    QTest::newRow("upward") << QPoint(50, 60) << QPoint(50, 52) << 50 << 0.7 << true;
    QTest::newRow("long move, many sub-steps") << QPoint(30, 40) << QPoint(70, 40) << 40 << 0.4 << false;
}

// The dot under the from-centre ends near the to-centre, within the brush's weight.
void TestWarp::dragCarriesADot()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, brush);
    QFETCH(double, least);
    QFETCH(bool, keepsSize);
    Scene scene(100, 90);
    scene.source.paint(Dot(from.x(), from.y(), 1.5));
    scene.reset();
    const double mass = scene.shown.darkness();
    scene.step(DistortDrag, Square(from.x(), from.y(), brush), Square(to.x(), to.y(), brush));
    const auto [x, y] = scene.shown.darkCentre();
    const double ux = to.x() - from.x(), uy = to.y() - from.y();
    const double along = std::hypot(ux, uy);
    const double mx = x - from.x(), my = y - from.y();
    const double travelled = (mx * ux + my * uy) / along;
    const double sideways = std::abs(mx * uy - my * ux) / along;
    QVERIFY2(travelled > least * along && travelled < along, qPrintable(QString::number(travelled)));
    QVERIFY(sideways < 0.5);
    if (keepsSize)
        QVERIFY2(std::abs(scene.shown.darkness() / mass - 1) < 0.25, qPrintable(QString::number(scene.shown.darkness() / mass)));
}

// Whatever was done, enough Reconstruct ticks with a larger brush restore the source
// exactly and leave no displacement behind.
void TestWarp::reconstructReturnsToTheSource()
{
    Scene scene(80, 70);
    scene.source.randomise(3);
    scene.reset();
    for (int t = 0; t < 6; ++t)
        scene.tick(DistortGrow, 40, 35, 40);
    scene.step(DistortDrag, Square(30, 30, 30), Square(45, 38, 30));
    for (int t = 0; t < 4; ++t)
        scene.tick(DistortShrink, 44, 36, 24);
    QVERIFY(!scene.shown.sameAs(scene.source));
    int ticks = 0;
    while (!AllZero(scene.mesh) && ticks < 200) {
        scene.tick(DistortReconstruct, 40, 35, 130);
        ++ticks;
    }
    QVERIFY2(ticks < 200, "the field never returned to zero");
    QVERIFY(scene.shown.sameAs(scene.source));
}

void TestWarp::protectionHoldsUntilDeleted_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("drag") << int(DistortDrag);
    QTest::newRow("grow") << int(DistortGrow);
    QTest::newRow("shrink") << int(DistortShrink);
    QTest::newRow("reconstruct") << int(DistortReconstruct);
}

// Protected pixels stay byte-identical under a deforming kind; after Delete protected
// area the same steps change them. Neither protection kind moves a pixel.
void TestWarp::protectionHoldsUntilDeleted()
{
    QFETCH(int, kind);
    const int w = 90, h = 80, cx = 45, cy = 40;
    Scene scene(w, h);
    scene.source.randomise(11);
    scene.reset();
    for (int t = 0; t < 3; ++t) // something for Reconstruct to undo
        scene.tick(DistortGrow, cx, cy, 60);

    auto apply = [&] {
        for (int t = 0; t < 4; ++t) {
            if (kind == DistortDrag)
                scene.step(DistortDrag, Square(cx - 4, cy, 60), Square(cx + 2, cy + 1, 60));
            else
                scene.tick(DistortType(kind), cx + 1, cy, 60);
        }
    };
    auto protectedMask = [&] {
        std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h);
        WarpProtectionMask(scene.mesh.offsets(), w, h, 0, 0, w, h, mask.data(), w);
        return mask;
    };

    const Picture before = scene.shown;
    const std::vector<_VERTEX> field = scene.mesh.copy();
    for (int t = 0; t < 12; ++t)
        scene.tick(DistortProtect, cx, cy, 30);
    QVERIFY(scene.shown.sameAs(before));
    QCOMPARE(WarpProtection(scene.mesh.at(cx, cy)), 1.0f);
    for (std::size_t i = 0; i < field.size(); ++i) {
        const WarpVector a = WarpDisplacement(field[i]), b = WarpDisplacement(scene.mesh.offsets()[i]);
        QVERIFY(a.dx == b.dx && a.dy == b.dy);
    }
    const std::vector<std::uint8_t> mask = protectedMask();
    const auto full = std::count(mask.begin(), mask.end(), 255);
    QVERIFY2(full > 300, qPrintable(QString::number(full))); // the inner part of the protect disc (r = 15)

    apply();
    int changedOutside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (mask[static_cast<std::size_t>(y) * w + x] == 255)
                QVERIFY2(scene.shown.at(x, y) == before.at(x, y), qPrintable(QString("%1,%2").arg(x).arg(y)));
            else
                changedOutside += scene.shown.at(x, y) != before.at(x, y);
        }
    QVERIFY(changedOutside > 100); // the kind did act around the protected area

    const Picture held = scene.shown;
    for (int t = 0; t < 12; ++t)
        scene.tick(DistortUnprotect, cx, cy, 30);
    QVERIFY(scene.shown.sameAs(held));
    const std::vector<std::uint8_t> cleared = protectedMask();
    QVERIFY(std::all_of(cleared.begin(), cleared.end(), [](std::uint8_t m) { return m == 0; }));
    apply();
    int changedInside = 0;
    for (std::size_t i = 0; i < mask.size(); ++i)
        changedInside += mask[i] == 255 && scene.shown.at(int(i % w), int(i / w)) != held.at(int(i % w), int(i / w));
    QVERIFY2(changedInside > full / 2, qPrintable(QString("%1 of %2").arg(changedInside).arg(full)));
}

void TestWarp::heldReconstructRestoresExactly_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("guarded"); // a protected disc overlaps the brush's rim
    QTest::newRow("grow") << int(DistortGrow) << false;
    QTest::newRow("shrink") << int(DistortShrink) << false;
    QTest::newRow("grow beside a protected disc") << int(DistortGrow) << true;
    QTest::newRow("shrink beside a protected disc") << int(DistortShrink) << true;
}

// Grow or Shrink held for 3 s, then Reconstruct held with the same brush on the same spot:
// the region returns to the source exactly, every step on the way making progress, and a
// protected disc next to the brush never changes a byte.
void TestWarp::heldReconstructRestoresExactly()
{
    QFETCH(int, kind);
    QFETCH(bool, guarded);
    const int w = 160, h = 140, cx = 80, cy = 70, brush = 60;
    Scene scene(w, h);
    scene.source.randomise(21);
    scene.reset();
    if (guarded)
        for (int t = 0; t < 12; ++t)
            scene.tick(DistortProtect, cx + 38, cy + 4, 30);
    const std::vector<QPoint> held = FullyProtected(scene);
    QVERIFY(guarded == !held.empty());
    const Picture before = scene.shown;
    for (int t = 0; t < 60; ++t) {
        scene.tick(DistortType(kind), cx, cy, brush);
        QVERIFY(SamePixels(scene.shown, before, held));
    }
    const std::vector<std::pair<QPointF, double>> disc{{QPointF(cx, cy), brush / 2.0}};
    int displaced = DisplacedIn(scene.mesh, w, h, disc);
    QVERIFY(displaced > 2000);
    int ticks = 0;
    while (displaced > 0 && ticks < 100) {
        scene.tick(DistortReconstruct, cx, cy, brush);
        QVERIFY(SamePixels(scene.shown, before, held));
        const int left = DisplacedIn(scene.mesh, w, h, disc);
        QVERIFY2(left < displaced, qPrintable(QString("tick %1: stalled at %2 displaced vertices").arg(ticks).arg(left)));
        displaced = left;
        ++ticks;
    }
    QVERIFY2(displaced == 0, qPrintable(QString("%1 vertices still displaced").arg(displaced)));
    QVERIFY(NoDisplacement(scene.mesh));
    QVERIFY(scene.shown.sameAs(scene.source));
    qInfo("restored after %d ticks", ticks);
}

// Ten drag passes to and fro along a path, then Reconstruct swept over the same path with
// the same brush: no vertex under the sweep stays displaced, the picture is the source
// again, and a protected disc beside the path never changes.
void TestWarp::reconstructSweepsRestoreDrags()
{
    const int w = 200, h = 140, cy = 70, brush = 60, from = 60, to = 140, spacing = 8;
    Scene scene(w, h);
    scene.source.randomise(22);
    scene.reset();
    for (int t = 0; t < 12; ++t)
        scene.tick(DistortProtect, 100, cy + 40, 30);
    const std::vector<QPoint> held = FullyProtected(scene);
    QVERIFY(!held.empty());
    const Picture before = scene.shown;
    for (int pass = 0; pass < 10; ++pass)
        for (int x = from; x < to; x += spacing) {
            const int a = pass % 2 ? w - x : x, b = pass % 2 ? a - spacing : a + spacing;
            scene.step(DistortDrag, Square(a, cy, brush), Square(b, cy, brush));
            QVERIFY(SamePixels(scene.shown, before, held));
        }
    std::vector<std::pair<QPointF, double>> discs;
    for (int x = from; x <= to; x += spacing)
        discs.push_back({QPointF(x, cy), brush / 2.0});
    QVERIFY(DisplacedIn(scene.mesh, w, h, discs) > 3000);
    int sweeps = 0;
    while (DisplacedIn(scene.mesh, w, h, discs) > 0 && sweeps < 16) {
        for (int x = from; x <= to; x += spacing) {
            scene.tick(DistortReconstruct, sweeps % 2 ? w - x : x, cy, brush);
            QVERIFY(SamePixels(scene.shown, before, held));
        }
        ++sweeps;
    }
    QVERIFY2(DisplacedIn(scene.mesh, w, h, discs) == 0, qPrintable(QString::number(DisplacedIn(scene.mesh, w, h, discs))));
    QVERIFY(NoDisplacement(scene.mesh));
    QVERIFY(scene.shown.sameAs(scene.source));
    qInfo("restored after %d sweeps of %d ticks", sweeps, (to - from) / spacing + 1);
}

void TestWarp::growAndShrinkAreGentle_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("least");
    QTest::addColumn<double>("most");
    // Linear magnification at the centre after 1 s held (20 ticks at strength 0.8).
    QTest::newRow("grow") << int(DistortGrow) << 1.22 << 1.38;
    QTest::newRow("shrink") << int(DistortShrink) << 1 / 1.38 << 1 / 1.22;
}

// A short tap is a subtle change: about 1.3 times magnification at the centre after 1 s.
void TestWarp::growAndShrinkAreGentle()
{
    QFETCH(int, kind);
    QFETCH(double, least);
    QFETCH(double, most);
    const int cx = 60, cy = 60;
    Scene scene(120, 120);
    for (int t = 0; t < 20; ++t)
        scene.tick(DistortType(kind), cx, cy, 80);
    const std::vector<double> rho = RadialMap(scene.mesh, cx, cy, 2);
    // Two display pixels from the centre show rho[2] pixels of the source.
    const double magnification = 2 / rho[2];
    QVERIFY2(magnification > least && magnification < most, qPrintable(QString::number(magnification)));
}

void TestWarp::heldGrowAndShrinkStaySmooth_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("grow") << int(DistortGrow);
    QTest::newRow("shrink") << int(DistortShrink);
}

// Held for 10 s the picture keeps changing (still after 8 s), the map stays one-to-one,
// and the magnification falls off smoothly from the centre to the brush edge: no flat
// disc in the middle and no ring of piled-up or torn cells at the rim.
void TestWarp::heldGrowAndShrinkStaySmooth()
{
    QFETCH(int, kind);
    const bool grow = kind == DistortGrow;
    const int cx = 60, cy = 60, brush = 80, reach = brush / 2 + 2;
    Scene scene(120, 120);
    scene.source.paint([](double x, double y) { return 0.5 + 0.25 * std::sin(x / 3) * std::cos(y / 4); });
    scene.reset();
    for (int t = 1; t <= 200; ++t) {
        const Picture previous = scene.shown;
        scene.tick(DistortType(kind), cx, cy, brush);
        if (t > 160)
            QVERIFY2(!scene.shown.sameAs(previous), qPrintable(QString("tick %1 changed nothing").arg(t)));
    }
    const std::vector<double> rho = RadialMap(scene.mesh, cx, cy, reach);
    // Tangential magnification r / rho: strong at the centre, falling all the way out.
    auto scaleAt = [&](int r) { return r / rho[static_cast<std::size_t>(r)]; };
    const double centre = scaleAt(2);
    QVERIFY2(grow ? centre > 2 && centre <= 4 : centre < 1 / 2.0 && centre >= 1 / 4.0, qPrintable(QString::number(centre)));
    // (Up to the rounding of the field to 1/1024 pixel, where the lens is even.)
    for (int r = 3; r <= brush / 2; ++r) {
        const double rounding = 1e-3 + 2.0 * r / (1024 * rho[std::size_t(r)] * rho[std::size_t(r)]);
        QVERIFY2(grow ? scaleAt(r) <= scaleAt(r - 1) + rounding : scaleAt(r) >= scaleAt(r - 1) - rounding,
                 qPrintable(QString("r %1: %2 after %3").arg(r).arg(scaleAt(r)).arg(scaleAt(r - 1))));
    }
    // A lens: a quarter of the radius out the magnification is still near the centre's,
    // half-way out it has fallen most of the way, and at the rim it is gone.
    const double quarter = std::log(scaleAt(brush / 8)) / std::log(centre);
    const double half = std::log(scaleAt(brush / 4)) / std::log(centre);
    QVERIFY2(quarter > 0.8, qPrintable(QString::number(quarter)));
    QVERIFY2(half < 0.7, qPrintable(QString::number(half)));
    QVERIFY2(std::abs(std::log(scaleAt(brush / 2 - 1))) < 0.05, qPrintable(QString::number(scaleAt(brush / 2 - 1))));
    // No ring: toward the rim neighbouring pixels show source points neither piled up
    // (Grow squeezes the rim) nor torn apart (Shrink stretches it), and the spacing
    // changes gradually everywhere.
    for (int r = 1; r < reach; ++r) {
        const double spacing = rho[static_cast<std::size_t>(r)] - rho[static_cast<std::size_t>(r - 1)];
        const double next = rho[static_cast<std::size_t>(r + 1)] - rho[static_cast<std::size_t>(r)];
        QVERIFY2(grow ? spacing < 2.5 : (r < brush / 4 || spacing > 0.4),
                 qPrintable(QString("r %1: spacing %2").arg(r).arg(spacing)));
        // (Shrink squeezes a whole region of the source into the few pixels at the centre;
        // where it spreads source pixels apart, their spacing may change in proportion.)
        if (grow || r >= 4)
            QVERIFY2(std::abs(next - spacing) < 0.3 * std::max(spacing, 1.0),
                     qPrintable(QString("r %1: %2 then %3").arg(r).arg(spacing).arg(next)));
    }
}

void TestWarp::growAndShrinkAreLenses_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("brush");
    for (const int brush : {16, 80, 240}) {
        QTest::addRow("grow, brush %d", brush) << int(DistortGrow) << brush;
        QTest::addRow("shrink, brush %d", brush) << int(DistortShrink) << brush;
    }
}

// Held still at strength 0.8, Grow magnifies nearly evenly over the inner part of the brush
// and less toward the rim: the centre's magnification stays within 1.5 times that a
// quarter of the radius out and at most 4 after 10 s, and no direction anywhere in the disc
// is squeezed below 0.7. Shrink does the same inverted. The figures go to the log.
void TestWarp::growAndShrinkAreLenses()
{
    QFETCH(int, kind);
    QFETCH(int, brush);
    const bool grow = kind == DistortGrow;
    const int size = brush + 24, c = size / 2, r = brush / 2;
    Scene scene(size, size);
    QString figures;
    for (int t = 1; t <= 200; ++t) {
        scene.tick(DistortType(kind), c, c, brush);
        if (t != 20 && t != 60 && t != 200)
            continue;
        const double centre = DerivativeAt(scene.mesh, c, c).magnification();
        const double quarter = MagnificationAround(scene.mesh, c, c, r / 4);
        const double half = MagnificationAround(scene.mesh, c, c, r / 2);
        figures += QString("  %1 ticks: centre %2, quarter %3, half %4;").arg(t).arg(centre, 0, 'f', 2)
                       .arg(quarter, 0, 'f', 2).arg(half, 0, 'f', 2);
        const QString at = QString("tick %1: centre %2, quarter %3").arg(t).arg(centre).arg(quarter);
        QVERIFY2(grow ? centre > 1.2 && centre <= 4 : centre < 1 / 1.2 && centre >= 1 / 4.0, qPrintable(at));
        QVERIFY2(grow ? centre >= quarter && centre <= 1.5 * quarter : centre <= quarter && quarter <= 1.5 * centre,
                 qPrintable(at));
        QVERIFY2(grow ? half < quarter : half > quarter, qPrintable(at));
        if (!grow)
            continue;
        double least = 1;
        for (int j = c - r; j <= c + r; ++j)
            for (int i = c - r; i <= c + r; ++i)
                least = std::min(least, DerivativeAt(scene.mesh, i, j).leastScale());
        QVERIFY2(least >= 0.7, qPrintable(QString("tick %1: squeezed to %2").arg(t).arg(least)));
    }
    qInfo("%s, brush %d:%s", grow ? "Grow" : "Shrink", brush, qPrintable(figures));
}

namespace {

// A fine grating (period about 4 pixels) whose pixel (x, y) holds the formula at (x, y).
double Grating(double x, double y)
{
    return 127.5 + 110 * std::sin(2 * M_PI * (0.23 * x + 0.11 * y));
}

// The root-mean-square difference (green levels) between the shown picture and the
// formula at each pixel's exact source position, over pixels the field moved whose
// position lies well inside the picture.
double GratingError(const Scene& scene)
{
    const int w = scene.shown.width(), h = scene.shown.height();
    double sum = 0;
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double dx = 0, dy = 0;
            for (const auto& [i, j] : {std::pair{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}) {
                dx += WarpDisplacement(scene.mesh.at(i, j)).dx / 4;
                dy += WarpDisplacement(scene.mesh.at(i, j)).dy / 4;
            }
            const double px = x + dx, py = y + dy;
            if ((dx == 0 && dy == 0) || px < 3 || py < 3 || px > w - 4 || py > h - 4)
                continue;
            const double e = scene.shown.green(x, y) - Grating(px, py);
            sum += e * e;
            ++n;
        }
    return n > 1000 ? std::sqrt(sum / n) : -1;
}

} // namespace

// A strongly grown and dragged grating drawn with the detail-keeping filter is at most
// half as far from the formula as the bilinear drawing of the steps.
void TestWarp::sharpRenderKeepsDetail()
{
    const int w = 200, h = 160;
    Scene scene(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto g = static_cast<std::uint32_t>(std::lround(Grating(x, y)));
            scene.source.at(x, y) = 0xff000000u | g << 16 | g << 8 | g;
        }
    scene.reset();
    for (int t = 0; t < 60; ++t)
        scene.tick(DistortGrow, 100, 80, 120);
    scene.step(DistortDrag, Square(80, 70, 90), Square(110, 85, 90));
    scene.step(DistortDrag, Square(110, 85, 90), Square(95, 60, 90));
    const double bilinear = GratingError(scene);
    QVERIFY(bilinear > 0);
    WarpRenderSharp(scene.shown.bitmap(), scene.source.bitmap(), scene.mesh.offsets(), 0, 0, w, h);
    const double sharp = GratingError(scene);
    qInfo("grating error: bilinear %.2f, bicubic %.2f levels (ratio %.2f)", bilinear, sharp, sharp / bilinear);
    QVERIFY2(sharp >= 0 && sharp <= 0.5 * bilinear, qPrintable(QString("%1 vs %2").arg(sharp).arg(bilinear)));
}

// The fast redraw of an area draws exactly what the warp steps drew there, whatever another
// redraw left, and nothing outside the area.
void TestWarp::fastRenderDrawsAsTheSteps()
{
    const int w = 160, h = 120;
    Scene scene(w, h);
    scene.source.paint([](double x, double y) { return 0.5 + 0.5 * std::sin(x * 0.7) * std::cos(y * 0.4); });
    scene.reset();
    for (int t = 0; t < 20; ++t)
        scene.tick(DistortGrow, 80, 60, 70);
    scene.step(DistortDrag, Square(60, 50, 60), Square(75, 62, 60));
    const auto stepped = scene.shown;
    WarpRenderSharp(scene.shown.bitmap(), scene.source.bitmap(), scene.mesh.offsets(), 0, 0, w, h);
    QVERIFY(!scene.shown.sameAs(stepped));
    const auto sharp = scene.shown;
    WarpRenderFast(scene.shown.bitmap(), scene.source.bitmap(), scene.mesh.offsets(), 20, 10, 100, 80);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= 20 && x < 120 && y >= 10 && y < 90;
            QVERIFY2(scene.shown.at(x, y) == (inside ? stepped : sharp).at(x, y), qPrintable(QString("%1,%2").arg(x).arg(y)));
        }
    // Beyond the picture nothing is drawn and nothing breaks.
    WarpRenderFast(scene.shown.bitmap(), scene.source.bitmap(), scene.mesh.offsets(), -50, -50, w + 100, h + 100);
    QVERIFY(scene.shown.sameAs(stepped));
}

// A flat area stays exactly flat (the filter does not ring), and the detail-keeping
// drawing of an undisplaced picture is the picture itself, even at its edges.
void TestWarp::sharpRenderKeepsFlatAreasFlat()
{
    const int w = 120, h = 90;
    Scene scene(w, h);
    scene.source.paint([](double x, double) { return x < 60 ? 0.0 : 1.0; }); // a hard edge at x = 60
    scene.reset();
    WarpRenderSharp(scene.shown.bitmap(), scene.source.bitmap(), scene.mesh.offsets(), -5, -5, w + 10, h + 10);
    QVERIFY(scene.shown.sameAs(scene.source));
    for (int t = 0; t < 30; ++t)
        scene.tick(DistortGrow, 60, 45, 80);
    WarpRenderSharp(scene.shown.bitmap(), scene.source.bitmap(), scene.mesh.offsets(), 0, 0, w, h);
    int flat = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double dx = 0;
            for (const auto& [i, j] : {std::pair{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}})
                dx += WarpDisplacement(scene.mesh.at(i, j)).dx / 4;
            const double px = x + dx;
            if (std::abs(px - 59.5) < 3)
                continue; // the filter's reach from the edge
            QVERIFY2(scene.shown.green(x, y) == (px < 59.5 ? 0 : 255), qPrintable(QString("%1,%2").arg(x).arg(y)));
            ++flat;
        }
    QVERIFY(flat > w * h / 2);
}

QTEST_APPLESS_MAIN(TestWarp)
#include "test_warp.moc"

// What a warp step must never do: touch anything outside its box, disagree with its
// field, fold the map, commit the scratch area or share state between documents.
#include "support/test_warp_support.h"

#include "warp/Bands.h"
#include "warp/Dispatch.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <random>

#include <sys/mman.h>
#include <unistd.h>
#include <thread>

using namespace warptest;

namespace {

struct Box {
    long long x0, y0, x1, y1; // inclusive, in pixels and vertices alike
    bool contains(long long x, long long y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Both brush squares and a two-pixel margin.
Box AffectedBox(WarpRect from, WarpRect to)
{
    const long long r = to.width / 2 + 2;
    return {std::min<long long>(from.x, to.x) - r, std::min<long long>(from.y, to.y) - r,
            std::max<long long>(from.x, to.x) + r, std::max<long long>(from.y, to.y) + r};
}

// n elements that end where readable memory ends: any read past them faults.
template <typename T>
class EndOfMemory {
public:
    explicit EndOfMemory(std::size_t n)
        : m_page(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))), m_n(n)
    {
        const std::size_t bytes = (n * sizeof(T) + m_page - 1) / m_page * m_page;
        m_size = bytes + m_page;
        void* map = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            throw std::bad_alloc();
        m_map = static_cast<char*>(map);
        mprotect(m_map + bytes, m_page, PROT_NONE);
        m_data = reinterpret_cast<T*>(m_map + bytes - n * sizeof(T));
    }
    ~EndOfMemory() { munmap(m_map, m_size); }
    EndOfMemory(const EndOfMemory&) = delete;
    EndOfMemory& operator=(const EndOfMemory&) = delete;

    T* data() { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_n; }

private:
    std::size_t m_page;
    std::size_t m_n;
    std::size_t m_size = 0;
    char* m_map = nullptr;
    T* m_data = nullptr;
};

// Runs one step and fails on any pixel or vertex changed outside its box.
void StepWithinBox(Scene& scene, DistortType kind, WarpRect from, WarpRect to)
{
    const Picture before = scene.shown;
    const std::vector<_VERTEX> field = scene.mesh.copy();
    scene.step(kind, from, to);
    const Box box = AffectedBox(from, to);
    const int w = scene.shown.width(), h = scene.shown.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!box.contains(x, y))
                QVERIFY2(scene.shown.at(x, y) == before.at(x, y), qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
    for (int j = 0; j <= h; ++j)
        for (int i = 0; i <= w; ++i)
            if (!box.contains(i, j)) {
                const _VERTEX& a = field[static_cast<std::size_t>(j) * (w + 1) + i];
                const _VERTEX& b = scene.mesh.at(i, j);
                QVERIFY2(a.x == b.x && a.y == b.y, qPrintable(QString("vertex %1,%2").arg(i).arg(j)));
            }
}

// A stroke of random kind, place, size and movement, drawn over a w x h picture and a
// little beyond it.
struct RandomStrokes {
    explicit RandomStrokes(std::uint32_t seed, int w, int h, int maxBrush)
        : random(seed), width(w), height(h), maxBrush(maxBrush) {}

    template <typename Step>
    void next(Step&& step)
    {
        const int size = pick(4, maxBrush);
        const int x = pick(-size / 4, width + size / 4), y = pick(-size / 4, height + size / 4);
        switch (pick(0, 5)) {
        case 0:
        case 1: {
            const int tx = x + pick(-25, 25), ty = y + pick(-25, 25);
            step(DistortDrag, Square(x, y, size), Square(tx, ty, size));
            break;
        }
        case 2:
            for (int t = pick(1, 6); t > 0; --t)
                step(DistortGrow, Square(x, y, size), Square(x, y, size));
            break;
        case 3:
            for (int t = pick(1, 6); t > 0; --t)
                step(DistortShrink, Square(x, y, size), Square(x, y, size));
            break;
        default:
            for (int t = pick(1, 4); t > 0; --t)
                step(DistortReconstruct, Square(x, y, size), Square(x, y, size));
            break;
        }
    }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

    std::mt19937 random;
    int width, height, maxBrush;
};

// Each pixel shows the source sampled (bilinear, clamped) at its position plus the mean
// displacement of its corners; returns the largest channel difference to that.
int LargestDeparture(const Scene& scene)
{
    const int w = scene.shown.width(), h = scene.shown.height();
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double dx = 0, dy = 0;
            for (const auto& [i, j] : {std::pair{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}) {
                const WarpVector d = WarpDisplacement(scene.mesh.at(i, j));
                dx += d.dx / 4;
                dy += d.dy / 4;
            }
            const double px = std::clamp(x + dx, 0.0, w - 1.0), py = std::clamp(y + dy, 0.0, h - 1.0);
            const int x0 = static_cast<int>(px), y0 = static_cast<int>(py);
            const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
            const double fx = px - x0, fy = py - y0;
            for (int c = 0; c < 32; c += 8) {
                auto ch = [&](int i, int j) { return static_cast<double>((scene.source.at(i, j) >> c) & 0xff); };
                const double want = (1 - fy) * ((1 - fx) * ch(x0, y0) + fx * ch(x1, y0)) +
                                    fy * ((1 - fx) * ch(x0, y1) + fx * ch(x1, y1));
                const int got = static_cast<int>((scene.shown.at(x, y) >> c) & 0xff);
                worst = std::max(worst, static_cast<int>(std::ceil(std::abs(got - want))));
            }
        }
    return worst;
}

} // namespace

class TestWarpSafety : public QObject {
    Q_OBJECT

private slots:
    void stepsStayInTheirBox_data();
    void stepsStayInTheirBox();
    void randomStrokesStayInTheirBox();
    void pictureFollowsTheField_data();
    void pictureFollowsTheField();
    void mapNeverFolds_data();
    void mapNeverFolds();
    void scratchStaysUncommitted();
    void documentsWarpConcurrently();
    void resultsDependOnNeitherKernelsNorThreads_data();
    void resultsDependOnNeitherKernelsNorThreads();
    void kernelsAgreeOnRoughRows();
    void bandsCoverEveryRowOnce();
    void unevenThreadsChangeNothingButTheSplit();
    void cleanup();
};

void TestWarpSafety::stepsStayInTheirBox_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("brush");
    QTest::newRow("1x1, size 1") << QSize(1, 1) << QPoint(0, 0) << QPoint(0, 0) << 1;
    QTest::newRow("1x1, far corner") << QSize(1, 1) << QPoint(1, 1) << QPoint(1, 0) << 1;
    QTest::newRow("1x1, outside") << QSize(1, 1) << QPoint(5, -3) << QPoint(6, 9) << 1;
    QTest::newRow("size 1") << QSize(40, 30) << QPoint(10, 10) << QPoint(14, 11) << 1;
    QTest::newRow("size W") << QSize(40, 30) << QPoint(20, 15) << QPoint(24, 13) << 40;
    QTest::newRow("size W at a corner") << QSize(40, 30) << QPoint(0, 0) << QPoint(3, 2) << 40;
    QTest::newRow("partly outside") << QSize(40, 30) << QPoint(-3, 15) << QPoint(-6, 18) << 20;
    QTest::newRow("wholly outside") << QSize(40, 30) << QPoint(-500, -500) << QPoint(-480, -490) << 10;
    QTest::newRow("from outside, to inside") << QSize(40, 30) << QPoint(-10000, 15) << QPoint(20, 15) << 12;
    QTest::newRow("long move, size 1") << QSize(40, 30) << QPoint(0, 0) << QPoint(39, 29) << 1;
    QTest::newRow("extreme coordinates") << QSize(40, 30) << QPoint(INT_MIN, INT_MAX) << QPoint(INT_MAX, INT_MIN) << 40;
    QTest::newRow("tall picture") << QSize(3, 60) << QPoint(1, 5) << QPoint(2, 50) << 3;
}

// Every kind, from a displaced and partly protected field, changes nothing outside the
// box; the sanitizers watch for out-of-bounds access meanwhile.
void TestWarpSafety::stepsStayInTheirBox()
{
    QFETCH(QSize, picture);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, brush);
    const int w = picture.width(), h = picture.height();
    for (const DistortType kind : {DistortDrag, DistortGrow, DistortShrink, DistortReconstruct,
                                   DistortProtect, DistortUnprotect}) {
        Scene scene(w, h);
        scene.source.randomise(5);
        scene.reset();
        scene.tick(DistortGrow, w / 2, h / 2, std::max(w, 2));
        scene.step(DistortDrag, Square(w / 3, h / 3, w), Square(w / 2, h / 2, w));
        scene.tick(DistortProtect, w / 4, h / 4, std::max(w / 3, 1));
        StepWithinBox(scene, kind, Square(from.x(), from.y(), brush), Square(to.x(), to.y(), brush));
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QString("kind %1").arg(kind)));
    }
}

void TestWarpSafety::randomStrokesStayInTheirBox()
{
    Scene scene(90, 70);
    scene.source.randomise(9);
    scene.reset();
    RandomStrokes strokes(21, 90, 70, 60);
    for (int s = 0; s < 120 && !QTest::currentTestFailed(); ++s)
        strokes.next([&](DistortType kind, WarpRect from, WarpRect to) { StepWithinBox(scene, kind, from, to); });
}

void TestWarpSafety::pictureFollowsTheField_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("maxBrush");
    QTest::addColumn<int>("strokes");
    QTest::newRow("small brushes") << QSize(90, 70) << 40 << 60;
    QTest::newRow("brushes near the picture size") << QSize(120, 90) << 120 << 30;
    // Large enough for a step to be split over threads.
    QTest::newRow("large picture") << QSize(900, 700) << 880 << 6;
}

// After any strokes the shown picture is the source seen through the final field, with
// no seam where one step's box ended.
void TestWarpSafety::pictureFollowsTheField()
{
    QFETCH(QSize, picture);
    QFETCH(int, maxBrush);
    QFETCH(int, strokes);
    Scene scene(picture.width(), picture.height());
    scene.source.paint([](double x, double y) { return 0.5 + 0.25 * std::sin(x / 7) + 0.25 * std::cos(y / 5); });
    scene.reset();
    RandomStrokes random(4, picture.width(), picture.height(), maxBrush);
    for (int s = 0; s < strokes; ++s)
        random.next([&](DistortType kind, WarpRect from, WarpRect to) { scene.step(kind, from, to); });
    QVERIFY(!scene.shown.sameAs(scene.source));
    const int departure = LargestDeparture(scene);
    QVERIFY2(departure <= 2, qPrintable(QString::number(departure)));
}

void TestWarpSafety::mapNeverFolds_data()
{
    QTest::addColumn<int>("scenario");
    QTest::newRow("dense random strokes") << 0;
    QTest::newRow("grow held still") << 1;
    QTest::newRow("shrink held still") << 2;
    QTest::newRow("drag to and fro") << 3;
    QTest::newRow("long run of large strokes") << 4;
    QTest::newRow("grow, shrink and reconstruct held in turn") << 5;
    QTest::newRow("long drags piling content up, then reconstruct") << 6;
}

// The map p -> p + d(p) keeps the orientation of every triangle of every mesh cell,
// however the strokes pile up.
void TestWarpSafety::mapNeverFolds()
{
    QFETCH(int, scenario);
    const int w = 120, h = 100;
    Scene scene(w, h);
    auto step = [&](DistortType kind, WarpRect from, WarpRect to) { scene.step(kind, from, to); };
    if (scenario == 0) {
        RandomStrokes strokes(77, w, h, 90);
        for (int s = 0; s < 300; ++s)
            strokes.next(step);
    } else if (scenario == 3) {
        for (int s = 0; s < 60; ++s)
            step(DistortDrag, Square(s % 2 ? 70 : 50, 50, 40), Square(s % 2 ? 50 : 70, 48, 40));
    } else if (scenario == 4) {
        RandomStrokes strokes(78, w, h, 160);
        for (int s = 0; s < 800; ++s)
            strokes.next(step);
    } else if (scenario == 6) {
        // Content dragged far into one place again and again squeezes a whole region, which
        // later steps can only scale back; Reconstruct then sweeps over it.
        for (int s = 0; s < 40; ++s)
            step(DistortDrag, Square(20 + s % 3, 50, 90), Square(100 - s % 4, 48 + s % 5, 90));
        for (int s = 0; s < 10; ++s)
            scene.tick(DistortReconstruct, 40 + 5 * s, 50, 60);
    } else if (scenario == 5) {
        // Holds at spots overlapping each other, so that each works on the others' field.
        const DistortType kinds[] = {DistortGrow, DistortShrink, DistortReconstruct};
        for (int round = 0; round < 14; ++round)
            for (int t = 0; t < 25; ++t)
                scene.tick(kinds[round % 3], 45 + 5 * (round % 5), 40 + 4 * (round % 4), 70);
    } else {
        // Held long enough to drive the centre to the limit of magnification or squeeze.
        for (int t = 0; t < 150; ++t)
            scene.tick(scenario == 1 ? DistortGrow : DistortShrink, 60, 50, 80);
    }
    auto mapped = [&](int i, int j) {
        const WarpVector d = WarpDisplacement(scene.mesh.at(i, j));
        return std::pair<double, double>{i + d.dx, j + d.dy};
    };
    auto turn = [](std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c) {
        return (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
    };
    double smallest = 1;
    int displaced = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const auto a = mapped(i, j), b = mapped(i + 1, j), c = mapped(i, j + 1), d = mapped(i + 1, j + 1);
            displaced += a.first != i || a.second != j;
            smallest = std::min({smallest, turn(a, b, c), turn(b, d, c), turn(a, b, d), turn(a, d, c)});
        }
    QVERIFY2(displaced > 2000, qPrintable(QString::number(displaced))); // the strokes did work
    QVERIFY2(smallest > 0, qPrintable(QString::number(smallest)));
}

// The scratch area is sized for the worst case; a step may only commit the block it uses.
void TestWarpSafety::scratchStaysUncommitted()
{
    Scene scene(3000, 40);
    scene.source.randomise(8);
    scene.reset();
    QVERIFY(scene.mesh.scratchPages().size() > 250'000'000);
    scene.tick(DistortGrow, 1500, 20, 30);
    scene.step(DistortDrag, Square(1490, 20, 30), Square(1510, 22, 30));
    scene.tick(DistortShrink, 10, 39, 30);
    const std::size_t resident = ResidentBytes(scene.mesh.scratchPages());
    QVERIFY2(resident <= 64 * 1024, qPrintable(QString::number(resident)));
    QVERIFY(!scene.shown.sameAs(scene.source));
}

// Two documents warping at once give what each gives alone.
void TestWarpSafety::documentsWarpConcurrently()
{
    auto run = [](Scene& scene, std::uint32_t seed) {
        RandomStrokes strokes(seed, scene.shown.width(), scene.shown.height(), 300);
        for (int s = 0; s < 25; ++s)
            strokes.next([&](DistortType kind, WarpRect from, WarpRect to) { scene.step(kind, from, to); });
    };
    auto fresh = [](std::uint32_t seed) {
        auto scene = std::make_unique<Scene>(320, 240);
        scene->source.randomise(seed);
        scene->reset();
        return scene;
    };
    auto a = fresh(1), b = fresh(2), aloneA = fresh(1), aloneB = fresh(2);
    {
        std::jthread ta([&] { run(*a, 10); });
        std::jthread tb([&] { run(*b, 20); });
    }
    run(*aloneA, 10);
    run(*aloneB, 20);
    QVERIFY(a->shown.sameAs(aloneA->shown));
    QVERIFY(b->shown.sameAs(aloneB->shown));
    const std::size_t bytes = a->mesh.vertexCount() * sizeof(_VERTEX);
    QVERIFY(std::memcmp(a->mesh.offsets(), aloneA->mesh.offsets(), bytes) == 0);
    QVERIFY(std::memcmp(b->mesh.offsets(), aloneB->mesh.offsets(), bytes) == 0);
}

void TestWarpSafety::cleanup()
{
    warp::ChooseKernels(warp::KernelChoice::Automatic);
    warp::ChooseBands(0);
}

void TestWarpSafety::resultsDependOnNeitherKernelsNorThreads_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("maxBrush");
    QTest::addColumn<int>("strokes");
    QTest::newRow("small brushes") << QSize(160, 120) << 60 << 120;
    QTest::newRow("large brushes") << QSize(400, 300) << 380 << 16;
    // Lens rows several runs wide on each side of the centre.
    QTest::newRow("wide brushes") << QSize(640, 480) << 600 << 24;
}

// The same random strokes over partly protected discs, through the baseline, AVX2 and
// AVX-512 kernels, on one thread and split into several bands, give the same bytes in the
// picture and the mesh. With a band per row, nearly every row is computed aside from the
// untouched mesh, so the runs that rewrite the mesh in place (on one thread) are held to
// reading only old values.
void TestWarpSafety::resultsDependOnNeitherKernelsNorThreads()
{
    QFETCH(QSize, picture);
    QFETCH(int, maxBrush);
    QFETCH(int, strokes);
    auto run = [&](warp::KernelChoice kernels, int bands) {
        warp::ChooseKernels(kernels);
        warp::ChooseBands(bands);
        auto scene = std::make_unique<Scene>(picture.width(), picture.height());
        scene->source.randomise(31);
        scene->reset();
        RandomStrokes random(32, picture.width(), picture.height(), maxBrush);
        // Discs partly protected (one to three ticks of Protect), so that the strokes weigh
        // every level of protection.
        for (int d = 0; d < 6; ++d) {
            const int size = random.pick(8, maxBrush);
            const int x = random.pick(0, picture.width()), y = random.pick(0, picture.height());
            for (int t = random.pick(1, 3); t > 0; --t)
                scene->tick(DistortProtect, x, y, size);
        }
        for (int s = 0; s < strokes; ++s)
            random.next([&](DistortType kind, WarpRect from, WarpRect to) { scene->step(kind, from, to); });
        return scene;
    };
    const auto reference = run(warp::KernelChoice::Baseline, 1);
    QVERIFY(!reference->shown.sameAs(reference->source));
    const std::pair<warp::KernelChoice, int> variants[] = {
        {warp::KernelChoice::Baseline, 3}, {warp::KernelChoice::Avx2, 1},   {warp::KernelChoice::Avx2, 2},
        {warp::KernelChoice::Avx2, 5},     {warp::KernelChoice::Avx512, 1}, {warp::KernelChoice::Avx512, 2},
        {warp::KernelChoice::Automatic, 1 << 20}};
    if (!warp::Avx2Usable())
        qInfo("this processor has no AVX2: only the baseline kernels are compared");
    else if (!warp::Avx512Usable())
        qInfo("this processor has no AVX-512: the AVX-512 runs use the AVX2 kernels");
    const std::size_t bytes = reference->mesh.vertexCount() * sizeof(_VERTEX);
    for (const auto& [kernels, bands] : variants) {
        const auto scene = run(kernels, bands);
        const QString what = QString("%1 kernels, %2 bands").arg(warp::ActiveKernels().name).arg(bands);
        QVERIFY2(scene->shown.sameAs(reference->shown), qPrintable(what));
        QVERIFY2(std::memcmp(scene->mesh.offsets(), reference->mesh.offsets(), bytes) == 0, qPrintable(what));
    }
}

// The fold check and drawing of one cell row, on rows rough enough to be full of folded
// and squeezed cells and displaced beyond the picture's edges, give the same cells and
// pixels through every kernel set, for every run length and picture down to one pixel.
void TestWarpSafety::kernelsAgreeOnRoughRows()
{
    std::vector<const warp::KernelTable*> vector;
    if (warp::Avx2Usable())
        vector.push_back(warp::Avx2Kernels());
    if (warp::Avx512Usable())
        vector.push_back(warp::Avx512Kernels());
    if (vector.empty())
        QSKIP("this processor has no AVX2");
    const warp::KernelTable& base = warp::BaselineKernels();
    std::mt19937 random(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const QSize sizes[] = {{1, 1}, {1, 7}, {9, 1}, {2, 2}, {37, 23}, {300, 40}};
    int smallSeen = 0;
    for (const QSize& size : sizes) {
        const int w = size.width(), h = size.height();
        Picture source(w, h);
        source.randomise(3);
        for (int trial = 0; trial < 60; ++trial) {
            // Displacements up to `reach` pixels, in 1/1024 pixel, with random protection bits.
            const int reach = trial % 3 == 0 ? w + 5 : 2;
            // The rows end where readable memory ends, as the last rows of a mesh may.
            EndOfMemory<_VERTEX> rows(2 * static_cast<std::size_t>(w + 1));
            for (_VERTEX& v : rows) {
                auto word = [&] { return static_cast<std::int32_t>((static_cast<std::uint32_t>(pick(-reach * 1024, reach * 1024)) << 6) | pick(0, 63)); };
                v.x = word();
                v.y = word();
            }
            const _VERTEX* upper = rows.data();
            const _VERTEX* lower = upper + (w + 1);
            const int y = pick(0, h - 1), x0 = pick(0, w - 1), n = pick(1, w - x0);
            std::vector<int> smallBase(static_cast<std::size_t>(n)), smallSet(smallBase.size());
            Picture shownBase(w, h, 0);
            WarpBitmap from = source.bitmap(), toBase = shownBase.bitmap();
            const int found = base.checkRow(&toBase, &from, upper, lower, y, x0, n, smallBase.data(), false);
            for (const warp::KernelTable* set : vector) {
                const QString what =
                    QString("%1: %2x%3 row %4 from %5, %6 cells").arg(set->name).arg(w).arg(h).arg(y).arg(x0).arg(n);
                Picture shownSet(w, h, 0);
                WarpBitmap to = shownSet.bitmap();
                QCOMPARE(set->checkRow(&to, &from, upper, lower, y, x0, n, smallSet.data(), y % 2 == 1), found);
                QVERIFY2(std::equal(smallBase.begin(), smallBase.begin() + found, smallSet.begin()), qPrintable(what));
                QVERIFY2(shownSet.sameAs(shownBase), qPrintable(what));
                // Checking alone finds the same cells and draws nothing.
                QCOMPARE(set->checkRow(nullptr, nullptr, upper, lower, y, x0, n, smallSet.data(), false), found);
                QVERIFY2(std::equal(smallBase.begin(), smallBase.begin() + found, smallSet.begin()), qPrintable(what));
            }
            smallSeen += found;
        }
    }
    QVERIFY(smallSeen > 100);
}

// Whatever the rows' work (none at all, or all in one row), the band count and the pace
// the calling thread has learned, the bands are consecutive, cover every row once and
// start where ForBands says.
void TestWarpSafety::bandsCoverEveryRowOnce()
{
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int trial = 0; trial < 300; ++trial) {
        const int first = pick(-5, 50), rows = pick(1, 120), last = first + rows - 1;
        std::vector<std::int32_t> rowWork(static_cast<std::size_t>(rows));
        const int shape = pick(0, 3);
        for (int r = 0; r < rows; ++r)
            rowWork[static_cast<std::size_t>(r)] =
                shape == 0 ? 0 : (shape == 1 ? (r == rows / 2 ? 1000 : 0) : pick(0, shape == 2 ? 5 : 2000));
        warp::ChooseBands(pick(0, 5));
        std::mutex mutex;
        std::vector<std::pair<int, int>> bands;
        const std::vector<int> starts = warp::ForBands(
            first, last, pick(0, 3) * 1000000,
            [&](int a, int b) {
                const std::lock_guard lock(mutex);
                bands.emplace_back(a, b);
            },
            trial % 4 == 0 ? std::span<const std::int32_t>() : std::span<const std::int32_t>(rowWork));
        const QString where = QStringLiteral("seed %1, trial %2").arg(seed).arg(trial);
        std::sort(bands.begin(), bands.end());
        QVERIFY2(!bands.empty() && bands.size() == starts.size(), qPrintable(where));
        int next = first;
        for (std::size_t b = 0; b < bands.size(); ++b) {
            QVERIFY2(bands[b].first == next && bands[b].second >= bands[b].first, qPrintable(where));
            QVERIFY2(starts[b] == bands[b].first, qPrintable(where));
            next = bands[b].second + 1;
        }
        QVERIFY2(next == last + 1, qPrintable(where));
    }
}

// However unevenly the threads have kept pace (the calling thread held up, or racing ahead,
// as a loaded machine makes them), which moves where the bands are cut: the rows are still
// covered once each, and a large warp step gives the bytes of the same step on one thread.
// Nothing here depends on how the machine's scheduler behaved.
void TestWarpSafety::unevenThreadsChangeNothingButTheSplit()
{
    if (std::min(std::thread::hardware_concurrency(), 8u) < 2)
        QSKIP("one core: every job is one band");
    const auto caller = std::this_thread::get_id();
    const int rows = 400;
    // Jobs whose rows take longer on one side; the pace the caller learns follows them.
    auto unevenJob = [&](bool callerSlow) {
        std::vector<std::atomic<int>> visits(static_cast<std::size_t>(rows));
        const std::vector<int> starts = warp::ForBands(0, rows - 1, 1 << 24, [&](int a, int b) {
            const bool slow = (std::this_thread::get_id() == caller) == callerSlow;
            for (int r = a; r <= b; ++r)
                visits[static_cast<std::size_t>(r)].fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds((slow ? 40 : 5) * (b - a + 1)));
        });
        bool once = !starts.empty() && starts.front() == 0 && std::is_sorted(starts.begin(), starts.end());
        for (const std::atomic<int>& v : visits)
            once = once && v.load() == 1;
        return once;
    };
    auto largeStep = [] {
        auto scene = std::make_unique<Scene>(600, 400);
        scene->source.randomise(41);
        scene->reset();
        scene->tick(DistortProtect, 200, 150, 90);
        scene->step(DistortDrag, Square(300, 200, 380), Square(340, 230, 380));
        scene->tick(DistortGrow, 280, 210, 400);
        return scene;
    };
    warp::ChooseBands(1);
    const auto reference = largeStep();
    warp::ChooseBands(0);
    const std::size_t bytes = reference->mesh.vertexCount() * sizeof(_VERTEX);
    for (const bool callerSlow : {true, false}) {
        for (int job = 0; job < 20; ++job)
            QVERIFY2(unevenJob(callerSlow), callerSlow ? "caller slow" : "caller fast");
        const auto scene = largeStep();
        QVERIFY2(scene->shown.sameAs(reference->shown), callerSlow ? "caller slow" : "caller fast");
        QVERIFY2(std::memcmp(scene->mesh.offsets(), reference->mesh.offsets(), bytes) == 0,
                 callerSlow ? "caller slow" : "caller fast");
    }
}

QTEST_APPLESS_MAIN(TestWarpSafety)
#include "test_warp_safety.moc"

// Reconstruct restores from every state the tools reach: seeded random sequences of
// strokes, each followed by Reconstruct, which must bring every vertex back to rest within
// a fixed number of ticks, never fold the map and never move a protected vertex.
// KLVR_RESTORE_SEQUENCES sets how many sequences run (2000 by default), KLVR_RESTORE_SEED
// the first seed; a failure names the seed that reproduces it.
#include "support/test_warp_support.h"

#include "warp/VertexCodec.h"

#include <QtTest>

#include <vector>

using namespace warptest;

namespace {

// Held with a brush covering the picture, Reconstruct brings every vertex to rest within
// this many ticks, from any state the tools reach.
constexpr int kRestoreBound = 60;

int EnvironmentNumber(const char* name, int fallback)
{
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : fallback;
}

// The smallest doubled triangle area of any cell of the map p -> p + d(p), in pixels.
double SmallestTurn(const TestMesh& mesh, int w, int h)
{
    auto mapped = [&](int i, int j) {
        const WarpVector d = WarpDisplacement(mesh.at(i, j));
        return std::pair<double, double>{i + d.dx, j + d.dy};
    };
    auto turn = [](std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c) {
        return (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
    };
    double smallest = 1;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const auto a = mapped(i, j), b = mapped(i + 1, j), c = mapped(i, j + 1), d = mapped(i + 1, j + 1);
            smallest = std::min({smallest, turn(a, b, c), turn(b, d, c), turn(a, b, d), turn(a, d, c)});
        }
    return smallest;
}

bool FullyProtected(const _VERTEX& v)
{
    return warp::Protection(v) == warp::kProtectionMax;
}

// One random sequence: a picture, a few strokes of every kind, then Reconstruct. Returns
// an empty string when every property held, else what failed.
class Sequence {
public:
    explicit Sequence(std::uint32_t seed)
        : m_random(seed)
    {
        // Mostly small pictures, now and then one up to the program's usual size.
        const bool large = pick(0, 19) == 0;
        m_w = large ? pick(32, 820) : pick(32, 160);
        m_h = large ? pick(32, 615) : pick(32, 160);
        m_scene = std::make_unique<Scene>(m_w, m_h);
        m_scene->source.randomise(seed);
        m_scene->reset();
    }

    QString run()
    {
        for (int strokes = pick(1, 5); strokes > 0 && m_failure.isEmpty(); --strokes)
            stroke();
        if (!m_failure.isEmpty())
            return m_failure;
        // A sweep over the picture with a random brush, one disc beside the next.
        const int brush = pick(std::max(8, std::max(m_w, m_h) / 6), 600), spacing = std::max(brush / 2, 1);
        for (int y = 0; y <= m_h && m_failure.isEmpty(); y += spacing)
            for (int x = 0; x <= m_w && m_failure.isEmpty(); x += spacing)
                step(DistortReconstruct, Square(x, y, brush), Square(x, y, brush));
        checkFolds("the sweep");
        // Held with a brush over the whole picture, every vertex comes to rest, and the
        // picture is the source again. A protected vertex keeps its displacement, and with
        // it its neighbours' (the map may not fold): where one is displaced, the hold first
        // runs its full length with the protection in place, then the protection is deleted.
        if (protectedDisplaced()) {
            for (int t = 0; t < kRestoreBound && m_failure.isEmpty(); ++t)
                step(DistortReconstruct, Square(m_w / 2, m_h / 2, 3 * (m_w + m_h)), Square(m_w / 2, m_h / 2, 3 * (m_w + m_h)));
            checkFolds("the hold beside protection");
            for (int t = 0; t < 8; ++t)
                m_scene->tick(DistortUnprotect, m_w / 2, m_h / 2, 3 * (m_w + m_h));
        }
        hold();
        if (m_failure.isEmpty() && !m_scene->shown.sameAs(m_scene->source))
            m_failure = "at rest, but the picture is not the source";
        return m_failure;
    }
    int ticks() const { return m_ticks; }

private:
    // Reconstruct held at the centre until every vertex is at rest, within the bound.
    void hold()
    {
        const int brush = 3 * (m_w + m_h);
        int ticks = 0;
        while (displaced() > 0 && ticks < kRestoreBound && m_failure.isEmpty()) {
            step(DistortReconstruct, Square(m_w / 2, m_h / 2, brush), Square(m_w / 2, m_h / 2, brush));
            ++ticks;
        }
        checkFolds("the hold");
        if (m_failure.isEmpty() && displaced() > 0)
            m_failure = QString("%1 x %2: %3 vertices displaced (up to %4 pixels) after %5 ticks")
                            .arg(m_w).arg(m_h).arg(displaced()).arg(largest()).arg(kRestoreBound);
        m_ticks = std::max(m_ticks, ticks);
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    double angle() { return std::uniform_real_distribution<double>(0, 2 * M_PI)(m_random); }

    void stroke()
    {
        const int brush = pick(8, 600);
        int x = pick(-brush / 4, m_w + brush / 4), y = pick(-brush / 4, m_h + brush / 4);
        switch (pick(0, 5)) {
        case 0:
        case 1: {
            // Drag steps of 1 - 80 pixels, each reversing the one before, give or take.
            double a = angle();
            for (int n = pick(1, 8); n > 0 && m_failure.isEmpty(); --n) {
                const double length = pick(1, 80);
                const int tx = x + int(std::lround(length * std::cos(a))), ty = y + int(std::lround(length * std::sin(a)));
                step(DistortDrag, Square(x, y, brush), Square(tx, ty, brush));
                x = tx;
                y = ty;
                a += M_PI + std::uniform_real_distribution<double>(-0.6, 0.6)(m_random);
            }
            break;
        }
        case 2:
            for (int t = pick(1, 40); t > 0 && m_failure.isEmpty(); --t)
                step(DistortGrow, Square(x, y, brush), Square(x, y, brush));
            break;
        case 3:
            for (int t = pick(1, 40); t > 0 && m_failure.isEmpty(); --t)
                step(DistortShrink, Square(x, y, brush), Square(x, y, brush));
            break;
        case 4:
            for (int t = pick(1, 6); t > 0; --t)
                step(DistortProtect, Square(x, y, brush / 2), Square(x + pick(-20, 20), y + pick(-20, 20), brush / 2));
            break;
        default:
            for (int t = pick(1, 3); t > 0; --t)
                step(DistortUnprotect, Square(x, y, brush / 2), Square(x, y, brush / 2));
            break;
        }
        checkFolds("a stroke");
    }

    // One step; a vertex fully protected before it keeps its displacement.
    void step(DistortType kind, WarpRect from, WarpRect to)
    {
        std::vector<std::pair<std::size_t, _VERTEX>> held;
        const _VERTEX* v = m_scene->mesh.offsets();
        for (std::size_t k = 0; k < m_scene->mesh.vertexCount(); ++k)
            if (FullyProtected(v[k]))
                held.emplace_back(k, v[k]);
        m_scene->step(kind, from, to);
        for (const auto& [k, before] : held)
            if (warp::DisplacementX(before) != warp::DisplacementX(v[k]) || warp::DisplacementY(before) != warp::DisplacementY(v[k])) {
                m_failure = QString("kind %1 moved the protected vertex %2").arg(kind).arg(k);
                return;
            }
    }

    void checkFolds(const char* after)
    {
        if (m_failure.isEmpty()) {
            const double smallest = SmallestTurn(m_scene->mesh, m_w, m_h);
            if (!(smallest > 0))
                m_failure = QString("folded after %1 (%2)").arg(after).arg(smallest);
        }
    }

    int displaced() const
    {
        const _VERTEX* v = m_scene->mesh.offsets();
        return int(std::count_if(v, v + m_scene->mesh.vertexCount(), [](const _VERTEX& x) {
            return warp::DisplacementX(x) != 0 || warp::DisplacementY(x) != 0;
        }));
    }
    double largest() const
    {
        double most = 0;
        const _VERTEX* v = m_scene->mesh.offsets();
        for (const _VERTEX& x : std::vector<_VERTEX>(v, v + m_scene->mesh.vertexCount()))
            most = std::max(most, double(std::hypot(WarpDisplacement(x).dx, WarpDisplacement(x).dy)));
        return most;
    }
    bool protectedDisplaced() const
    {
        const _VERTEX* v = m_scene->mesh.offsets();
        return std::any_of(v, v + m_scene->mesh.vertexCount(), [](const _VERTEX& x) {
            return warp::Protection(x) > 0 && (warp::DisplacementX(x) != 0 || warp::DisplacementY(x) != 0);
        });
    }

    std::mt19937 m_random;
    int m_w = 0, m_h = 0;
    std::unique_ptr<Scene> m_scene;
    QString m_failure;
    int m_ticks = 0;
};

} // namespace

class TestWarpRestore : public QObject {
    Q_OBJECT

private slots:
    void everyStateIsRestored();
};

void TestWarpRestore::everyStateIsRestored()
{
    const int sequences = EnvironmentNumber("KLVR_RESTORE_SEQUENCES", 2000);
    const auto first = static_cast<std::uint32_t>(EnvironmentNumber("KLVR_RESTORE_SEED", 1));
    // Sequences that once stalled, run whatever the range: reversing drags near the top edge
    // whose restoring shares, held even across a chain of cells, rounded down to nothing.
    std::vector<std::uint32_t> seeds = {104784};
    for (int n = 0; n < sequences; ++n)
        seeds.push_back(first + static_cast<std::uint32_t>(n));
    int most = 0;
    for (const std::uint32_t seed : seeds) {
        Sequence sequence(seed);
        const QString failure = sequence.run();
        QVERIFY2(failure.isEmpty(), qPrintable(QString("seed %1 (KLVR_RESTORE_SEED=%1 KLVR_RESTORE_SEQUENCES=1): %2")
                                                   .arg(seed).arg(failure)));
        most = std::max(most, sequence.ticks());
    }
    qInfo("%d sequences restored, at most %d ticks of the hold (bound %d)", int(seeds.size()), most, kRestoreBound);
}

QTEST_APPLESS_MAIN(TestWarpRestore)
#include "test_warp_restore.moc"

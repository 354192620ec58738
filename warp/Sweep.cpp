#include "warp/Sweep.h"

#include "warp/Bands.h"
#include "warp/CellArea.h"
#include "warp/Dispatch.h"
#include "warp/Guard.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

namespace warp {

namespace {

// Which rows a row of a sweep reads besides itself.
enum class Side { Below, Above };

// The order of a sweep. Rows at or above `pivot` read rows on side `upper` of them, the rest
// on side `lower`, at most holdBack rows away; a band takes the rows that read below it
// top-down and those that read above it bottom-up, so that it never reads a row it has
// rewritten. The rows a neighbouring band still reads are computed aside and written back
// once every band is done, and so are the two rows at the pivot when they read each other.
struct Order {
    int pivot = std::numeric_limits<int>::max();
    Side upper = Side::Below;
    Side lower = Side::Below;
    int holdBack = 0;
    // Rows reading toward the pivot read no further than the row beyond it (a lens that
    // draws content from nearer the centre).
    bool stopsAtPivot = false;

    Side side(int j) const { return j <= pivot ? upper : lower; }
    bool pivotRowsReadEachOther() const { return upper == Side::Below && lower == Side::Above; }
};

// The sweep of one step: vertex rows of the disc, then the cell and pixel row behind each.
class Sweep {
public:
    Sweep(const Mesh& mesh, const Brush& brush, const StepParams& params, KernelTable::FieldRow field,
          const Pictures& pictures, const Order& order)
        : m_mesh(mesh), m_params(params), m_field(field), m_pictures(pictures), m_kernels(ActiveKernels()),
          m_order(order)
    {
        m_disc.rows = brush.rows(mesh.rows - 1);
        std::size_t records = 0;
        for (int j = m_disc.rows.lo; j <= m_disc.rows.hi; ++j) {
            const Span c = brush.columns(j, mesh.columns - 1);
            m_disc.chords.push_back(c);
            m_aside.push_back(records);
            const int length = std::max(c.hi - c.lo + 1, 0);
            // A row's vertices and, about as many, the cells and pixels behind it.
            m_rowWork.push_back(length);
            records += static_cast<std::size_t>(length);
        }
        m_rows = m_disc.rows;
        // Room for every row to be computed aside, kept by the thread between steps: only
        // the rows actually held are touched, and reusing the room spares the allocator.
        thread_local std::unique_ptr<_VERTEX[]> room;
        thread_local std::size_t roomSize = 0;
        if (records > roomSize) {
            room.reset(new _VERTEX[records]);
            roomSize = records;
        }
        m_room = room.get();
    }

    void run(std::int64_t work)
    {
        if (m_rows.empty())
            return;
        // Cell rows rows.lo - 1 .. rows.hi: 1 once checked and drawn.
        m_finished.assign(static_cast<std::size_t>(m_rows.hi - m_rows.lo + 2), 0);
        ForBands(m_rows.lo, m_rows.hi, work, [this](int a, int b) { band(a, b); }, m_rowWork);
        // The rows held back, then every cell row the bands could not finish alone.
        for (const int j : m_deferred) {
            const Span c = chord(j);
            std::copy_n(aside(j), c.hi - c.lo + 1, m_mesh.row(j) + c.lo);
        }
        std::vector<int> left;
        for (int r = m_rows.lo - 1; r <= m_rows.hi; ++r)
            if (!finished(r))
                left.push_back(r);
        ForBands(0, static_cast<int>(left.size()) - 1, 2 * static_cast<std::int64_t>(left.size()) * m_mesh.columns,
                 [&](int a, int b) {
                     std::vector<Cell> small;
                     std::vector<int> buffer;
                     for (int k = a; k <= b; ++k)
                         finish(left[static_cast<std::size_t>(k)], small, buffer, false);
                     const std::lock_guard lock(m_mutex);
                     m_small.insert(m_small.end(), small.begin(), small.end());
                 });
        const ChangedBox changed = MendFolds(m_mesh, m_params, m_disc, std::move(m_small));
        if (!changed.empty() && m_pictures.shown)
            redraw(changed);
    }

private:
    // Where row j is computed aside, to be written back once every band is done reading it.
    _VERTEX* aside(int j) const { return m_room + m_aside[static_cast<std::size_t>(j - m_rows.lo)]; }

    Span chord(int j) const { return m_disc.chord(j); }
    bool finished(int r) const { return m_finished[static_cast<std::size_t>(r - m_rows.lo + 1)] != 0; }

    // Cells (and pixels) of row r touching a changed vertex.
    Span cells(int r) const { return m_disc.cells(r, m_mesh.columns); }

    // Whether band a .. b computes row j aside: a neighbouring band reads it, or the
    // pivot row beside it reads it while it reads that one.
    bool held(int j, int a, int b) const
    {
        const Order& o = m_order;
        if (o.holdBack <= 0)
            return false;
        if (o.pivotRowsReadEachOther() && (j == o.pivot || j == o.pivot + 1))
            return true;
        // The band above reads its holdBack rows below it (not past the pivot's neighbour
        // when reads stop there), the band below likewise upward.
        if (a != m_rows.lo && o.side(a - 1) == Side::Below && j < a + o.holdBack &&
            !(o.stopsAtPivot && j > o.pivot + 1))
            return true;
        if (b != m_rows.hi && o.side(b + 1) == Side::Above && j > b - o.holdBack && !(o.stopsAtPivot && j < o.pivot))
            return true;
        return false;
    }

    void band(int a, int b)
    {
        std::vector<Cell> small;
        std::vector<int> buffer;
        std::vector<int> deferred;
        // Cell rows finished here; marked shared only at the end, since bands writing
        // flags side by side would keep taking the same cache line from each other.
        std::vector<int> done;
        // Vertex rows a .. b: 1 once rewritten in place, 2 once computed aside.
        std::vector<char> state(static_cast<std::size_t>(b - a + 1), 0);
        // A vertex row is final once rewritten in place, or when the step leaves it alone.
        auto final = [&](int r) {
            if (r < m_rows.lo || r > m_rows.hi)
                return true;
            return r >= a && r <= b && state[static_cast<std::size_t>(r - a)] == 1;
        };
        // The cell row between vertex rows r and r + 1, as the later of the two becomes final
        // (the sweep going on upward or downward).
        auto finishIfReady = [&](int r, bool upward) {
            if (!final(r) || !final(r + 1))
                return;
            finish(r, small, buffer, upward);
            done.push_back(r);
        };
        auto step = [&](int j) {
            const Span c = chord(j);
            const bool hold = held(j, a, b);
            if (!c.empty()) {
                _VERTEX* out = nullptr;
                if (hold) {
                    deferred.push_back(j);
                    out = aside(j);
                }
                m_field(m_params, j, c.lo, c.hi - c.lo + 1, out);
            }
            state[static_cast<std::size_t>(j - a)] = hold ? 2 : 1;
            const bool upward = m_order.side(j) == Side::Above;
            finishIfReady(j - 1, upward);
            finishIfReady(j, upward);
        };
        // Rows reading below are taken top-down, rows reading above bottom-up. The rows
        // above the pivot and those below it read only their own side and the held pivot
        // rows, so either part may go first.
        const int split = std::clamp(m_order.pivot, a - 1, b);
        auto part = [&](int lo, int hi, Side side) {
            if (side == Side::Below)
                for (int j = lo; j <= hi; ++j)
                    step(j);
            else
                for (int j = hi; j >= lo; --j)
                    step(j);
        };
        part(a, split, m_order.upper);
        part(split + 1, b, m_order.lower);
        const std::lock_guard lock(m_mutex);
        for (const int d : done)
            m_finished[static_cast<std::size_t>(d - m_rows.lo + 1)] = 1;
        m_small.insert(m_small.end(), small.begin(), small.end());
        m_deferred.insert(m_deferred.end(), deferred.begin(), deferred.end());
    }

    // Checks the cells of row r (between vertex rows r and r + 1) and draws its pixels; the
    // rows after it lie above it when `upward`.
    void finish(int r, std::vector<Cell>& small, std::vector<int>& buffer, bool upward) const
    {
        if (r < 0 || r > m_mesh.rows - 2)
            return;
        const Span s = cells(r);
        if (s.empty())
            return;
        const int n = s.hi - s.lo + 1;
        buffer.resize(static_cast<std::size_t>(n));
        const int found = m_kernels.checkRow(m_pictures.shown, m_pictures.source, m_mesh.row(r), m_mesh.row(r + 1), r,
                                             s.lo, n, buffer.data(), upward);
        for (int k = 0; k < found; ++k)
            if (!acceptable({r, buffer[static_cast<std::size_t>(k)]}))
                small.push_back({r, buffer[static_cast<std::size_t>(k)]});
    }

    bool acceptable(const Cell& c) const
    {
        return CellAcceptable(CellAreaNow(m_mesh, c), OldCellArea(m_mesh, m_params, m_disc, c));
    }

    // Pixels around vertices the mend changed.
    void redraw(const ChangedBox& box) const
    {
        const int x0 = std::max(box.i0 - 1, 0), x1 = std::min(box.i1, m_pictures.shown->width - 1);
        const int y0 = std::max(box.j0 - 1, 0), y1 = std::min(box.j1, m_pictures.shown->height - 1);
        for (int y = y0; y <= y1 && x0 <= x1; ++y)
            m_kernels.renderRow(*m_pictures.shown, *m_pictures.source, m_mesh.row(y), m_mesh.row(y + 1), y, x0,
                                x1 - x0 + 1);
    }

    const Mesh& m_mesh;
    const StepParams& m_params;
    KernelTable::FieldRow m_field;
    Pictures m_pictures;
    const KernelTable& m_kernels;
    Order m_order;
    Disc m_disc;
    Span m_rows;
    std::vector<char> m_finished;
    std::mutex m_mutex;
    std::vector<Cell> m_small;
    std::vector<int> m_deferred; // the rows computed aside
    std::vector<std::size_t> m_aside; // per disc row, its place in m_room
    std::vector<std::int32_t> m_rowWork; // per disc row, its share of the work
    _VERTEX* m_room = nullptr;
};

} // namespace

Block BlockAround(double ax, double ay, double bx, double by, double radius, int margin, const Mesh& mesh)
{
    const double x0 = std::max(std::floor(std::min(ax, bx) - radius) - margin, 0.0);
    const double y0 = std::max(std::floor(std::min(ay, by) - radius) - margin, 0.0);
    const double x1 = std::min(std::ceil(std::max(ax, bx) + radius) + margin, mesh.columns - 1.0);
    const double y1 = std::min(std::ceil(std::max(ay, by) + radius) + margin, mesh.rows - 1.0);
    if (!(x0 <= x1 && y0 <= y1))
        return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0) + 1,
            static_cast<int>(y1 - y0) + 1};
}

namespace {

// A brush's weight table: strength x profile of each falloff entry, with the slope to the
// next entry (the entry past the last weighs nothing).
void BuildWeights(const float* falloff, int n, float strength, Profile profile, std::vector<float>& table)
{
    table.resize(2 * static_cast<std::size_t>(n));
    auto weight = [&](int i) {
        if (i >= n)
            return 0.0f;
        float f = std::max(falloff[i], 0.0f);
        if (profile == Profile::Broad)
            f = std::sqrt(f) * std::sqrt(std::sqrt(f));
        return std::clamp(strength * f, 0.0f, 1.0f);
    };
    float next = weight(0);
    for (int i = 0; i < n; ++i) {
        const float here = next;
        next = weight(i + 1);
        table[2 * static_cast<std::size_t>(i)] = here;
        table[2 * static_cast<std::size_t>(i) + 1] = next - here;
    }
}

// The weight table for a falloff table, strength and profile. Each thread keeps the last
// one per profile, so that the steps of a stroke (same mesh, same strength) build it once;
// a falloff table is recognised by its contents, not by where it lies.
const float* Weights(const float* falloff, int n, float strength, Profile profile)
{
    struct Cached {
        std::vector<float> falloff;
        float strength = -1;
        std::vector<float> weights;
    };
    thread_local Cached cache[2];
    Cached& c = cache[static_cast<int>(profile)];
    if (c.strength != strength || c.falloff.size() != static_cast<std::size_t>(n) ||
        std::memcmp(c.falloff.data(), falloff, sizeof(float) * static_cast<std::size_t>(n)) != 0) {
        c.falloff.assign(falloff, falloff + n);
        c.strength = strength;
        BuildWeights(falloff, n, strength, profile, c.weights);
    }
    return c.weights.data();
}

} // namespace

void SetBrush(StepParams& params, const Mesh& mesh, const Brush& brush, Profile profile)
{
    params.weights = Weights(brush.table(), brush.tableSize(), brush.strength(), profile);
    params.vertices = mesh.vertices;
    params.columns = mesh.columns;
    params.rows = mesh.rows;
    params.wholeX = static_cast<int>(std::floor(brush.centreX()));
    params.wholeY = static_cast<int>(std::floor(brush.centreY()));
    params.fracX = static_cast<float>(brush.centreX() - params.wholeX);
    params.fracY = static_cast<float>(brush.centreY() - params.wholeY);
    params.radius2 = static_cast<float>(brush.radius() * brush.radius());
    params.indexScale = brush.indexScale();
    params.tableSize = brush.tableSize();
}

void SweepStep(const Mesh& mesh, const Brush& brush, const Block& block, StepParams& params,
               KernelTable::FieldRow field, Reads reads, _VERTEX* scratch, const Pictures& pictures)
{
    if (block.width < 2 || block.height < 2)
        return;
    params.old = &scratch->x;
    params.blockX0 = block.x0;
    params.blockY0 = block.y0;
    params.blockWidth = block.width;
    params.blockHeight = block.height;
    Order order;
    if (reads != Reads::Vertex) {
        params.read = &mesh.row(block.y0)[block.x0].x;
        params.readStride = mesh.columns;
    }
    // Rows are taken in the direction the reads go, so that a rewritten row is never read
    // again; where bands meet, the rows the band before still reads are held back.
    if (reads == Reads::Along) {
        order.upper = order.lower = params.shiftY < 0.0f ? Side::Above : Side::Below;
        order.holdBack = static_cast<int>(std::ceil(std::abs(params.shiftY))) + 2;
    } else if (reads == Reads::Radial) {
        // A vertex reads at most the largest share of its distance from the centre away.
        float share = 0.0f;
        for (int k = 0; k < params.tableSize; ++k)
            share = std::max(share, params.weights[2 * k]);
        const bool inward = params.lensSign < 0.0f;
        order.pivot = params.wholeY;
        order.upper = inward ? Side::Below : Side::Above;
        order.lower = inward ? Side::Above : Side::Below;
        order.stopsAtPivot = inward;
        order.holdBack = static_cast<int>(std::ceil(share * brush.radius())) + 2;
    }
    params.sweepPivot = order.pivot;
    params.upperUpward = order.upper == Side::Above;
    params.lowerUpward = order.lower == Side::Above;
    const double r = brush.radius();
    // Vertices and pixels of the disc: about twice its area in elements.
    Sweep(mesh, brush, params, field, pictures, order).run(static_cast<std::int64_t>(2 * 3.15 * r * r) + 1);
}

} // namespace warp

#include "warp/Sweep.h"

#include "warp/Bands.h"
#include "warp/CellArea.h"
#include "warp/Dispatch.h"
#include "warp/Guard.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace warp {

namespace {

// The displacements of the block, record by record without the protection bits.
void CopyOld(const Mesh& mesh, const Block& block, std::int32_t* old)
{
    ForBands(0, block.height - 1, block.area(), [&](int r0, int r1) {
        for (int r = r0; r <= r1; ++r) {
            const std::int32_t* __restrict in = &mesh.row(block.y0 + r)[block.x0].x;
            std::int32_t* __restrict out = old + 2 * static_cast<std::ptrdiff_t>(r) * block.width;
            for (int k = 0; k < 2 * block.width; ++k)
                out[k] = in[k] >> 6;
        }
    });
}

// The sweep of one step: vertex rows of the disc, then the cell and pixel row behind each.
class Sweep {
public:
    Sweep(const Mesh& mesh, const Brush& brush, const StepParams& params, KernelTable::FieldRow field,
          const Canvas& canvas, const Order& order)
        : m_mesh(mesh), m_params(params), m_field(field), m_canvas(canvas), m_kernels(ActiveKernels()),
          m_order(order)
    {
        m_disc.rows = brush.rows(mesh.rows - 1);
        for (int j = m_disc.rows.lo; j <= m_disc.rows.hi; ++j)
            m_disc.chords.push_back(brush.columns(j, mesh.columns - 1));
        m_rows = m_disc.rows;
    }

    void run(std::int64_t work)
    {
        if (m_rows.empty())
            return;
        // Cell rows rows.lo - 1 .. rows.hi: 1 once checked and drawn.
        m_finished.assign(static_cast<std::size_t>(m_rows.hi - m_rows.lo + 2), 0);
        ForBands(m_rows.lo, m_rows.hi, work, [this](int a, int b) { band(a, b); });
        // The rows held back, then every cell row the bands could not finish alone.
        for (const Deferred& d : m_deferred)
            std::copy(d.records.begin(), d.records.end(), m_mesh.row(d.row) + chord(d.row).lo);
        std::vector<int> buffer;
        for (int r = m_rows.lo - 1; r <= m_rows.hi; ++r)
            if (!finished(r))
                finish(r, m_small, buffer);
        const ChangedBox changed = MendFolds(m_mesh, m_params, m_disc, std::move(m_small));
        if (!changed.empty() && m_canvas.shown)
            redraw(changed);
    }

private:
    // A row computed aside, written back once every band is done reading it.
    struct Deferred {
        int row;
        std::vector<_VERTEX> records;
    };

    Span chord(int j) const { return m_disc.chord(j); }
    bool finished(int r) const { return m_finished[static_cast<std::size_t>(r - m_rows.lo + 1)] != 0; }

    // Cells (and pixels) of row r touching a changed vertex.
    Span cells(int r) const { return m_disc.cells(r, m_mesh.columns); }

    void band(int a, int b)
    {
        std::vector<Cell> small;
        std::vector<int> buffer;
        std::vector<Deferred> deferred;
        // Cell rows finished here; marked shared only at the end, since bands writing
        // flags side by side would keep taking the same cache line from each other.
        std::vector<int> done;
        // The rows a neighbouring band may still read (see Order) are computed aside.
        Span held;
        if (m_order.holdBack > 0 && !m_order.upward && a != m_rows.lo)
            held = {a, std::min(a + m_order.holdBack - 1, b)};
        if (m_order.holdBack > 0 && m_order.upward && b != m_rows.hi)
            held = {std::max(b - m_order.holdBack + 1, a), b};
        // A vertex row is final once rewritten in place, or when the step leaves it alone.
        auto final = [&](int r) { return r < m_rows.lo || r > m_rows.hi || ((r >= a && r <= b) && (r < held.lo || r > held.hi)); };
        auto step = [&](int j, int next) {
            const Span c = chord(j);
            if (!c.empty()) {
                _VERTEX* out = nullptr;
                if (j >= held.lo && j <= held.hi) {
                    deferred.push_back({j, std::vector<_VERTEX>(static_cast<std::size_t>(c.hi - c.lo + 1))});
                    out = deferred.back().records.data();
                }
                m_field(m_params, j, c.lo, c.hi - c.lo + 1, out);
            }
            // The cell row between row j and the row done just before it.
            const int r = std::min(j, next);
            if (final(r) && final(r + 1)) {
                finish(r, small, buffer);
                done.push_back(r);
            }
        };
        if (m_order.upward)
            for (int j = b; j >= a; --j)
                step(j, j + 1);
        else
            for (int j = a; j <= b; ++j)
                step(j, j - 1);
        // The cell row at the far end of the sweep, outside the disc.
        const int r = m_order.upward ? a - 1 : b;
        if (final(r) && final(r + 1)) {
            finish(r, small, buffer);
            done.push_back(r);
        }
        const std::lock_guard lock(m_mutex);
        for (const int d : done)
            m_finished[static_cast<std::size_t>(d - m_rows.lo + 1)] = 1;
        m_small.insert(m_small.end(), small.begin(), small.end());
        for (Deferred& d : deferred)
            m_deferred.push_back(std::move(d));
    }

    // Checks the cells of row r (between vertex rows r and r + 1) and draws its pixels.
    void finish(int r, std::vector<Cell>& small, std::vector<int>& buffer) const
    {
        if (r < 0 || r > m_mesh.rows - 2)
            return;
        const Span s = cells(r);
        if (s.empty())
            return;
        const int n = s.hi - s.lo + 1;
        buffer.resize(static_cast<std::size_t>(n));
        const int found = m_kernels.checkRow(m_canvas.shown, m_canvas.source, m_mesh.row(r), m_mesh.row(r + 1), r,
                                             s.lo, n, buffer.data());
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
        const int x0 = std::max(box.i0 - 1, 0), x1 = std::min(box.i1, m_canvas.shown->width - 1);
        const int y0 = std::max(box.j0 - 1, 0), y1 = std::min(box.j1, m_canvas.shown->height - 1);
        for (int y = y0; y <= y1 && x0 <= x1; ++y)
            m_kernels.renderRow(*m_canvas.shown, *m_canvas.source, m_mesh.row(y), m_mesh.row(y + 1), y, x0,
                                x1 - x0 + 1);
    }

    const Mesh& m_mesh;
    const StepParams& m_params;
    KernelTable::FieldRow m_field;
    Canvas m_canvas;
    const KernelTable& m_kernels;
    Order m_order;
    Disc m_disc;
    Span m_rows;
    std::vector<char> m_finished;
    std::mutex m_mutex;
    std::vector<Cell> m_small;
    std::vector<Deferred> m_deferred;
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
               KernelTable::FieldRow field, Reads reads, _VERTEX* scratch, const Canvas& canvas)
{
    if (block.width < 2 || block.height < 2)
        return;
    params.old = &scratch->x;
    params.blockX0 = block.x0;
    params.blockY0 = block.y0;
    params.blockWidth = block.width;
    params.blockHeight = block.height;
    Order order;
    if (reads == Reads::Block) {
        CopyOld(mesh, block, params.old);
        params.read = params.old;
        params.readStride = block.width;
        params.readShift = 0;
    } else if (reads == Reads::Along) {
        params.read = &mesh.row(block.y0)[block.x0].x;
        params.readStride = mesh.columns;
        params.readShift = 6;
        // Rows are taken in the direction the reads go, so that a rewritten row is never
        // read again; where bands meet, the rows the band before still reads are held back.
        order.upward = params.shiftY < 0.0f;
        order.holdBack = static_cast<int>(std::ceil(std::abs(params.shiftY))) + 2;
    }
    const double r = brush.radius();
    // Vertices and pixels of the disc: about twice its area in elements.
    Sweep(mesh, brush, params, field, canvas, order).run(static_cast<std::int64_t>(2 * 3.15 * r * r) + 1);
}

} // namespace warp

#include "warp/FoldGuard.h"

#include "warp/Bands.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace warp {

namespace {

// Twice the smallest triangle area a cell may keep, in (1/1024 pixel)^2: a cell side of
// about 1/32 pixel, where the 1/1024-pixel rounding of the field still keeps its shape.
constexpr float kMinArea = 32.0f * 32.0f;
// Cells shrinking below this area are held at it when a step is scaled back.
constexpr float kSafeArea = 2 * kMinArea;
// Rounds of freezing before the whole step is taken back.
constexpr int kMaxRounds = 4;
// Chamfer distances in thirds of a pixel: 3 across an edge, 4 across a diagonal.
constexpr int kChamferStep = 3;
constexpr int kChamferDiagonal = 4;

float Cross(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

// Smallest doubled area of the four corner triangles of cell (i, j); positions are
// taken relative to its top-left corner so that whole-pixel parts stay exact.
float CellArea(const _VERTEX* upper, const _VERTEX* lower, int i)
{
    const float one = kUnitsPerPixel;
    const std::int32_t ax = DisplacementX(upper[i]), ay = DisplacementY(upper[i]);
    const float bx = one + static_cast<float>(DisplacementX(upper[i + 1]) - ax);
    const float by = static_cast<float>(DisplacementY(upper[i + 1]) - ay);
    const float cx = static_cast<float>(DisplacementX(lower[i]) - ax);
    const float cy = one + static_cast<float>(DisplacementY(lower[i]) - ay);
    const float dx = one + static_cast<float>(DisplacementX(lower[i + 1]) - ax);
    const float dy = one + static_cast<float>(DisplacementY(lower[i + 1]) - ay);
    const float abc = Cross(bx, by, cx, cy);
    const float bdc = Cross(dx - bx, dy - by, cx - bx, cy - by);
    const float abd = Cross(bx, by, dx, dy);
    const float adc = Cross(dx, dy, cx, cy);
    return std::min(std::min(abc, bdc), std::min(abd, adc));
}

// The vertices of the disc in a rectangle, with a flag and a distance for each.
class Zone {
public:
    Zone(const Mesh& mesh, const Brush& brush)
        : m_rows(brush.rows(mesh.rows - 1))
    {
        for (int j = m_rows.lo; j <= m_rows.hi; ++j) {
            const Span c = brush.columns(j, mesh.columns - 1);
            m_chords.push_back(c);
            if (!c.empty())
                m_box = m_box.empty() ? c : Span{std::min(m_box.lo, c.lo), std::max(m_box.hi, c.hi)};
        }
        m_width = m_box.empty() ? 0 : m_box.hi - m_box.lo + 1;
        m_frozen.assign(static_cast<std::size_t>(m_width) * m_chords.size(), 0);
        m_distance.assign(m_frozen.size(), 0);
    }

    bool empty() const { return m_box.empty(); }
    Span rows() const { return m_rows; }
    Span columns() const { return m_box; }
    Span chord(int j) const { return m_chords[static_cast<std::size_t>(j - m_rows.lo)]; }
    bool inDisc(int i, int j) const
    {
        if (j < m_rows.lo || j > m_rows.hi)
            return false;
        const Span c = chord(j);
        return i >= c.lo && i <= c.hi;
    }
    std::uint8_t& frozen(int i, int j) { return m_frozen[slot(i, j)]; }
    std::uint16_t& distance(int i, int j) { return m_distance[slot(i, j)]; }

private:
    std::size_t slot(int i, int j) const
    {
        return static_cast<std::size_t>(j - m_rows.lo) * m_width + static_cast<std::size_t>(i - m_box.lo);
    }

    Span m_rows;
    Span m_box;
    int m_width = 0;
    std::vector<Span> m_chords;
    std::vector<std::uint8_t> m_frozen;
    std::vector<std::uint16_t> m_distance;
};

// Chamfer distance (in thirds of a pixel, capped) from the frozen vertices, over the
// rectangle rows x cols of the zone.
void Distances(Zone& zone, Span rows, Span cols, int cap)
{
    const auto capped = static_cast<std::uint16_t>(cap);
    for (int j = rows.lo; j <= rows.hi; ++j)
        for (int i = cols.lo; i <= cols.hi; ++i)
            zone.distance(i, j) = zone.frozen(i, j) ? 0 : capped;
    auto relax = [&](int i, int j, int di, int dj, int cost) {
        const int ni = i + di, nj = j + dj;
        if (ni < cols.lo || ni > cols.hi || nj < rows.lo || nj > rows.hi)
            return;
        std::uint16_t& d = zone.distance(i, j);
        d = static_cast<std::uint16_t>(std::min<int>(d, zone.distance(ni, nj) + cost));
    };
    for (int j = rows.lo; j <= rows.hi; ++j)
        for (int i = cols.lo; i <= cols.hi; ++i) {
            relax(i, j, -1, 0, kChamferStep);
            relax(i, j, 0, -1, kChamferStep);
            relax(i, j, -1, -1, kChamferDiagonal);
            relax(i, j, 1, -1, kChamferDiagonal);
        }
    for (int j = rows.hi; j >= rows.lo; --j)
        for (int i = cols.hi; i >= cols.lo; --i) {
            relax(i, j, 1, 0, kChamferStep);
            relax(i, j, 0, 1, kChamferStep);
            relax(i, j, 1, 1, kChamferDiagonal);
            relax(i, j, -1, 1, kChamferDiagonal);
        }
}

} // namespace

// A vertex is a corner of the cells to its left and right.
Span CellSpan(const Brush& brush, const Mesh& mesh, int j)
{
    const Span a = brush.columns(j, mesh.columns - 1);
    const Span b = brush.columns(j + 1, mesh.columns - 1);
    if (a.empty() && b.empty())
        return {};
    const int lo = std::min(a.empty() ? b.lo : a.lo, b.empty() ? a.lo : b.lo);
    const int hi = std::max(a.empty() ? b.hi : a.hi, b.empty() ? a.hi : b.hi);
    return {std::max(lo - 1, 0), std::min(hi, mesh.columns - 2)};
}

Span CellRows(const Brush& brush, const Mesh& mesh)
{
    const Span rows = brush.rows(mesh.rows - 1);
    if (rows.empty())
        return rows;
    return {std::max(rows.lo - 1, 0), std::min(rows.hi, mesh.rows - 2)};
}

bool RowFolds(const Mesh& mesh, int j, Span cells)
{
    // Runs of cells: both corner rows unpacked first, then four triangle areas per cell,
    // in loops the compiler vectorises.
    constexpr int kRun = 256;
    float ux[kRun + 1], uy[kRun + 1], lx[kRun + 1], ly[kRun + 1];
    const _VERTEX* upper = mesh.row(j);
    const _VERTEX* lower = mesh.row(j + 1);
    int bad = 0;
    for (int start = cells.lo; start <= cells.hi; start += kRun) {
        const int n = std::min(kRun, cells.hi - start + 1);
        const std::int32_t* __restrict a = &upper[start].x;
        const std::int32_t* __restrict b = &lower[start].x;
        for (int k = 0; k <= n; ++k) {
            ux[k] = static_cast<float>(a[2 * k] >> 6);
            uy[k] = static_cast<float>(a[2 * k + 1] >> 6);
            lx[k] = static_cast<float>(b[2 * k] >> 6);
            ly[k] = static_cast<float>(b[2 * k + 1] >> 6);
        }
        const float one = kUnitsPerPixel;
        for (int k = 0; k < n; ++k) {
            // Corners relative to the top-left one: B right, C below, D diagonal.
            const float bx = one + ux[k + 1] - ux[k], by = uy[k + 1] - uy[k];
            const float cx = lx[k] - ux[k], cy = one + ly[k] - uy[k];
            const float dx = one + lx[k + 1] - ux[k], dy = one + ly[k + 1] - uy[k];
            const float abc = bx * cy - by * cx;
            const float bdc = (dx - bx) * (cy - by) - (dy - by) * (cx - bx);
            const float abd = bx * dy - by * dx;
            const float adc = dx * cy - dy * cx;
            const float m = std::min(std::min(abc, bdc), std::min(abd, adc));
            bad |= !(m > kMinArea);
        }
    }
    return bad != 0;
}

float SafeShare(const Mesh& mesh, const Brush& brush, const float* old, const Block& block)
{
    // Smallest doubled triangle area of a cell from its four corners (x, y pairs in
    // 1/1024 pixel, relative to the cell's own corners).
    auto area = [](float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
        const float one = kUnitsPerPixel;
        bx += one - ax, by -= ay, cx -= ax, cy += one - ay, dx += one - ax, dy += one - ay;
        return std::min(std::min(bx * cy - by * cx, (dx - bx) * (cy - by) - (dy - by) * (cx - bx)),
                        std::min(bx * dy - by * dx, dx * cy - dy * cx));
    };
    float share = 1.0f;
    const Span rows = CellRows(brush, mesh);
    for (int j = std::max(rows.lo, block.y0); j <= std::min(rows.hi, block.y0 + block.height - 2); ++j) {
        const Span cells = CellSpan(brush, mesh, j);
        const _VERTEX* u = mesh.row(j);
        const _VERTEX* l = mesh.row(j + 1);
        const float* ou = old + 2 * static_cast<std::ptrdiff_t>(j - block.y0) * block.width;
        const float* ol = ou + 2 * block.width;
        for (int i = std::max(cells.lo, block.x0); i <= std::min(cells.hi, block.x0 + block.width - 2); ++i) {
            auto f = [](std::int32_t v) { return static_cast<float>(v >> 6); };
            const float now = area(f(u[i].x), f(u[i].y), f(u[i + 1].x), f(u[i + 1].y), f(l[i].x), f(l[i].y),
                                   f(l[i + 1].x), f(l[i + 1].y));
            if (now >= kSafeArea)
                continue;
            const int k = 2 * (i - block.x0);
            const float before = area(ou[k], ou[k + 1], ou[k + 2], ou[k + 3], ol[k], ol[k + 1], ol[k + 2], ol[k + 3]);
            if (!(before > now))
                continue; // no worse than before the step
            if (before <= kSafeArea)
                return 0.0f;
            // Areas shrink about geometrically with the share of a move; a fold gets a
            // straight-line estimate, halved.
            const float limit = now > 0.0f ? std::log(before / kSafeArea) / std::log(before / now)
                                           : 0.5f * (before - kSafeArea) / (before - now);
            share = std::min(share, limit);
        }
    }
    return std::max(share, 0.0f);
}

void RepairFolds(const Mesh& mesh, const Brush& brush, float reach, const RedoRun& redo)
{
    Zone zone(mesh, brush);
    if (zone.empty())
        return;
    const int cap = static_cast<int>(std::ceil(std::max(reach, 1.0f) * kChamferStep));
    // The rectangle of frozen vertices so far.
    Span frozenRows, frozenCols;
    auto freeze = [&](int i, int j) {
        std::uint8_t& f = zone.frozen(i, j);
        if (f)
            return false;
        f = 1;
        frozenRows = frozenRows.empty() ? Span{j, j} : Span{std::min(frozenRows.lo, j), std::max(frozenRows.hi, j)};
        frozenCols = frozenCols.empty() ? Span{i, i} : Span{std::min(frozenCols.lo, i), std::max(frozenCols.hi, i)};
        return true;
    };
    // Freezes the disc corners of folded cells in the given cell rows and columns; false
    // if every such corner was frozen already.
    auto freezeFolded = [&](Span cellRows, Span cellCols) {
        bool grew = false;
        for (int j = cellRows.lo; j <= cellRows.hi; ++j) {
            const Span cells = CellSpan(brush, mesh, j);
            const int lo = std::max(cells.lo, cellCols.lo), hi = std::min(cells.hi, cellCols.hi);
            for (int i = lo; i <= hi; ++i) {
                if (CellArea(mesh.row(j), mesh.row(j + 1), i) > kMinArea)
                    continue;
                for (const auto& [ci, cj] : {std::pair{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}})
                    if (zone.inDisc(ci, cj))
                        grew = freeze(ci, cj) || grew;
            }
        }
        return grew;
    };

    const Span allCells{0, mesh.columns - 2};
    if (!freezeFolded(CellRows(brush, mesh), allCells))
        return;
    std::vector<float> t(static_cast<std::size_t>(zone.columns().hi - zone.columns().lo + 1));
    const int margin = cap / kChamferStep + 1;
    for (int round = 0; round < kMaxRounds; ++round) {
        const Span rows{std::max(frozenRows.lo - margin, zone.rows().lo), std::min(frozenRows.hi + margin, zone.rows().hi)};
        const Span cols{std::max(frozenCols.lo - margin, zone.columns().lo),
                        std::min(frozenCols.hi + margin, zone.columns().hi)};
        Distances(zone, rows, cols, cap);
        for (int j = rows.lo; j <= rows.hi; ++j) {
            const Span chord = zone.chord(j);
            const int lo = std::max(chord.lo, cols.lo), hi = std::min(chord.hi, cols.hi);
            if (lo > hi)
                continue;
            for (int i = lo; i <= hi; ++i)
                t[static_cast<std::size_t>(i - lo)] = std::min(1.0f, static_cast<float>(zone.distance(i, j)) / cap);
            redo(j, lo, hi - lo + 1, t.data());
        }
        if (!freezeFolded({std::max(rows.lo - 1, 0), std::min(rows.hi, mesh.rows - 2)},
                          {std::max(cols.lo - 1, 0), std::min(cols.hi, mesh.columns - 2)}))
            return;
    }
    // Not settled: take the whole step back.
    for (int j = zone.rows().lo; j <= zone.rows().hi; ++j) {
        const Span chord = zone.chord(j);
        if (chord.empty())
            continue;
        std::fill(t.begin(), t.end(), 0.0f);
        redo(j, chord.lo, chord.hi - chord.lo + 1, t.data());
    }
}

} // namespace warp

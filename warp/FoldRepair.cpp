/*
 * Undoes folds locally by redoing the step with a share per vertex: 0 at frozen vertices, rising
 * with distance to 1 at the reach. Corners of folded cells are frozen first; each round then
 * recomputes distances, redoes the rows around them and freezes the corners of cells that still
 * fold. If new corners keep appearing after the last round, the disc is redone with share 0. The
 * redo callback has to start from the field before the step, since rows are redone several times.
 */
#include "warp/FoldRepair.h"

#include "warp/FoldGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace warp {

namespace {

// Rounds of freezing before the whole step is taken back.
constexpr int kMaxRounds = 4;
// Chamfer distances in thirds of a pixel: 3 across an edge, 4 across a diagonal.
constexpr int kChamferStep = 3;
constexpr int kChamferDiagonal = 4;

// The vertices of the disc in a rectangle, with a flag and a distance for each.
class Zone {
public:
    // Keeps one chord per brush row, empty ones included, so that chord(j) can index by row; the
    // flags and distances cover the box around all chords.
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
        // The row test has to come first, because chord(j) indexes without a check.
        if (j < m_rows.lo || j > m_rows.hi)
            return false;
        const Span c = chord(j);
        return i >= c.lo && i <= c.hi;
    }
    std::uint8_t& frozen(int i, int j) { return m_frozen[slot(i, j)]; }
    std::uint16_t& distance(int i, int j) { return m_distance[slot(i, j)]; }

private:
    // Row-major within the box; (i, j) must lie inside it, though not necessarily inside the disc.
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
        // The sum is taken in int so that it cannot wrap in 16 bits; the minimum never exceeds the
        // old value, so it fits again.
        d = static_cast<std::uint16_t>(std::min<int>(d, zone.distance(ni, nj) + cost));
    };
    // Two sweeps suffice: this one carries distances right and down from neighbours already
    // visited, the next one left and up. A vertex two columns and one row from a frozen one gets 3
    // + 4 = 7 thirds.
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

void RepairFolds(const Mesh& mesh, const Brush& brush, float reach, const RedoRun& redo)
{
    Zone zone(mesh, brush);
    if (zone.empty())
        return;
    // At least 3, so the divisions by cap below are sound; a reach of 5.5 gives 17.
    const int cap = static_cast<int>(std::ceil(std::max(reach, 1.0f) * kChamferStep));
    // The rectangle of frozen vertices so far.
    Span frozenRows, frozenCols;
    // True only for a newly frozen vertex, which is how a round sees progress; the rectangle never
    // shrinks.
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
                // The same limit as RowFolds, so collapsed cells count as folded.
                if (CellArea(mesh.row(j), mesh.row(j + 1), i) > kMinCellArea)
                    continue;
                for (const auto& [ci, cj] : {std::pair{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}})
                    if (zone.inDisc(ci, cj))
                        grew = freeze(ci, cj) || grew;
            }
        }
        return grew;
    };

    const Span allCells{0, mesh.columns - 2};
    // Past this point at least one vertex is frozen, so both frozen spans are non-empty.
    if (!freezeFolded(CellRows(brush, mesh), allCells))
        return;
    // As wide as the box, so the run of any chord fits.
    std::vector<float> t(static_cast<std::size_t>(zone.columns().hi - zone.columns().lo + 1));
    // Each row or column away costs at least 3, so at this margin the share is already 1: cap 17
    // gives 6 steps, or 18 thirds.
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
        // Cell row j uses vertex rows j and j + 1, so the cells one before the rectangle may have
        // changed too. With nothing new to freeze, another round would repeat the same shares.
        if (!freezeFolded({std::max(rows.lo - 1, 0), std::min(rows.hi, mesh.rows - 2)},
                          {std::max(cols.lo - 1, 0), std::min(cols.hi, mesh.columns - 2)}))
            return;
    }
    // Not settled: take the whole step back.
    for (int j = zone.rows().lo; j <= zone.rows().hi; ++j) {
        // Covers the whole disc, not just the rectangle of the last round.
        const Span chord = zone.chord(j);
        if (chord.empty())
            continue;
        std::fill(t.begin(), t.end(), 0.0f);
        redo(j, chord.lo, chord.hi - chord.lo + 1, t.data());
    }
}

} // namespace warp

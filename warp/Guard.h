// Mending the cells a step would fold: cell by cell, the corners keep the largest share
// of their move that leaves the cell acceptable (CellAcceptable), never less than none.
#pragma once

#include "warp/Brush.h"
#include "warp/CellArea.h"
#include "warp/Mesh.h"
#include "warp/StepParams.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace warp {

// The vertices a step may change: a span of columns per row of the brush disc.
struct Disc {
    Span rows;
    std::vector<Span> chords; // one per row of `rows`

    Span chord(int j) const
    {
        return j < rows.lo || j > rows.hi ? Span{} : chords[static_cast<std::size_t>(j - rows.lo)];
    }
    bool contains(int i, int j) const
    {
        const Span c = chord(j);
        return i >= c.lo && i <= c.hi;
    }
    // The cells of row r (between vertex rows r and r + 1) with a corner in the disc, in a
    // mesh `columns` vertices wide.
    Span cells(int r, int columns) const
    {
        const Span s = Hull(chord(r), chord(r + 1));
        if (s.empty())
            return s;
        return {std::max(s.lo - 1, 0), std::min(s.hi, columns - 2)};
    }
};

struct Cell {
    int j; // cell row: between vertex rows j and j + 1
    int i; // cell column
    friend bool operator<(const Cell& a, const Cell& b) { return a.j != b.j ? a.j < b.j : a.i < b.i; }
};

// A cell's vertices (i, j): top left, top right, bottom left, bottom right.
inline std::array<std::pair<int, int>, 4> Corners(const Cell& c)
{
    return {{{c.i, c.j}, {c.i + 1, c.j}, {c.i, c.j + 1}, {c.i + 1, c.j + 1}}};
}

// CellArea of a cell whose corners' displacements corner(i, j, x, y) gives.
template <typename Corner>
float CellAreaOf(const Cell& c, const Corner& corner)
{
    std::int32_t v[8];
    const auto corners = Corners(c);
    for (int k = 0; k < 4; ++k)
        corner(corners[k].first, corners[k].second, v[2 * k], v[2 * k + 1]);
    auto f = [](std::int32_t u) { return static_cast<float>(u); };
    return CellArea(f(v[0]), f(v[1]), f(v[2]), f(v[3]), f(v[4]), f(v[5]), f(v[6]), f(v[7]));
}

// The vertices a mend changed (empty when lo > hi).
struct ChangedBox {
    int i0 = 1, j0 = 1, i1 = 0, j1 = 0;
    bool empty() const { return i0 > i1; }
};

// The field before the step is in params' scratch planes (for the vertices of the disc),
// the full step in the mesh. `cells` lists cells that may be unacceptable; any cell whose
// corner the mend changes is checked again, until every cell passes. Returns the box of
// the vertices it changed.
ChangedBox MendFolds(const Mesh& mesh, const StepParams& params, const Disc& disc, std::vector<Cell> cells);

// The displacement of vertex (i, j) before the step: from scratch in the disc, else from
// the mesh, which the step left alone there.
void OldDisplacement(const Mesh& mesh, const StepParams& params, const Disc& disc, int i, int j,
                     std::int32_t& x, std::int32_t& y);

// A cell's area before the step, and as the mesh holds it now.
float OldCellArea(const Mesh& mesh, const StepParams& params, const Disc& disc, const Cell& c);
float CellAreaNow(const Mesh& mesh, const Cell& c);

} // namespace warp

// Mending the cells a step would fold: cell by cell, the corners keep the largest share
// of their move that leaves the cell acceptable (CellAcceptable), never less than none.
#pragma once

#include "warp/Brush.h"
#include "warp/Mesh.h"
#include "warp/StepParams.h"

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
};

struct Cell {
    int j; // cell row: between vertex rows j and j + 1
    int i; // cell column
    friend bool operator<(const Cell& a, const Cell& b) { return a.j != b.j ? a.j < b.j : a.i < b.i; }
};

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

} // namespace warp

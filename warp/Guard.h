// Mending the cells a step would fold: cell by cell, the corners keep the largest share
// of their move that leaves the cell acceptable (CellAcceptable), never less than none.
#pragma once

#include "warp/Mesh.h"
#include "warp/StepParams.h"

#include <vector>

namespace warp {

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

// The field before the step is in params' scratch planes, the full step in the mesh.
// `cells` lists cells that may be unacceptable; any cell whose corner the mend changes
// is checked again, until every cell passes.
ChangedBox MendFolds(const Mesh& mesh, const StepParams& params, std::vector<Cell> cells);

// The displacement of vertex (i, j) before the step (from scratch inside the block, else
// from the mesh, which the step left alone there).
void OldDisplacement(const Mesh& mesh, const StepParams& params, int i, int j, std::int32_t& x, std::int32_t& y);

} // namespace warp

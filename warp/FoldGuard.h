// Keeping the map one-to-one: every mesh cell, mapped through p -> p + d(p), must stay a
// convex quadrilateral of the same orientation with a non-vanishing area.
#pragma once

#include "warp/Brush.h"
#include "warp/Mesh.h"

#include <functional>

namespace warp {

// The cells between vertex rows j and j + 1 that touch the brush disc.
Span CellSpan(const Brush& brush, const Mesh& mesh, int j);
// The cell rows touching the brush disc.
Span CellRows(const Brush& brush, const Mesh& mesh);

// True if one of cells (i, j), i in `cells`, is folded or collapsed.
bool RowFolds(const Mesh& mesh, int j, Span cells);

// The largest share (0 .. 1) of the step just taken that keeps every cell near the brush
// clear of collapse, judged from each cell's area before the step (in `old`, the scratch
// copy of `block` as float pairs) and after it. Less than 1 only if a cell folded.
float SafeShare(const Mesh& mesh, const Brush& brush, const float* old, const Block& block);

// Rewrites vertices i0 .. i0 + n - 1 of row j with t[k] times their full step
// (t = 0 restores the value from before the step).
using RedoRun = std::function<void(int j, int i0, int n, const float* t)>;

// Freezes the step around folded cells near the brush: the corners of a folded cell keep
// their old values and the step fades in over `reach` pixels around them, so that the
// field stays smooth; repeated until no cell folds. Cells that were folded before the
// step are left as they are.
void RepairFolds(const Mesh& mesh, const Brush& brush, float reach, const RedoRun& redo);

} // namespace warp

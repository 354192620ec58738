// Freezing a step around the cells it would fold.
#pragma once

#include "warp/Brush.h"
#include "warp/Mesh.h"

#include <functional>

namespace warp {

// Rewrites vertices i0 .. i0 + n - 1 of row j with t[k] times their full step
// (t = 0 restores the value from before the step).
using RedoRun = std::function<void(int j, int i0, int n, const float* t)>;

// The corners of every folded cell near the brush keep their old values and the step
// fades in over `reach` pixels around them, so that the field stays smooth; repeated
// until no cell folds, else the whole step is taken back. Cells that were folded before
// the step are left as they are.
void RepairFolds(const Mesh& mesh, const Brush& brush, float reach, const RedoRun& redo);

} // namespace warp

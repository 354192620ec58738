#include "warp/Field.h"

#include "warp/Bands.h"
#include "warp/FoldGuard.h"
#include "warp/FoldRepair.h"
#include "warp/Kernels.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace warp {

namespace {

using namespace kernels;

std::int64_t DiscArea(const Brush& brush)
{
    const double r = brush.radius();
    return static_cast<std::int64_t>(3.15 * r * r) + 1;
}

// The step (t[k] of it, all of it without t) on every vertex of the disc; true if a cell
// folded. Each band checks the cells behind every row it has finished; the cell rows at
// the seams between bands and along the disc's top and bottom are checked afterwards.
template <typename Kernel>
bool ApplyToDisc(const Mesh& mesh, const Brush& brush, const Kernel& kernel, const float* t)
{
    const Span rows = brush.rows(mesh.rows - 1);
    std::atomic<bool> folded{false};
    const std::vector<int> starts = ForBands(rows.lo, rows.hi, DiscArea(brush), [&](int j0, int j1) {
        bool bad = false;
        for (int j = j0; j <= j1; ++j) {
            const Span cols = brush.columns(j, mesh.columns - 1);
            if (!cols.empty())
                kernel(j, cols.lo, cols.hi - cols.lo + 1, t);
            if (j > j0 && !bad)
                bad = RowFolds(mesh, j - 1, CellSpan(brush, mesh, j - 1));
        }
        if (bad)
            folded = true;
    });
    auto check = [&](int j) {
        if (!folded && j >= 0 && j <= mesh.rows - 2)
            folded = RowFolds(mesh, j, CellSpan(brush, mesh, j));
    };
    for (const int start : starts)
        check(start - 1);
    check(rows.hi);
    return folded;
}

// The full step on the disc. If it folds a cell, the whole step is scaled back first,
// which keeps it smooth; only if that still folds is it frozen around the folds.
template <typename Kernel>
void UpdateDisc(const Mesh& mesh, const Brush& brush, const Kernel& kernel, const _VERTEX* scratch,
                const Block& block)
{
    if (brush.rows(mesh.rows - 1).empty() || !ApplyToDisc(mesh, brush, kernel, nullptr))
        return;
    const OldField old(scratch, block);
    const float share = SafeShare(mesh, brush, old.x, old.y, block);
    const std::vector<float> t(static_cast<std::size_t>(mesh.columns), share);
    if (share < 1.0f && !ApplyToDisc(mesh, brush, kernel, t.data()))
        return;
    RepairFolds(mesh, brush, 2.0f * kernel.reach() + 2.0f,
                [&](int j, int i0, int n, const float* share) { kernel(j, i0, n, share); });
}

} // namespace

void CopyBlock(const Mesh& mesh, const Block& block, _VERTEX* scratch)
{
    float* planeX = reinterpret_cast<float*>(scratch);
    float* planeY = planeX + block.area();
    ForBands(0, block.height - 1, block.area(), [&](int r0, int r1) {
        for (int r = r0; r <= r1; ++r) {
            const std::int32_t* __restrict in = &mesh.row(block.y0 + r)[block.x0].x;
            float* __restrict ox = planeX + static_cast<std::ptrdiff_t>(r) * block.width;
            float* __restrict oy = planeY + static_cast<std::ptrdiff_t>(r) * block.width;
            for (int i = 0; i < block.width; ++i) {
                ox[i] = static_cast<float>(in[2 * i] >> 6);
                oy[i] = static_cast<float>(in[2 * i + 1] >> 6);
            }
        }
    });
}

void Deform(const Mesh& mesh, const Brush& brush, const Move& move, const _VERTEX* scratch,
            const Block& block)
{
    switch (move.motion) {
    case Motion::Grow:
        UpdateDisc(mesh, brush, DeformKernel<Motion::Grow>(mesh, brush, move, scratch, block), scratch, block);
        break;
    case Motion::Shrink:
        UpdateDisc(mesh, brush, DeformKernel<Motion::Shrink>(mesh, brush, move, scratch, block), scratch, block);
        break;
    case Motion::Drag:
        UpdateDisc(mesh, brush, DeformKernel<Motion::Drag>(mesh, brush, move, scratch, block), scratch, block);
        break;
    }
}

void Reconstruct(const Mesh& mesh, const Brush& brush, float rate, const _VERTEX* scratch,
                 const Block& block)
{
    UpdateDisc(mesh, brush, PullKernel(mesh, brush, rate, scratch, block), scratch, block);
}

void Protect(const Mesh& mesh, const Brush& brush, float gain, bool raise)
{
    const Span rows = brush.rows(mesh.rows - 1);
    for (int j = rows.lo; j <= rows.hi; ++j) {
        const Span cols = brush.columns(j, mesh.columns - 1);
        _VERTEX* row = mesh.row(j);
        for (int i = cols.lo; i <= cols.hi; ++i) {
            const float w = std::min(gain * brush.weight(i, j), 1.0f);
            if (!(w > 0.0f))
                continue;
            const int p = Protection(row[i]);
            // Rounding up lets repeated strokes reach full protection exactly; removal takes
            // at least what the same dab would add, so it undoes any number of dabs.
            const int next = raise ? p + static_cast<int>(std::ceil(w * static_cast<float>(kProtectionMax - p)))
                                   : p - static_cast<int>(std::ceil(w * static_cast<float>(kProtectionMax)));
            row[i] = WithProtection(row[i], std::clamp(next, 0, kProtectionMax));
        }
    }
}

} // namespace warp

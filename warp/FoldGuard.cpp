#include "warp/FoldGuard.h"

#include <cmath>
#include <cstdint>

namespace warp {

namespace {

// Cells shrinking below this area are held at it when a step is scaled back.
constexpr float kSafeArea = 2 * kMinCellArea;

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
    // Runs of cells: both corner rows unpacked first, then the areas, in loops the
    // compiler vectorises.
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
        for (int k = 0; k < n; ++k) {
            const float area = CellArea(ux[k], uy[k], ux[k + 1], uy[k + 1], lx[k], ly[k], lx[k + 1], ly[k + 1]);
            bad |= !(area > kMinCellArea);
        }
    }
    return bad != 0;
}

float SafeShare(const Mesh& mesh, const Brush& brush, const float* oldX, const float* oldY, const Block& block)
{
    float share = 1.0f;
    const Span rows = CellRows(brush, mesh);
    for (int j = std::max(rows.lo, block.y0); j <= std::min(rows.hi, block.y0 + block.height - 2); ++j) {
        const Span cells = CellSpan(brush, mesh, j);
        const std::ptrdiff_t r = static_cast<std::ptrdiff_t>(j - block.y0) * block.width - block.x0;
        const float* ux = oldX + r;
        const float* uy = oldY + r;
        const float* lx = ux + block.width;
        const float* ly = uy + block.width;
        for (int i = std::max(cells.lo, block.x0); i <= std::min(cells.hi, block.x0 + block.width - 2); ++i) {
            const float now = CellArea(mesh.row(j), mesh.row(j + 1), i);
            if (now >= kSafeArea)
                continue;
            const float before = CellArea(ux[i], uy[i], ux[i + 1], uy[i + 1], lx[i], ly[i], lx[i + 1], ly[i + 1]);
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

} // namespace warp

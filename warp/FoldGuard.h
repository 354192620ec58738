// Keeping the map one-to-one: every mesh cell, mapped through p -> p + d(p), must stay a
// convex quadrilateral of the same orientation with a non-vanishing area.
#pragma once

#include "warp/Brush.h"
#include "warp/Mesh.h"
#include "warp/VertexCodec.h"

#include <algorithm>

namespace warp {

// Twice the smallest triangle area a cell may keep, in (1/1024 pixel)^2: a cell side of
// about 1/32 pixel, where the 1/1024-pixel rounding of the field still keeps its shape.
inline constexpr float kMinCellArea = 32.0f * 32.0f;

// The smallest doubled area of the four triangles of a cell (top-left a, top-right b,
// bottom-left c, bottom-right d), from the corners' displacements in 1/1024 pixel. Taking
// positions relative to corner a keeps the whole-pixel parts exact.
inline float CellArea(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy)
{
    const float one = kUnitsPerPixel;
    bx += one - ax;
    by -= ay;
    cx -= ax;
    cy += one - ay;
    dx += one - ax;
    dy += one - ay;
    const float abc = bx * cy - by * cx;
    const float bdc = (dx - bx) * (cy - by) - (dy - by) * (cx - bx);
    const float abd = bx * dy - by * dx;
    const float adc = dx * cy - dy * cx;
    return std::min(std::min(abc, bdc), std::min(abd, adc));
}

// The same for cell (i, j) of the mesh, given vertex rows j and j + 1.
inline float CellArea(const _VERTEX* upper, const _VERTEX* lower, int i)
{
    auto f = [](std::int32_t word) { return static_cast<float>(word >> 6); };
    return CellArea(f(upper[i].x), f(upper[i].y), f(upper[i + 1].x), f(upper[i + 1].y), f(lower[i].x),
                    f(lower[i].y), f(lower[i + 1].x), f(lower[i + 1].y));
}

// The cells between vertex rows j and j + 1 that touch the brush disc.
Span CellSpan(const Brush& brush, const Mesh& mesh, int j);
// The cell rows touching the brush disc.
Span CellRows(const Brush& brush, const Mesh& mesh);

// True if one of cells (i, j), i in `cells`, is folded or collapsed.
bool RowFolds(const Mesh& mesh, int j, Span cells);

// The largest share (0 .. 1) of the step just taken that keeps every cell near the brush
// clear of collapse, judged from each cell's area before the step (in oldX and oldY, the
// planes of the scratch copy of `block`) and after it.
float SafeShare(const Mesh& mesh, const Brush& brush, const float* oldX, const float* oldY, const Block& block);

} // namespace warp

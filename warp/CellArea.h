// Keeping the map one-to-one: every mesh cell, mapped through p -> p + d(p), must stay a
// convex quadrilateral of the same orientation with a non-vanishing area.
#pragma once

#include "warp/VertexCodec.h"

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
    const float m1 = abc < bdc ? abc : bdc;
    const float m2 = abd < adc ? abd : adc;
    return m1 < m2 ? m1 : m2;
}

// A cell may end a step smaller than the minimum only if the step did not shrink it.
inline bool CellAcceptable(float after, float before)
{
    return after > kMinCellArea || after >= before;
}

} // namespace warp

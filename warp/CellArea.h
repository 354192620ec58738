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
// positions relative to corner a keeps the whole-pixel parts exact. T is float or a GCC
// vector of floats (the kernels' __m256 and __m512 are such vectors), one cell a lane,
// with the same operations in the same order.
template <typename T>
inline T CellArea(T ax, T ay, T bx, T by, T cx, T cy, T dx, T dy)
{
    const float one = kUnitsPerPixel;
    bx += one - ax;
    by -= ay;
    cx -= ax;
    cy += one - ay;
    dx += one - ax;
    dy += one - ay;
    const T abc = bx * cy - by * cx;
    const T bdc = (dx - bx) * (cy - by) - (dy - by) * (cx - bx);
    const T abd = bx * dy - by * dx;
    const T adc = dx * cy - dy * cx;
    const T m1 = abc < bdc ? abc : bdc;
    const T m2 = abd < adc ? abd : adc;
    return m1 < m2 ? m1 : m2;
}

// Below the minimum a cell may still shrink a little per step, down to a floor of a
// sixteenth of it, so that a squeezed region can move on at all; below the floor it may
// only grow. No cell ever folds.
inline constexpr float kFloorCellArea = kMinCellArea / 16;
inline constexpr float kSmallCellShrink = 0.8f;

// The smallest area a cell of area `before` may be left with by a step.
inline float CellLimit(float before)
{
    if (before > kMinCellArea)
        return kMinCellArea;
    const float shrunk = kSmallCellShrink * before;
    return shrunk > kFloorCellArea ? shrunk : (before < kFloorCellArea ? before : kFloorCellArea);
}

inline bool CellAcceptable(float after, float before)
{
    return after > kMinCellArea || after >= CellLimit(before);
}

} // namespace warp

// Bilinear sampling of a 32-bit picture at fixed-point positions, for a plain remap.
#pragma once

#include "warp/WarpTypes.h"

#include <cstdint>

namespace warp {

// Positions are in 1/4096 pixel, pixel (x, y) sitting at (x << 12, y << 12).
inline constexpr int kPositionBits = 12;

// Writes count pixels to dst: pixel k = source sampled at (px[k], py[k]), bilinear with
// 7-bit weights, positions clamped to the picture. A position on a pixel reproduces that
// pixel exactly.
void SampleRow(const WarpBitmap& source, const std::int32_t* px, const std::int32_t* py, int count,
               std::uint8_t* dst);

} // namespace warp

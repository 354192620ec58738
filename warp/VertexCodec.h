// Packing and unpacking of the 8-byte vertex record (layout documented in WarpTypes.h).
#pragma once

#include "warp/WarpTypes.h"

#include <cstdint>

namespace warp {

inline constexpr int kSubpixelBits = 10;               // displacement unit = 1/1024 pixel
inline constexpr float kUnitsPerPixel = 1 << kSubpixelBits;
inline constexpr int kProtectionMax = 4095;
inline constexpr std::int32_t kDisplacementMax = (1 << 25) - 1; // 26-bit signed field

// Displacement in 1/1024 pixel; the arithmetic shift drops the protection bits.
inline std::int32_t DisplacementX(const _VERTEX& v) { return v.x >> 6; }
inline std::int32_t DisplacementY(const _VERTEX& v) { return v.y >> 6; }

inline int Protection(const _VERTEX& v) { return (v.x & 63) | ((v.y & 63) << 6); }

inline std::int32_t ClampDisplacement(std::int32_t d)
{
    return d < -kDisplacementMax ? -kDisplacementMax : (d > kDisplacementMax ? kDisplacementMax : d);
}

// Unsigned arithmetic keeps the shift defined for negative values on every standard.
inline std::int32_t PackWord(std::int32_t d, int bits6)
{
    const auto u = static_cast<std::uint32_t>(ClampDisplacement(d)) << 6;
    return static_cast<std::int32_t>(u | static_cast<std::uint32_t>(bits6 & 63));
}

inline _VERTEX MakeVertex(std::int32_t dx, std::int32_t dy, int protection)
{
    return {PackWord(dx, protection), PackWord(dy, protection >> 6)};
}

inline _VERTEX WithProtection(const _VERTEX& v, int protection)
{
    return MakeVertex(DisplacementX(v), DisplacementY(v), protection);
}

} // namespace warp

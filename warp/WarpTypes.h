// The warp library's ground floor: the types its entry points and every part of it share.
// Includes nothing of the library, so that any part may include it.
#pragma once

#include <cstddef>
#include <cstdint>

// One mesh vertex (one per pixel corner). The layout is the library's own; the rest of
// the program treats it as 8 opaque bytes. All-zero means "not displaced, not protected".
//
// Layout: each word holds a signed 26-bit displacement in 1/1024 pixel (bits 6..31,
// range about +-32768 pixels) above 6 bits of a 12-bit protection weight (bits 0..5):
//   x = dx << 6 | protection & 63,   y = dy << 6 | protection >> 6,
// protection 0 = editable, 4095 = fully protected. The displacement says where the
// shown picture samples the warp source: shown(p) = source(p + d(p)).
struct _VERTEX {
    std::int32_t x;
    std::int32_t y;
};
static_assert(sizeof(_VERTEX) == 8, "a vertex record is 8 bytes");

enum DistortType : int {
    DistortReconstruct = 0,
    DistortShrink = 1,
    DistortGrow = 2,
    DistortDrag = 3,
    DistortProtect = 4,
    DistortUnprotect = 5,
};

// A picture of 32-bit pixels (bytes blue, green, red, unused), rows top to bottom.
struct WarpBitmap {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0; // bytes from one row to the next
};

// Brush square: x, y = centre in picture pixels, width = height = brush size.
struct WarpRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

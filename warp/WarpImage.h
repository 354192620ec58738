// The warp library: one function that deforms a picture through a vertex mesh.
// Plain C++ with no GUI dependency; pictures are plain 32-bit pixel buffers.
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

// shown: receives the result (W x H); source: the untouched warp source (same size), read only.
// offsets: (W + 1) x (H + 1) vertices, row-major, read and updated.
// scratch: (2W + 3)^2 vertices of work area. falloff: W + 1 floats.
//
// One call reads and writes only the bounding box of the two brush squares (plus one
// pixel), clipped to the picture; only the part of scratch that box needs is touched.
// Several meshes may be warped from different threads at the same time.
void WarpImage(const WarpBitmap& shown, const WarpBitmap& source, _VERTEX* offsets,
               _VERTEX* scratch, const float* falloff, WarpRect from, WarpRect to,
               DistortType kind, float strength);

// The same step at the brushes and at their mirror images across the vertical line through
// vertex column axisTwice / 2 (axisTwice = twice the line's x in pixels; a whole number, so the
// line runs through a column of pixel corners or through the middle of a pixel column), as
// one step: the horizontal part of a Drag is mirrored, a mesh and picture symmetric about the
// line stay so, and where the two brushes overlap nothing is applied twice.
void WarpImageMirrored(const WarpBitmap& shown, const WarpBitmap& source, _VERTEX* offsets,
                       _VERTEX* scratch, const float* falloff, WarpRect from, WarpRect to,
                       DistortType kind, float strength, int axisTwice);

// Read-only queries of a vertex record, for display (such as tinting protected areas).
struct WarpVector {
    float dx = 0; // pixels
    float dy = 0;
};
WarpVector WarpDisplacement(const _VERTEX& vertex);
float WarpProtection(const _VERTEX& vertex); // 0 = editable ... 1 = fully protected

// Fills mask with the protection of the pixels (left, top) .. (left + columns - 1,
// top + rows - 1) of a W x H picture, 0 = editable ... 255 = fully protected (the mean of
// the pixel's four corners). Pixels outside the picture read as 0. mask receives rows of
// `columns` bytes, maskStride bytes apart.
void WarpProtectionMask(const _VERTEX* offsets, int width, int height, int left, int top,
                        int columns, int rows, std::uint8_t* mask, std::ptrdiff_t maskStride);

// Sets every displacement of `count` vertex records to zero and keeps their protection:
// the field of a re-base, which starts from the shown picture but keeps what is protected.
void WarpClearDisplacement(_VERTEX* offsets, std::size_t count);

// Redraws the pixels (left, top) .. (left + columns - 1, top + rows - 1) of shown (clipped
// to the picture) from source through the mesh, as a warp step draws them but with a
// bicubic (Catmull-Rom) filter that keeps fine detail: for the end of a stroke, when the
// steps have drawn with the faster bilinear filter. Pictures of different sizes are left
// alone.
void WarpRenderSharp(const WarpBitmap& shown, const WarpBitmap& source, const _VERTEX* offsets, int left, int top,
                     int columns, int rows);

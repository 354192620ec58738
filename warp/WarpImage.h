// The warp library: one function that deforms a picture through a vertex mesh.
// Plain C++ with no GUI dependency; pictures are plain 32-bit pixel buffers.
#pragma once

#include "warp/WarpTypes.h"

#include <cstddef>
#include <cstdint>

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
// The same area drawn as a warp step draws it (bilinear): faster, for live redraws of a large
// area whose end is drawn sharp.
void WarpRenderFast(const WarpBitmap& shown, const WarpBitmap& source, const _VERTEX* offsets, int left, int top,
                    int columns, int rows);

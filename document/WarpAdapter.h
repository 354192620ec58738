// The one place where pictures meet the warp library: a QImage seen as a WarpBitmap, and one
// warp step between two brush centres.
#pragma once

#include "warp/WarpImage.h"

#include <QPoint>
#include <QRect>

#include <functional>

class QImage;

namespace klvr {

class OffsetMesh;

// The library's entry point, replaceable so that a caller can watch or stand in for it.
using WarpFunction = std::function<void(const WarpBitmap& shown, const WarpBitmap& source,
                                        _VERTEX* offsets, _VERTEX* scratch, const float* falloff,
                                        WarpRect from, WarpRect to, DistortType kind,
                                        float strength)>;

// The end-of-stroke redraw (see WarpRenderSharp), replaceable like the warp.
using SharpRenderFunction = std::function<void(const WarpBitmap& shown, const WarpBitmap& source,
                                               const _VERTEX* offsets, int left, int top, int columns, int rows)>;

// The library's mirrored step (WarpImageMirrored), replaceable likewise.
using MirroredWarpFunction = std::function<void(const WarpBitmap& shown, const WarpBitmap& source,
                                                _VERTEX* offsets, _VERTEX* scratch, const float* falloff,
                                                WarpRect from, WarpRect to, DistortType kind,
                                                float strength, int axisTwice)>;

// Read-only protection of a block of pixels (see WarpProtectionMask).
using ProtectionQuery = std::function<void(const _VERTEX* offsets, int width, int height, int left,
                                           int top, int columns, int rows, std::uint8_t* mask,
                                           std::ptrdiff_t maskStride)>;

// The picture's pixel buffer; the picture must hold 32-bit pixels (Format_RGB32).
WarpBitmap writableBitmap(QImage& picture);
// The same without detaching a shared picture; the library only reads it.
WarpBitmap readOnlyBitmap(const QImage& picture);

// The brush square of `size` picture pixels centred on `centre`.
WarpRect brushSquare(QPoint centre, int size);

// One step from `from` to `to` (picture pixels, not clipped) with the mesh's arrays and
// strength. Pictures that are not 32-bit or differ in size are left alone (false).
bool applyWarp(const WarpFunction& warp, QImage& shown, const QImage& source, OffsetMesh& mesh,
              QPoint from, QPoint to, int size, DistortType kind);
// The pixels and vertices such a step may change: the two brush squares and one vertex
// around them (not clipped to the picture).
QRect warpStepBounds(QPoint from, QPoint to, int size);
// The same step at the brush and at its mirror image across x = axisTwice / 2 (pixels).
bool applyMirroredWarp(const MirroredWarpFunction& warp, QImage& shown, const QImage& source, OffsetMesh& mesh,
                      QPoint from, QPoint to, int size, DistortType kind, int axisTwice);

// Redraws the pixels of `area` (picture pixels, clipped) from the source through the mesh
// with `render`: the detail-keeping filter, as at the end of a stroke, or the fast one. False (and nothing drawn) without
// a render function or when the pictures and mesh do not fit together.
bool applySharpRender(const SharpRenderFunction& render, QImage& shown, const QImage& source, const OffsetMesh& mesh,
                 const QRect& area);

} // namespace klvr

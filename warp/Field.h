// The per-kind updates of the vertex field under one brush.
#pragma once

#include "warp/Brush.h"
#include "warp/Mesh.h"

namespace warp {

// Copies the displacements of a block into scratch as floats in 1/1024 pixel: a plane of
// dx, then a plane of dy, rows packed with the block's width. Every update below reads
// the field from before the step there.
void CopyBlock(const Mesh& mesh, const Block& block, _VERTEX* scratch);

enum class Motion { Grow, Shrink, Drag };

// One deforming move under the brush: the new map samples the old one at p + v(p),
// d'(p) = v(p) + d(p + v(p)), where v(p) = -rate w (p - c) for Grow, +rate w (p - c) for
// Shrink and w (shiftX, shiftY) for Drag, with w = brush weight x (1 - protection).
// Where the old map has already squeezed a cell to a small fraction of a pixel, the move
// fades out there, so that repeated steps approach that limit instead of collapsing.
struct Move {
    Motion motion = Motion::Grow;
    float rate = 0;
    float shiftX = 0;
    float shiftY = 0;
};
void Deform(const Mesh& mesh, const Brush& brush, const Move& move, const _VERTEX* scratch,
            const Block& block);

// Scales the displacement under the brush toward zero by rate w, truncating, so that
// repeated steps reach exactly zero.
void Reconstruct(const Mesh& mesh, const Brush& brush, float rate, const _VERTEX* scratch,
                 const Block& block);

// Raises the protection under the brush by gain x its weight of what is missing, or
// lowers it by gain x its weight of the full range; moves nothing.
void Protect(const Mesh& mesh, const Brush& brush, float gain, bool raise);

} // namespace warp

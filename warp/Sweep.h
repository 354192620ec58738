// One deforming step under one brush, in one sweep per band: each band rewrites its rows
// of the disc, checks the cells behind them and resamples their pixels while they are in
// cache; the rows where bands meet are finished afterwards, and folds are mended last.
#pragma once

#include "warp/Brush.h"
#include "warp/Mesh.h"
#include "warp/StepParams.h"

#include <vector>

namespace warp {

// Where a step draws: both null for a step whose pixels are drawn later.
struct Pictures {
    const WarpBitmap* shown = nullptr;
    const WarpBitmap* source = nullptr;
};

// The block of vertices a step may read: the brush disc around each centre plus `margin`
// vertices, clipped to the mesh; empty when it misses the mesh.
Block BlockAround(double ax, double ay, double bx, double by, double radius, int margin, const Mesh& mesh);

// The weight a step gives the brush's falloff table.
enum class Profile {
    Falloff, // strength x falloff
    Broad,   // strength x falloff^(3/4): reaches further toward the rim, still ending there
};

// Copies the brush's geometry and weights into the step's parameters. The weights stay
// valid until the next step of the same profile on this thread.
void SetBrush(StepParams& params, const Mesh& mesh, const Brush& brush, Profile profile);

// Which old values a step's kernel reads besides its own vertex (which it saves to scratch
// as it goes, for the fold check), all from the mesh itself, in an order that never meets a
// rewritten record: nothing; the mesh around it in the direction of params' shift (Drag);
// or the mesh around it along the radius, toward the brush centre (a lens of lensSign < 0,
// Grow) or away from it (Shrink).
enum class Reads { Vertex, Along, Radial };

// Runs `field` over the disc of `brush`, saving the old field of the disc to scratch (params
// receives where). Cells the step would fold keep the largest safe part of it, vertex by vertex.
// Pixels are drawn when pictures says where.
void SweepStep(const Mesh& mesh, const Brush& brush, const Block& block, StepParams& params,
               KernelTable::FieldRow field, Reads reads, _VERTEX* scratch, const Pictures& pictures);

} // namespace warp

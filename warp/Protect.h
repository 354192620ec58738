// Protection stamped into the vertex records under one brush.
#pragma once

#include "warp/Brush.h"
#include "warp/Mesh.h"

namespace warp {

// Raises the protection under the brush by gain x its weight of what is missing, or
// lowers it by gain x its weight of the full range; moves nothing.
void Protect(const Mesh& mesh, const Brush& brush, float gain, bool raise);

// The same stamp with `brush` and its mirror image across column twice / 2 at once: each
// vertex takes the larger of the two weights, so nothing is stamped twice.
void ProtectMirrored(const Mesh& mesh, const Brush& brush, int twice, float gain, bool raise);

} // namespace warp

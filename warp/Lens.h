// Grow and Shrink as a lens: held still, the content under the brush is magnified (or
// reduced) nearly evenly over the inner part of the brush, falling off smoothly to no
// change at the rim, and the magnification grows at a slowing pace.
#pragma once

#include <vector>

namespace warp {

enum class LensKind { Grow, Shrink };

// One tick of the lens about the brush centre: a radial move of the shown picture, content
// at distance r from the centre taken from distance (1 + sign x table(r^2 / R^2)) r.
struct LensStep {
    // tableSize (weight, slope) pairs over the normalised squared radius, as the row kernels
    // read a weight table; the move's share of the distance to the centre (0 at the rim).
    std::vector<float> table;
    int tableSize = 0;
    float sign = 0;       // -1: content comes from nearer the centre (Grow); +1: from further out
    float largestShare = 0; // the largest entry: how far, as a share of the radius, a step reads
    bool empty() const { return !(largestShare > 0.0f); }
};

// The step that takes a lens of linear magnification `magnification` at the centre (as the
// map shows it now) one tick further, at `strength` (0.8 is the program's).
LensStep MakeLensStep(LensKind kind, double magnification, float strength);

} // namespace warp

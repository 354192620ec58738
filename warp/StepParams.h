// Everything the row kernels need to know about one warp step, as plain values, so that
// one kernel source can be compiled for several instruction sets.
#pragma once

#include "warp/WarpTypes.h"

#include <cstddef>
#include <cstdint>

namespace warp {

struct StepParams {
    // The mesh, updated in place.
    _VERTEX* vertices = nullptr;
    int columns = 0;
    int rows = 0;

    // The field from before the step, in scratch: the x and y displacements (1/1024 pixel)
    // of each vertex of the block x0, y0, width x height, side by side, rows packed with
    // the block's width. Only the vertices of the disc are sure to be there (see
    // FieldRow).
    std::int32_t* old = nullptr;
    // Where the lens and Drag read the old field around a vertex: the mesh's own records,
    // `read` the block's origin, readStride records from one row to the next.
    const std::int32_t* read = nullptr;
    int readStride = 0;
    int blockX0 = 0;
    int blockY0 = 0;
    int blockWidth = 0;
    int blockHeight = 0;

    // The brush: its centre split into whole and fractional parts, so that offsets from
    // it stay exact in float; the step's weights over the normalised squared radius, as
    // tableSize pairs (weight, slope to the next entry).
    int wholeX = 0;
    int wholeY = 0;
    float fracX = 0;
    float fracY = 0;
    float radius2 = 0;    // squared radius, pixels
    float indexScale = 0; // table positions per unit of squared distance
    int tableSize = 0;
    const float* weights = nullptr;

    // Per kind. Grow and Shrink (the lens): the point at offset r from the centre takes
    // the old field at r (1 + lensSign x weight), the weight read from the step's table.
    float lensSign = 0;
    // Reconstruct: share of the displacement removed per unit weight, and a steady
    // pull per unit weight (1/1024 pixel) that lets it end in a finite number of steps.
    float shareRemoved = 0;
    float pull = 0;
    // Drag: the move at full weight, pixels.
    float shiftX = 0;
    float shiftY = 0;
    // Whether a step whose folds do not settle vertex by vertex may be scaled back as a
    // whole (not Reconstruct, which must always make progress).
    bool mayScaleWhole = true;
    // A restoring step (Reconstruct): every vertex moves straight toward rest.
    bool restores = false;
    // The order the sweep takes rows in, set by the sweep: rows at or above sweepPivot come
    // after the row below them when upperUpward, the rest when lowerUpward.
    int sweepPivot = 0;
    bool upperUpward = false;
    bool lowerUpward = false;
    bool sweepsUpward(int j) const { return j <= sweepPivot ? upperUpward : lowerUpward; }

    _VERTEX* row(int j) const { return vertices + static_cast<std::ptrdiff_t>(j) * columns; }
    // The index (in vertices) of vertex (i, j) in `old`.
    std::ptrdiff_t oldAt(int i, int j) const
    {
        return static_cast<std::ptrdiff_t>(j - blockY0) * blockWidth + (i - blockX0);
    }
};

// The row kernels, one set per instruction set.
struct KernelTable {
    // New displacements of vertices i0 .. i0 + n - 1 of row j, written to the mesh (or to
    // `out`, records for those vertices, when given); vertices of no weight keep their
    // record.
    using FieldRow = void (*)(const StepParams& p, int j, int i0, int n, _VERTEX* out);
    FieldRow lens;
    FieldRow reconstruct;
    FieldRow drag;
    // Cells x0 .. x0 + n - 1 between vertex rows y and y + 1 whose area is at or below the
    // safe minimum: their columns go to `small` (room for n); returns how many. When
    // `shown` is given, pixels x0 .. x0 + n - 1 of row y are drawn from `source` as well,
    // while the corners are at hand. `upward`: the rows after this one lie above it, so
    // that the memory they will need is asked for there.
    int (*checkRow)(const WarpBitmap* shown, const WarpBitmap* source, const _VERTEX* upper, const _VERTEX* lower,
                    int y, int x0, int n, int* small, bool upward);
    // Pixels x0 .. x0 + n - 1 of row y from the source through vertex rows y and y + 1.
    void (*renderRow)(const WarpBitmap& shown, const WarpBitmap& source, const _VERTEX* upper,
                      const _VERTEX* lower, int y, int x0, int n);
    // n pixels sampled at positions in 1/4096 pixel (a plain remap).
    void (*sample)(const WarpBitmap& source, const std::int32_t* px, const std::int32_t* py, int n,
                   std::uint8_t* dst);
    const char* name;
};

} // namespace warp

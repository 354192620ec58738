// The per-vertex and per-pixel work of a warp step, on runs of one row. This header is
// compiled once per instruction set (KernelsBase.cpp, KernelsAvx2.cpp, KernelsAvx512.cpp)
// inside its own namespace; every pass over a run is a simple loop the compiler vectorises, and only
// exact operations (+, -, x, /, square root, conversions) are used, with no contraction,
// so that every instruction set gives the same bytes.
#pragma once

#ifndef WARP_KERNEL_NS
#error "define WARP_KERNEL_NS before including warp/Kernels.h"
#endif

#include "warp/CellArea.h"
#include "warp/StepParams.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The run arrays are filled for their first n entries before every call that reads them;
// the compiler cannot see that through the per-instruction-set helpers. Only for the kernels
// (popped at the end of this header).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace warp::WARP_KERNEL_NS {

inline constexpr int kRun = 64;
// How many rows ahead of itself a sweep asks for the memory it will use. A row of a large
// picture spans several pages, which the processor's own prefetching does not run
// ahead across; asking early keeps a large step from waiting on memory.
inline constexpr int kAheadRows = 8;
// Displacements this small (1/512 pixel) are invisible; Reconstruct drops them to zero.
inline constexpr float kSnap = 2.5f;

inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }

// To the nearest whole unit, halves to even: the processor's own rounding, one conversion
// instruction per vector (the program never changes the rounding mode). GCC vectorises
// only its own 32-bit form of lrint.
inline std::int32_t RoundUnits(float v)
{
    const float limit = static_cast<float>(kDisplacementMax);
    v = Min(Max(v, -limit), limit);
#if defined(__GNUC__) && !defined(__clang__)
    return __builtin_irintf(v);
#else
    return static_cast<std::int32_t>(std::lrint(v));
#endif
}

inline std::int32_t ClampUnits(std::int32_t d)
{
    return d < -kDisplacementMax ? -kDisplacementMax : (d > kDisplacementMax ? kDisplacementMax : d);
}

inline std::int32_t PackUnits(std::int32_t d, std::int32_t bits6)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(ClampUnits(d)) << 6) |
                                     static_cast<std::uint32_t>(bits6 & 63));
}

// Loads n 8-byte entries of `table` (index[k] counts entries) apart into first[k] and
// second[k]: one load each, rather than a vector gather, which is slow on many
// processors. Defined per instruction set.
void LoadPairs(const std::int32_t* __restrict table, const int* __restrict index, int n, std::int32_t* __restrict first,
               std::int32_t* __restrict second);
// The old field, bilinearly, at n points: the cell whose top-left record lies at
// pairs + 2 * index[k] (with its right neighbour beside it and the lower pair `below`
// records further), the displacements of its records weighed by fx[k] and fy[k]. Defined
// per instruction set; every set computes InterpolateOne's numbers.
void Interpolate(const std::int32_t* __restrict pairs, const int* __restrict index, int below,
                 const float* __restrict fx, const float* __restrict fy, int n, float* __restrict x,
                 float* __restrict y);

inline float Lerp(float a, float b, float f) { return a + (b - a) * f; }

inline void InterpolateOne(const std::int32_t* pairs, int index, std::ptrdiff_t below, float fx, float fy, float& x,
                           float& y)
{
    const std::int32_t* a = pairs + 2 * static_cast<std::ptrdiff_t>(index);
    const std::int32_t* c = a + 2 * below;
    auto f = [](std::int32_t v) { return static_cast<float>(v >> 6); };
    x = Lerp(Lerp(f(a[0]), f(a[2]), fx), Lerp(f(c[0]), f(c[2]), fx), fy);
    y = Lerp(Lerp(f(a[1]), f(a[3]), fx), Lerp(f(c[1]), f(c[3]), fx), fy);
}

// The brush weight at n squared distances: the step's weight table (WeightTable)
// interpolated linearly between its entries, so that the weight has no steps; 0 outside
// the disc.
inline void Falloff(const StepParams& p, const float* __restrict r2, int n, float* __restrict f)
{
    int index[kRun];
    float frac[kRun];
    const float last = static_cast<float>(p.tableSize - 1);
    const float scale = p.indexScale;
    for (int k = 0; k < n; ++k) {
        const float pos = Min(r2[k] * scale, last);
        const int i = static_cast<int>(pos);
        index[k] = i;
        frac[k] = pos - static_cast<float>(i);
    }
    float value[kRun], slope[kRun];
    LoadPairs(reinterpret_cast<const std::int32_t*>(p.weights), index, n, reinterpret_cast<std::int32_t*>(value),
              reinterpret_cast<std::int32_t*>(slope));
    const float r2max = p.radius2;
    for (int k = 0; k < n; ++k)
        f[k] = r2[k] < r2max ? value[k] + frac[k] * slope[k] : 0.0f;
}

// Brush weights of n vertices from (i0, j) and their offsets from the centre.
inline void Weights(const StepParams& p, int i0, int j, int n, float* __restrict rx, float& ry, float* __restrict w)
{
    float r2[kRun];
    ry = static_cast<float>(j - p.wholeY) - p.fracY;
    const float ry2 = ry * ry;
    const float x0 = static_cast<float>(i0 - p.wholeX) - p.fracX;
    for (int k = 0; k < n; ++k) {
        rx[k] = x0 + static_cast<float>(k);
        r2[k] = rx[k] * rx[k] + ry2;
    }
    Falloff(p, r2, n, w);
}

// Whether any of n records carries protection.
inline bool AnyProtected(const std::int32_t* __restrict words, int n)
{
    std::int32_t bits = 0;
    for (int k = 0; k < 2 * n; ++k)
        bits |= words[k];
    return (bits & 63) != 0;
}

// The share of a vertex's move that its protection bits (the low bits of its x and y
// words) leave.
inline float ProtectionShare(std::int32_t x, std::int32_t y)
{
    return static_cast<float>(kProtectionMax - ((x & 63) | ((y & 63) << 6))) * (1.0f / kProtectionMax);
}

// Weighs n vertices by the share of their move that protection leaves.
inline void Protect(const std::int32_t* __restrict words, int n, float* __restrict w)
{
    for (int k = 0; k < n; ++k)
        w[k] *= ProtectionShare(words[2 * k], words[2 * k + 1]);
}

// Writes the records of n vertices to `out` (which may be `words` itself): the new
// displacements with the protection bits of `words`, or the record as it was for vertices
// of no weight. Without Guarded, no record carries protection bits.
template <bool Guarded>
inline void Store(const std::int32_t* words, std::int32_t* out, const std::int32_t* __restrict nx,
                  const std::int32_t* __restrict ny, const float* __restrict w, int n)
{
    for (int k = 0; k < n; ++k) {
        const std::int32_t keep = -static_cast<std::int32_t>(!(w[k] > 0.0f));
        const std::int32_t px = PackUnits(nx[k], Guarded ? words[2 * k] : 0);
        const std::int32_t py = PackUnits(ny[k], Guarded ? words[2 * k + 1] : 0);
        const std::int32_t a = words[2 * k], b = words[2 * k + 1];
        out[2 * k] = (a & keep) | (px & ~keep);
        out[2 * k + 1] = (b & keep) | (py & ~keep);
    }
}

enum class Kind { Lens, Reconstruct, Drag };

// The new map samples the old one at p + v: d'(p) = v + d(p + v), the old field read
// bilinearly from scratch (positions clamped to the block). Interpolating the old field,
// rather than differentiating it, keeps repeated steps stable however rough it is.
inline void ComposeRun(const StepParams& p, int i0, int j, const float* __restrict vx, const float* __restrict vy,
                       std::int32_t* __restrict nx, std::int32_t* __restrict ny, int n)
{
    float fx[kRun], fy[kRun];
    int cell[kRun];
    const int width = p.blockWidth;
    const float maxX = static_cast<float>(width - 1);
    const float maxY = static_cast<float>(p.blockHeight - 1);
    const float lx = static_cast<float>(i0 - p.blockX0);
    const float ly = static_cast<float>(j - p.blockY0);
    // A cell never starts in the block's last column or row: a position there is taken as
    // the far side of the cell before it, so that both neighbours can be read together.
    // (Blocks are at least two vertices wide and high.)
    const int pairX = width - 2, pairY = p.blockHeight - 2;
    const int stride = p.readStride;
    for (int k = 0; k < n; ++k) {
        const float qx = Min(Max(lx + static_cast<float>(k) + vx[k], 0.0f), maxX);
        const float qy = Min(Max(ly + vy[k], 0.0f), maxY);
        int ix = static_cast<int>(qx);
        int iy = static_cast<int>(qy);
        ix = ix < pairX ? ix : pairX;
        iy = iy < pairY ? iy : pairY;
        fx[k] = qx - static_cast<float>(ix);
        fy[k] = qy - static_cast<float>(iy);
        cell[k] = iy * stride + ix;
    }
    float x[kRun], y[kRun];
    Interpolate(p.read, cell, stride, fx, fy, n, x, y);
    for (int k = 0; k < n; ++k) {
        nx[k] = RoundUnits(vx[k] * kUnitsPerPixel + x[k]);
        ny[k] = RoundUnits(vy[k] * kUnitsPerPixel + y[k]);
    }
}

// Grow and Shrink: the point at offset r from the centre shows what the point at
// r (1 + sign w) shows now, w the step's share at r (radial, so the map stays one-to-one).
inline void LensRun(const StepParams& p, int i0, int j, const float* __restrict rx, float ry,
                    const float* __restrict w, std::int32_t* __restrict nx, std::int32_t* __restrict ny, int n)
{
    float vx[kRun], vy[kRun];
    const float sign = p.lensSign;
    for (int k = 0; k < n; ++k) {
        vx[k] = sign * w[k] * rx[k];
        vy[k] = sign * w[k] * ry;
    }
    ComposeRun(p, i0, j, vx, vy, nx, ny, n);
}

// Reconstruct: the displacement shrinks by a share of itself and by a steady pull, both
// weighted, truncating toward zero; the last few units are dropped at once.
inline void ReconstructRun(const StepParams& p, const float* w, const std::int32_t* ox, const std::int32_t* oy,
                           std::int32_t* nx, std::int32_t* ny, int n)
{
    const float share = p.shareRemoved, pull = p.pull;
    for (int k = 0; k < n; ++k) {
        const float x = static_cast<float>(ox[k]), y = static_cast<float>(oy[k]);
        const float length = Max(std::sqrt(x * x + y * y), 1.0f);
        const float keep = Max((1.0f - share * w[k]) - pull * w[k] / length, 0.0f);
        const float a = static_cast<float>(static_cast<std::int32_t>(x * keep));
        const float b = static_cast<float>(static_cast<std::int32_t>(y * keep));
        nx[k] = (a < kSnap && a > -kSnap) ? 0 : static_cast<std::int32_t>(a);
        ny[k] = (b < kSnap && b > -kSnap) ? 0 : static_cast<std::int32_t>(b);
    }
}

// Drag: the move w shift, composed with the old map.
inline void DragRun(const StepParams& p, int i0, int j, const float* __restrict w, std::int32_t* nx,
                    std::int32_t* ny, int n)
{
    float vx[kRun], vy[kRun];
    const float shiftX = p.shiftX, shiftY = p.shiftY;
    for (int k = 0; k < n; ++k) {
        vx[k] = w[k] * shiftX;
        vy[k] = w[k] * shiftY;
    }
    ComposeRun(p, i0, j, vx, vy, nx, ny, n);
}

// Lens and Drag on n vertices from `from` of row j, whose records are `words`: the brush
// weight of each (times the share of its move that protection leaves, when `guarded`) to
// w, and its new displacement to nx, ny. Defined per instruction set; every set computes
// MoveRunPlain's numbers.
template <Kind K>
void MoveRun(const StepParams& p, int j, int from, int n, const std::int32_t* words, bool guarded,
             float* __restrict w, std::int32_t* __restrict nx, std::int32_t* __restrict ny);

template <Kind K>
inline void MoveRunPlain(const StepParams& p, int j, int from, int n, const std::int32_t* words, bool guarded,
                         float* __restrict w, std::int32_t* __restrict nx, std::int32_t* __restrict ny)
{
    float rx[kRun];
    float ry;
    Weights(p, from, j, n, rx, ry, w);
    if (guarded)
        Protect(words, n, w);
    if constexpr (K == Kind::Lens)
        LensRun(p, from, j, rx, ry, w, nx, ny, n);
    else
        DragRun(p, from, j, w, nx, ny, n);
}

// Reconstruct weighs a vertex also by where the source point it shows lies in the brush,
// up to a few times its own weight: content pushed toward the rim (a pile left by a
// drag) is pulled back as fast as the middle, so the pile opens instead of staying
// squeezed, and the weight still ends at the rim.
inline constexpr float kSourceWeightGain = 2.0f;
inline void SourceWeights(const StepParams& p, const std::int32_t* __restrict ox, const std::int32_t* __restrict oy,
                          const float* __restrict rx, float ry, float* __restrict w, int n)
{
    float s2[kRun], ws[kRun];
    const float unit = 1.0f / kUnitsPerPixel;
    for (int k = 0; k < n; ++k) {
        const float ux = rx[k] + static_cast<float>(ox[k]) * unit;
        const float uy = ry + static_cast<float>(oy[k]) * unit;
        s2[k] = ux * ux + uy * uy;
    }
    Falloff(p, s2, n, ws);
    for (int k = 0; k < n; ++k)
        w[k] = Max(w[k], Min(ws[k], kSourceWeightGain * w[k]));
}

// Vertices first .. first + count - 1 of row j, computed as the run of n vertices from
// `from` that holds them (from <= first, first + count <= from + n): only they are saved
// and written (to `out`, the record of `first`), the rest of the run is thrown away. A
// short run computed as a whole kRun costs less than one of its own length, whose loops
// the compiler can only finish one vertex at a time. n is N, known at compile time, or
// `length` when N is 0; without Part, the run is all of them.
template <Kind K, int N, bool Part>
inline void FieldRun(const StepParams& p, int j, int from, int length, int first, int count, std::int32_t* out)
{
    const int n = N != 0 ? N : length;
    const int skip = Part ? first - from : 0;
    const int kept = Part ? count : n;
    float w[kRun];
    std::int32_t nx[kRun], ny[kRun];
    std::int32_t* words = &p.row(j)[from].x;
    {
        // The records (and their saved copies) of the row this run will rewrite later.
        const int ahead = p.sweepsUpward(j) ? -kAheadRows : kAheadRows;
        if (j + ahead >= 0 && j + ahead < p.rows)
            for (int k = 0; k < 2 * n; k += 16)
                __builtin_prefetch(words + 2 * static_cast<std::ptrdiff_t>(p.columns) * ahead + k, 1);
        if (j + ahead >= p.blockY0 && j + ahead < p.blockY0 + p.blockHeight)
            for (int k = 0; k < 2 * kept; k += 16)
                __builtin_prefetch(p.old + 2 * p.oldAt(from + skip, j + ahead) + k, 1);
    }
    // The old displacements, saved as they go for the fold check (the lens and Drag read the
    // mesh itself around the vertex, in an order that never meets a rewritten record).
    std::int32_t* __restrict saved = p.old + 2 * p.oldAt(from + skip, j);
    for (int k = 0; k < 2 * kept; ++k)
        saved[k] = words[2 * skip + k] >> 6;
    // Most runs carry no protection and skip weighing it.
    const bool guarded = AnyProtected(words, n);
    if constexpr (K == Kind::Reconstruct) {
        float rx[kRun];
        float ry;
        std::int32_t ox[kRun], oy[kRun];
        for (int k = 0; k < n; ++k) {
            ox[k] = words[2 * k] >> 6;
            oy[k] = words[2 * k + 1] >> 6;
        }
        Weights(p, from, j, n, rx, ry, w);
        SourceWeights(p, ox, oy, rx, ry, w, n);
        if (guarded)
            Protect(words, n, w);
        ReconstructRun(p, w, ox, oy, nx, ny, n);
    } else {
        MoveRun<K>(p, j, from, n, words, guarded, w, nx, ny);
    }
    if (guarded)
        Store<true>(words + 2 * skip, out, nx + skip, ny + skip, w + skip, kept);
    else
        Store<false>(words + 2 * skip, out, nx + skip, ny + skip, w + skip, kept);
}

template <Kind K>
void FieldRow(const StepParams& p, int j, int i0, int n, _VERTEX* out)
{
    // A run of `count` vertices from `start`, written to `to`. A short one is computed as
    // the kRun vertices of the row ending with it (or starting at the row's start): the
    // vertices it adds are read, never written, so any order that is safe for the run is
    // safe for them.
    auto runTo = [&](int start, int count, std::int32_t* to) {
        if (count == kRun)
            FieldRun<K, kRun, false>(p, j, start, kRun, start, kRun, to);
        else if (p.columns >= kRun)
            FieldRun<K, kRun, true>(p, j, std::clamp(start + count - kRun, 0, p.columns - kRun), kRun, start, count,
                                    to);
        else
            FieldRun<K, 0, false>(p, j, start, count, start, count, to);
    };
    auto run = [&](int start, int count) { runTo(start, count, out ? &out[start - i0].x : &p.row(j)[start].x); };
    // Runs of vertices first .. last (of the row), left to right or right to left.
    auto rightward = [&](int first, int last) {
        for (int start = first; start <= last; start += kRun)
            run(start, std::min(kRun, last - start + 1));
    };
    auto leftward = [&](int first, int last) {
        for (int end = last; end >= first; end -= kRun) {
            const int start = std::max(first, end - kRun + 1);
            run(start, end - start + 1);
        }
    };
    const int last = i0 + n - 1;
    // A row computed aside reads nothing it rewrites.
    if (out) {
        rightward(i0, last);
        return;
    }
    // Drag reads the row itself in the direction it moves content from: runs taken the
    // other way round never read a record already rewritten.
    if constexpr (K == Kind::Drag) {
        if (p.shiftX < 0.0f)
            leftward(i0, last);
        else
            rightward(i0, last);
    } else if constexpr (K == Kind::Lens) {
        // The lens reads the row toward the centre column (Grow) or away from it (Shrink).
        // Whole runs on either side of the centre are taken toward it (Grow) or away from it
        // (Shrink); the vertices between them, where the reads of both sides meet, are
        // computed last (Grow) or first (Shrink): fewer than kRun on each side plus the
        // centre's two columns, at most two runs. A run reads all it needs before it writes,
        // so of two runs only the first waits aside until the second is done.
        const int q = p.wholeX;
        const int left = std::clamp(q - i0, 0, n) / kRun * kRun;
        const int right = std::clamp(last - q - 1, 0, n - left) / kRun * kRun;
        const int lo = i0 + left, hi = last - right;
        auto middle = [&] {
            const int count = hi - lo + 1;
            if (count <= kRun) {
                if (count > 0)
                    run(lo, count);
                return;
            }
            _VERTEX aside[kRun];
            runTo(lo, kRun, &aside[0].x);
            run(lo + kRun, count - kRun);
            std::copy(aside, aside + kRun, p.row(j) + lo);
        };
        if (p.lensSign < 0.0f) {
            rightward(i0, lo - 1);
            leftward(hi + 1, last);
            middle();
        } else {
            middle();
            leftward(i0, lo - 1);
            rightward(hi + 1, last);
        }
    } else {
        rightward(i0, last);
    }
}

// The small cells of one run of m cells from `start`; M as N of FieldRun.
template <int M>
inline int SmallCellsRun(const _VERTEX* upper, const _VERTEX* lower, int start, int count, int* out)
{
    const int m = M != 0 ? M : count;
    float ux[kRun + 1], uy[kRun + 1], lx[kRun + 1], ly[kRun + 1];
    const std::int32_t* __restrict a = &upper[start].x;
    const std::int32_t* __restrict b = &lower[start].x;
    for (int k = 0; k <= m; ++k) {
        ux[k] = static_cast<float>(a[2 * k] >> 6);
        uy[k] = static_cast<float>(a[2 * k + 1] >> 6);
        lx[k] = static_cast<float>(b[2 * k] >> 6);
        ly[k] = static_cast<float>(b[2 * k + 1] >> 6);
    }
    int small = 0;
    for (int k = 0; k < m; ++k)
        small |= !(CellArea(ux[k], uy[k], ux[k + 1], uy[k + 1], lx[k], ly[k], lx[k + 1], ly[k + 1]) > kMinCellArea);
    if (!small)
        return 0;
    int found = 0;
    for (int k = 0; k < m; ++k)
        if (!(CellArea(ux[k], uy[k], ux[k + 1], uy[k + 1], lx[k], ly[k], lx[k + 1], ly[k + 1]) > kMinCellArea))
            out[found++] = start + k;
    return found;
}

int SmallCells(const _VERTEX* upper, const _VERTEX* lower, int c0, int n, int* out)
{
    int found = 0;
    for (int start = c0; start < c0 + n; start += kRun) {
        const int m = c0 + n - start;
        found += m >= kRun ? SmallCellsRun<kRun>(upper, lower, start, kRun, out + found)
                           : SmallCellsRun<0>(upper, lower, start, m, out + found);
    }
    return found;
}

// Bilinear sampling with 7-bit fractions: the four weights are products of at most 14
// bits, so that two neighbours and their weights fit one 16-bit multiply-add.
inline constexpr int kPositionBits = 12; // positions in 1/4096 pixel
inline constexpr int kWeightBits = 7;

// Where and how to sample each pixel. The left-hand pixel is never in the last column
// (nor the upper one in the last row) when the picture has two: a position on the last
// column is taken as the one before it with the whole weight to the right, which gives the
// same sums, so that both neighbours of a pair can always be read together.
struct Taps {
    std::int32_t offset[kRun]; // bytes from the source origin to the top-left pixel
    std::int32_t top[kRun];    // weights of the top pair, left | right << 16
    std::int32_t bottom[kRun];
    std::int32_t right = 4;    // bytes to the right neighbour (0 in a picture one pixel wide)
    std::int32_t below = 0;    // bytes to the lower neighbour (0 in a picture one pixel high)
};

inline void ComputeTaps(const WarpBitmap& source, const std::int32_t* __restrict px,
                        const std::int32_t* __restrict py, int n, Taps& t)
{
    constexpr int shift = kPositionBits - kWeightBits;
    constexpr std::int32_t half = 1 << (shift - 1);
    constexpr std::int32_t one = 1 << kWeightBits;
    const std::int32_t maxX = (source.width - 1) << kWeightBits;
    const std::int32_t maxY = (source.height - 1) << kWeightBits;
    // The last column (row) a pair may start at.
    const std::int32_t pairX = source.width >= 2 ? source.width - 2 : 0;
    const std::int32_t pairY = source.height >= 2 ? source.height - 2 : 0;
    const auto stride = static_cast<std::int32_t>(source.stride);
    t.right = source.width >= 2 ? 4 : 0;
    t.below = source.height >= 2 ? stride : 0;
    for (int k = 0; k < n; ++k) {
        std::int32_t sx = (px[k] + half) >> shift;
        std::int32_t sy = (py[k] + half) >> shift;
        sx = sx < 0 ? 0 : (sx > maxX ? maxX : sx);
        sy = sy < 0 ? 0 : (sy > maxY ? maxY : sy);
        std::int32_t ix = sx >> kWeightBits;
        std::int32_t iy = sy >> kWeightBits;
        std::int32_t fx = sx & (one - 1);
        std::int32_t fy = sy & (one - 1);
        const std::int32_t edgeX = ix > pairX ? 1 : 0;
        const std::int32_t edgeY = iy > pairY ? 1 : 0;
        ix -= edgeX;
        fx += edgeX << kWeightBits;
        iy -= edgeY;
        fy += edgeY << kWeightBits;
        t.offset[k] = iy * stride + 4 * ix;
        const std::int32_t gx = one - fx;
        const std::int32_t gy = one - fy;
        t.top[k] = (gx * gy) | ((fx * gy) << 16);
        t.bottom[k] = (gx * fy) | ((fx * fy) << 16);
    }
}

inline std::uint32_t LoadPixel(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// One pixel from its taps, channel by channel; the reference every kernel matches.
inline void BlendOne(const std::uint8_t* base, const Taps& t, int k, std::uint8_t* dst)
{
    const std::uint8_t* a = base + t.offset[k];
    const std::uint8_t* b = a + t.below;
    const int r = t.right;
    const int w00 = t.top[k] & 0xffff, w10 = t.top[k] >> 16;
    const int w01 = t.bottom[k] & 0xffff, w11 = t.bottom[k] >> 16;
    for (int c = 0; c < 4; ++c) {
        const int v = a[c] * w00 + a[c + r] * w10 + b[c] * w01 + b[c + r] * w11;
        dst[c] = static_cast<std::uint8_t>((v + (1 << (2 * kWeightBits - 1))) >> (2 * kWeightBits));
    }
}

// Asks for the source pixels that row y + ahead will likely read (those as far from the
// taps of this run, whose displacement changes slowly) and for the pixels of that row the
// run will write: pixels x0 .. x0 + m - 1.
inline void PrefetchRender(const WarpBitmap& shown, const WarpBitmap& source, const Taps& t, int y, int x0, int m,
                           int ahead = kAheadRows)
{
    if (y + ahead < 0 || y + ahead >= shown.height)
        return;
    const std::uint8_t* out = shown.bits + (y + ahead) * shown.stride + 4 * x0;
    const std::int32_t last = (source.height - 1) * static_cast<std::int32_t>(source.stride);
    for (int k = 0; k < m; k += 16) {
        __builtin_prefetch(source.bits + std::clamp(t.offset[k] + ahead * t.below, 0, last));
        __builtin_prefetch(out + 4 * k, 1);
    }
}

// Blends pixels from..n - 1 of the taps; defined per instruction set.
void Blend(const WarpBitmap& source, const Taps& t, int n, std::uint8_t* dst);

inline void Sample(const WarpBitmap& source, const std::int32_t* px, const std::int32_t* py, int n,
                   std::uint8_t* dst)
{
    Taps taps;
    for (int start = 0; start < n; start += kRun) {
        const int m = std::min(kRun, n - start);
        ComputeTaps(source, px + start, py + start, m, taps);
        Blend(source, taps, m, dst + 4 * start);
    }
}

// Pixel (x, y) shows the source at (x, y) plus the mean displacement of its four corners:
// one run of m pixels from `start`, M as N of FieldRun.
template <int M>
inline void RenderRun(const WarpBitmap& shown, const WarpBitmap& source, const _VERTEX* upper, const _VERTEX* lower,
                      int y, int start, int count)
{
    const int m = M != 0 ? M : count;
    std::int32_t sumX[kRun + 1], sumY[kRun + 1], px[kRun], py[kRun];
    Taps taps;
    const std::int32_t rowPos = y << kPositionBits;
    const std::int32_t* __restrict a = &upper[start].x;
    const std::int32_t* __restrict b = &lower[start].x;
    // Column sums of the two corner rows, then pairs of them: four times the mean
    // corner displacement in 1/1024 pixel is the mean in 1/4096 pixel.
    for (int k = 0; k <= m; ++k) {
        sumX[k] = (a[2 * k] >> 6) + (b[2 * k] >> 6);
        sumY[k] = (a[2 * k + 1] >> 6) + (b[2 * k + 1] >> 6);
    }
    for (int k = 0; k < m; ++k) {
        px[k] = ((start + k) << kPositionBits) + sumX[k] + sumX[k + 1];
        py[k] = rowPos + sumY[k] + sumY[k + 1];
    }
    ComputeTaps(source, px, py, m, taps);
    PrefetchRender(shown, source, taps, y, start, m);
    Blend(source, taps, m, shown.bits + y * shown.stride + 4 * start);
}

inline void RenderRow(const WarpBitmap& shown, const WarpBitmap& source, const _VERTEX* upper,
                      const _VERTEX* lower, int y, int x0, int n)
{
    for (int start = x0; start < x0 + n; start += kRun) {
        const int m = x0 + n - start;
        if (m >= kRun)
            RenderRun<kRun>(shown, source, upper, lower, y, start, kRun);
        else
            RenderRun<0>(shown, source, upper, lower, y, start, m);
    }
}

// Cells x0 .. x0 + n - 1 between vertex rows y and y + 1: the columns of the small ones
// go to `small` (the count is returned), and pixels x0 .. x0 + n - 1 of row y are drawn
// when `shown` is given. Defined per instruction set (CheckRow), each computing this.
inline int CheckRowOne(const WarpBitmap* shown, const WarpBitmap* source, const _VERTEX* upper,
                       const _VERTEX* lower, int y, int x0, int n, int* small)
{
    const int found = SmallCells(upper, lower, x0, n, small);
    if (shown)
        RenderRow(*shown, *source, upper, lower, y, x0, n);
    return found;
}

int CheckRow(const WarpBitmap* shown, const WarpBitmap* source, const _VERTEX* upper, const _VERTEX* lower, int y,
             int x0, int n, int* small, bool upward);

inline KernelTable MakeTable(const char* name)
{
    KernelTable t{};
    t.lens = &FieldRow<Kind::Lens>;
    t.reconstruct = &FieldRow<Kind::Reconstruct>;
    t.drag = &FieldRow<Kind::Drag>;
    t.checkRow = &CheckRow;
    t.renderRow = &RenderRow;
    t.sample = &Sample;
    t.name = name;
    return t;
}

} // namespace warp::WARP_KERNEL_NS

#pragma GCC diagnostic pop

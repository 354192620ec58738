// The per-vertex work of the deforming kinds, on runs of vertices of one row: each pass
// over a run is a simple loop the compiler can vectorise. Used by Field.cpp only.
#pragma once

#include "warp/Brush.h"
#include "warp/Field.h"
#include "warp/Mesh.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace warp::kernels {

// Displacements this small (1/512 pixel) are invisible; Reconstruct drops them to zero.
inline constexpr float kSnap = 2.5f;
// Vertices are processed in runs of this many, each pass over a run a simple loop the
// compiler can vectorise; table and field look-ups get loops of their own.
inline constexpr int kRun = 128;

// The copy of the old field in scratch: a plane of dx and then a plane of dy, floats in
// 1/1024 pixel, rows packed with the block's width. The mesh's scratch allocation is raw
// zero pages that only this library reads or writes, and only as floats.
struct OldField {
    OldField(const _VERTEX* scratch, const Block& block)
        : x(reinterpret_cast<const float*>(scratch))
        , y(x + block.area())
        , x0(block.x0)
        , y0(block.y0)
        , width(block.width)
    {
    }
    std::ptrdiff_t at(int i, int j) const { return static_cast<std::ptrdiff_t>(j - y0) * width + (i - x0); }

    const float* x;
    const float* y;
    int x0, y0, width;
};

// Geometry shared by the kernels: the brush centre split into whole and fractional
// parts, so that offsets from it stay exact in float.
struct Centre {
    explicit Centre(const Brush& brush)
        : wholeX(static_cast<int>(std::floor(brush.centreX())))
        , wholeY(static_cast<int>(std::floor(brush.centreY())))
        , fracX(static_cast<float>(brush.centreX() - wholeX))
        , fracY(static_cast<float>(brush.centreY() - wholeY))
    {
    }
    float dx(int i) const { return static_cast<float>(i - wholeX) - fracX; }
    float dy(int j) const { return static_cast<float>(j - wholeY) - fracY; }

    int wholeX, wholeY;
    float fracX, fracY;
};

inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }

// Brush weight x (1 - protection) of n vertices from (i0, j); protection copied out.
// Everything the loops use is copied into locals so that the compiler sees no aliasing.
inline void Weights(const Brush& brush, const Centre& c, const _VERTEX* row, int i0, int j, int n,
             float* __restrict w, int* __restrict protection)
{
    int index[kRun];
    const float ry = c.dy(j);
    const float ry2 = ry * ry;
    const float x0 = c.dx(i0);
    const float r2max = static_cast<float>(brush.radius() * brush.radius());
    const float scale = brush.indexScale();
    const float last = static_cast<float>(brush.tableSize() - 1);
    const float strength = brush.strength();
    for (int k = 0; k < n; ++k) {
        const float rx = x0 + static_cast<float>(k);
        const float r2 = rx * rx + ry2;
        index[k] = static_cast<int>(Min(r2 * scale, last));
        w[k] = r2 < r2max ? strength : 0.0f;
    }
    const float* __restrict table = brush.table();
    for (int k = 0; k < n; ++k)
        w[k] = Min(Max(w[k] * table[index[k]], 0.0f), 1.0f);
    const std::int32_t* __restrict words = &row[0].x;
    for (int k = 0; k < n; ++k) {
        const int p = (words[2 * k] & 63) | ((words[2 * k + 1] & 63) << 6);
        protection[k] = p;
        w[k] *= static_cast<float>(kProtectionMax - p) * (1.0f / kProtectionMax);
    }
}

inline std::int32_t RoundUnits(float v)
{
    const float limit = static_cast<float>(kDisplacementMax);
    v = Min(Max(v, -limit), limit);
    return static_cast<std::int32_t>(v + (v >= 0.0f ? 0.5f : -0.5f));
}

inline std::int32_t Pack(float v, int bits6)
{
    const auto u = static_cast<std::uint32_t>(RoundUnits(v)) << 6;
    return static_cast<std::int32_t>(u | static_cast<std::uint32_t>(bits6 & 63));
}

inline constexpr auto kAll = [] {
    std::array<float, kRun> ones{};
    ones.fill(1.0f);
    return ones;
}();

// Writes the new displacements (x, y in 1/1024 pixel) of n vertices, t[k] of the way from
// the old ones (all the way without t); vertices of no weight keep their record. The
// selects are masks so that the loop vectorises.
inline void Store(_VERTEX* row, const float* __restrict oldX, const float* __restrict oldY, const float* __restrict x,
           const float* __restrict y, const float* __restrict w, const int* __restrict protection, const float* t,
           int n)
{
    std::int32_t* __restrict words = &row[0].x;
    const float* __restrict share = t ? t : kAll.data();
    for (int k = 0; k < n; ++k) {
        const float s = share[k];
        const float ox = oldX[k], oy = oldY[k];
        const float bx = s >= 1.0f ? x[k] : ox + s * (x[k] - ox);
        const float by = s >= 1.0f ? y[k] : oy + s * (y[k] - oy);
        const std::int32_t px = Pack(bx, protection[k]);
        const std::int32_t py = Pack(by, protection[k] >> 6);
        const std::int32_t keep = -static_cast<std::int32_t>(!(w[k] > 0.0f));
        words[2 * k] = (words[2 * k] & keep) | (px & ~keep);
        words[2 * k + 1] = (words[2 * k + 1] & keep) | (py & ~keep);
    }
}

// Grow, Shrink or Drag on runs of vertices of one row.
template <Motion M>
class DeformKernel {
public:
    DeformKernel(const Mesh& mesh, const Brush& brush, const Move& move, const _VERTEX* scratch,
                 const Block& block)
        : m_mesh(mesh), m_brush(brush), m_centre(brush), m_move(move), m_field(scratch, block), m_block(block)
    {
    }

    // Rewrites vertices i0 .. i0 + n - 1 of row j with t[k] times their full step
    // (all of it without t).
    void operator()(int j, int i0, int n, const float* t) const
    {
        for (int start = 0; start < n; start += kRun)
            run(j, i0 + start, std::min(kRun, n - start), t ? t + start : nullptr);
    }

    // How far any vertex moves, in pixels.
    float reach() const
    {
        const float w = std::min(m_brush.strength(), 1.0f);
        return M == Motion::Drag ? w * std::hypot(m_move.shiftX, m_move.shiftY)
                                 : w * m_move.rate * static_cast<float>(m_brush.radius());
    }

private:
    void run(int j, int i0, int n, const float* t) const
    {
        float w[kRun], x[kRun], y[kRun], fx[kRun], fy[kRun];
        int protection[kRun], cell[kRun], stepX[kRun], stepY[kRun];
        _VERTEX* row = m_mesh.row(j) + i0;
        Weights(m_brush, m_centre, row, i0, j, n, w, protection);

        const int width = m_block.width;
        const float* __restrict fieldX = m_field.x;
        const float* __restrict fieldY = m_field.y;
        const float maxX = static_cast<float>(width - 1);
        const float maxY = static_cast<float>(m_block.height - 1);
        const float lx = static_cast<float>(i0 - m_block.x0);
        const float ly = static_cast<float>(j - m_block.y0);
        const int lastX = width - 1, lastY = m_block.height - 1;
        const float rate = M == Motion::Grow ? -m_move.rate : m_move.rate;
        const float shiftX = m_move.shiftX, shiftY = m_move.shiftY;
        const float rx0 = m_centre.dx(i0), ry = m_centre.dy(j);
        for (int k = 0; k < n; ++k) {
            float vx, vy;
            if constexpr (M == Motion::Drag) {
                vx = w[k] * shiftX;
                vy = w[k] * shiftY;
            } else {
                vx = rate * w[k] * (rx0 + static_cast<float>(k));
                vy = rate * w[k] * ry;
            }
            const float qx = Min(Max(lx + static_cast<float>(k) + vx, 0.0f), maxX);
            const float qy = Min(Max(ly + vy, 0.0f), maxY);
            const int ix = static_cast<int>(qx);
            const int iy = static_cast<int>(qy);
            fx[k] = qx - static_cast<float>(ix);
            fy[k] = qy - static_cast<float>(iy);
            cell[k] = iy * width + ix;
            stepX[k] = ix < lastX ? 1 : 0;
            stepY[k] = iy < lastY ? width : 0;
            x[k] = vx * kUnitsPerPixel;
            y[k] = vy * kUnitsPerPixel;
        }
        // Plus the old field at p + v, bilinear.
        for (int k = 0; k < n; ++k) {
            const int a = cell[k], b = a + stepX[k], c = a + stepY[k], d = c + stepX[k];
            x[k] += Lerp(Lerp(fieldX[a], fieldX[b], fx[k]), Lerp(fieldX[c], fieldX[d], fx[k]), fy[k]);
            y[k] += Lerp(Lerp(fieldY[a], fieldY[b], fx[k]), Lerp(fieldY[c], fieldY[d], fx[k]), fy[k]);
        }
        const std::ptrdiff_t at = m_field.at(i0, j);
        Store(row, m_field.x + at, m_field.y + at, x, y, w, protection, t, n);
    }

    static float Lerp(float a, float b, float f) { return a + (b - a) * f; }

    const Mesh& m_mesh;
    const Brush& m_brush;
    Centre m_centre;
    const Move& m_move;
    OldField m_field;
    const Block& m_block;
};

// Reconstruct on runs of vertices of one row.
class PullKernel {
public:
    PullKernel(const Mesh& mesh, const Brush& brush, float rate, const _VERTEX* scratch, const Block& block)
        : m_mesh(mesh), m_brush(brush), m_centre(brush), m_rate(rate), m_field(scratch, block)
    {
    }

    void operator()(int j, int i0, int n, const float* t) const
    {
        for (int start = 0; start < n; start += kRun)
            run(j, i0 + start, std::min(kRun, n - start), t ? t + start : nullptr);
    }

    // Pulling back moves vertices smoothly; freeze zones around folds fade over a
    // quarter of the radius.
    float reach() const { return 0.25f * static_cast<float>(m_brush.radius()); }

private:
    void run(int j, int i0, int n, const float* t) const
    {
        float w[kRun], x[kRun], y[kRun];
        int protection[kRun];
        _VERTEX* row = m_mesh.row(j) + i0;
        Weights(m_brush, m_centre, row, i0, j, n, w, protection);
        const std::ptrdiff_t at = m_field.at(i0, j);
        const float* __restrict oldX = m_field.x + at;
        const float* __restrict oldY = m_field.y + at;
        const float rate = m_rate;
        // Truncation toward zero shrinks every non-zero value by at least one unit, and
        // the last few units are dropped at once.
        auto pull = [](float d, float keep) {
            const float v = static_cast<float>(static_cast<std::int32_t>(d * keep));
            return (v < kSnap && v > -kSnap) ? 0.0f : v;
        };
        for (int k = 0; k < n; ++k) {
            const float keep = 1.0f - rate * w[k];
            x[k] = pull(oldX[k], keep);
            y[k] = pull(oldY[k], keep);
        }
        Store(row, oldX, oldY, x, y, w, protection, t, n);
    }

    const Mesh& m_mesh;
    const Brush& m_brush;
    Centre m_centre;
    float m_rate;
    OldField m_field;
};

} // namespace warp::kernels

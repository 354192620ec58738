#include "warp/Field.h"

#include "warp/Bands.h"
#include "warp/FoldGuard.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace warp {

namespace {

// Displacements this small (1/512 pixel) are invisible; Reconstruct drops them to zero.
constexpr float kSnap = 2.5f;
// Vertices are processed in runs of this many, each pass over a run a simple loop the
// compiler can vectorise; table and field look-ups get loops of their own.
constexpr int kRun = 128;

std::int64_t DiscArea(const Brush& brush)
{
    const double r = brush.radius();
    return static_cast<std::int64_t>(3.15 * r * r) + 1;
}

// The scratch copy holds float pairs; the mesh's allocation is raw zero pages that only
// this library ever reads or writes, and only as floats.
const float* Floats(const _VERTEX* scratch)
{
    return reinterpret_cast<const float*>(scratch);
}

inline std::int32_t RoundUnits(float v)
{
    const float limit = static_cast<float>(kDisplacementMax);
    v = std::min(std::max(v, -limit), limit);
    return static_cast<std::int32_t>(v + (v >= 0.0f ? 0.5f : -0.5f));
}

inline std::int32_t Pack(float v, int bits6)
{
    const auto u = static_cast<std::uint32_t>(RoundUnits(v)) << 6;
    return static_cast<std::int32_t>(u | static_cast<std::uint32_t>(bits6 & 63));
}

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

// Brush weight x (1 - protection) of n vertices from (i0, j); protection copied out.
void Weights(const Brush& brush, const Centre& c, const _VERTEX* row, int i0, int j, int n, float* w,
             int* protection)
{
    int index[kRun];
    const float ry = c.dy(j);
    const float r2max = static_cast<float>(brush.radius() * brush.radius());
    const float scale = brush.indexScale();
    const float last = static_cast<float>(brush.tableSize() - 1);
    for (int k = 0; k < n; ++k) {
        const float rx = c.dx(i0 + k);
        const float r2 = rx * rx + ry * ry;
        index[k] = static_cast<int>(std::min(r2 * scale, last));
        w[k] = r2 < r2max ? brush.strength() : 0.0f;
    }
    const float* table = brush.table();
    for (int k = 0; k < n; ++k)
        w[k] *= table[index[k]];
    for (int k = 0; k < n; ++k) {
        const int p = (row[k].x & 63) | ((row[k].y & 63) << 6);
        protection[k] = p;
        const float editable = static_cast<float>(kProtectionMax - p) * (1.0f / kProtectionMax);
        w[k] = std::min(std::max(w[k], 0.0f), 1.0f) * editable;
    }
}

// Grow, Shrink or Drag on runs of vertices of one row.
template <Motion M>
class DeformKernel {
public:
    DeformKernel(const Mesh& mesh, const Brush& brush, const Move& move, const _VERTEX* scratch,
                 const Block& block)
        : m_mesh(mesh), m_brush(brush), m_centre(brush), m_move(move), m_old(Floats(scratch)), m_block(block)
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
        float w[kRun], vx[kRun], vy[kRun], fx[kRun], fy[kRun], ox[kRun], oy[kRun];
        int protection[kRun], cell[kRun], stepX[kRun], stepY[kRun];
        _VERTEX* row = m_mesh.row(j) + i0;
        Weights(m_brush, m_centre, row, i0, j, n, w, protection);

        const Block& b = m_block;
        const float* old = m_old + 2 * ((j - b.y0) * b.width + (i0 - b.x0));
        const float maxX = static_cast<float>(b.width - 1);
        const float maxY = static_cast<float>(b.height - 1);
        const float ly = static_cast<float>(j - b.y0);
        const float rate = M == Motion::Grow ? -m_move.rate : m_move.rate;
        const float ry = m_centre.dy(j);
        for (int k = 0; k < n; ++k) {
            if constexpr (M == Motion::Drag) {
                vx[k] = w[k] * m_move.shiftX;
                vy[k] = w[k] * m_move.shiftY;
            } else {
                vx[k] = rate * w[k] * m_centre.dx(i0 + k);
                vy[k] = rate * w[k] * ry;
            }
            const float qx = std::min(std::max(static_cast<float>(i0 + k - b.x0) + vx[k], 0.0f), maxX);
            const float qy = std::min(std::max(ly + vy[k], 0.0f), maxY);
            const int ix = static_cast<int>(qx);
            const int iy = static_cast<int>(qy);
            fx[k] = qx - static_cast<float>(ix);
            fy[k] = qy - static_cast<float>(iy);
            cell[k] = 2 * (iy * b.width + ix);
            stepX[k] = ix < b.width - 1 ? 2 : 0;
            stepY[k] = iy < b.height - 1 ? 2 * b.width : 0;
        }
        // The old field at p + v, bilinear.
        for (int k = 0; k < n; ++k) {
            const float* a = m_old + cell[k];
            const float* c = a + stepY[k];
            const int s = stepX[k];
            ox[k] = Lerp(Lerp(a[0], a[s], fx[k]), Lerp(c[0], c[s], fx[k]), fy[k]);
            oy[k] = Lerp(Lerp(a[1], a[s + 1], fx[k]), Lerp(c[1], c[s + 1], fx[k]), fy[k]);
        }
        for (int k = 0; k < n; ++k) {
            if (!(w[k] > 0.0f))
                continue;
            const float fullX = vx[k] * kUnitsPerPixel + ox[k];
            const float fullY = vy[k] * kUnitsPerPixel + oy[k];
            const float share = t ? t[k] : 1.0f;
            const float x = share >= 1.0f ? fullX : old[2 * k] + share * (fullX - old[2 * k]);
            const float y = share >= 1.0f ? fullY : old[2 * k + 1] + share * (fullY - old[2 * k + 1]);
            row[k] = {Pack(x, protection[k]), Pack(y, protection[k] >> 6)};
        }
    }

    static float Lerp(float a, float b, float f) { return a + (b - a) * f; }

    const Mesh& m_mesh;
    const Brush& m_brush;
    Centre m_centre;
    const Move& m_move;
    const float* m_old;
    const Block& m_block;
};

// Reconstruct on runs of vertices of one row.
class PullKernel {
public:
    PullKernel(const Mesh& mesh, const Brush& brush, float rate, const _VERTEX* scratch, const Block& block)
        : m_mesh(mesh), m_brush(brush), m_centre(brush), m_rate(rate), m_old(Floats(scratch)), m_block(block)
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
        float w[kRun];
        int protection[kRun];
        _VERTEX* row = m_mesh.row(j) + i0;
        Weights(m_brush, m_centre, row, i0, j, n, w, protection);
        const float* old = m_old + 2 * ((j - m_block.y0) * m_block.width + (i0 - m_block.x0));
        // Truncation toward zero shrinks every non-zero value by at least one unit.
        auto pull = [](float d, float keep) {
            const float v = std::trunc(d * keep);
            return std::abs(v) < kSnap ? 0.0f : v;
        };
        for (int k = 0; k < n; ++k) {
            if (!(w[k] > 0.0f))
                continue;
            const float keep = 1.0f - m_rate * w[k];
            const float ax = old[2 * k], ay = old[2 * k + 1];
            const float share = t ? t[k] : 1.0f;
            const float x = ax + share * (pull(ax, keep) - ax);
            const float y = ay + share * (pull(ay, keep) - ay);
            row[k] = {Pack(x, protection[k]), Pack(y, protection[k] >> 6)};
        }
    }

    const Mesh& m_mesh;
    const Brush& m_brush;
    Centre m_centre;
    float m_rate;
    const float* m_old;
    const Block& m_block;
};

// The full step on every vertex of the disc, checking the cells behind each finished row;
// folded cells are then repaired.
template <typename Kernel>
void UpdateDisc(const Mesh& mesh, const Brush& brush, const Kernel& kernel)
{
    const Span rows = brush.rows(mesh.rows - 1);
    if (rows.empty())
        return;
    std::atomic<bool> folded{false};
    const std::vector<int> starts = ForBands(rows.lo, rows.hi, DiscArea(brush), [&](int j0, int j1) {
        bool bad = false;
        for (int j = j0; j <= j1; ++j) {
            const Span cols = brush.columns(j, mesh.columns - 1);
            if (!cols.empty())
                kernel(j, cols.lo, cols.hi - cols.lo + 1, nullptr);
            if (j > j0 && !bad)
                bad = RowFolds(mesh, j - 1, CellSpan(brush, mesh, j - 1));
        }
        if (bad)
            folded = true;
    });
    // The cell rows at the seams between bands and along the disc's top and bottom.
    auto check = [&](int j) {
        if (!folded && j >= 0 && j <= mesh.rows - 2)
            folded = RowFolds(mesh, j, CellSpan(brush, mesh, j));
    };
    for (const int start : starts)
        check(start - 1);
    check(rows.hi);
    if (folded)
        RepairFolds(mesh, brush, 2.0f * kernel.reach() + 2.0f,
                    [&](int j, int i0, int n, const float* t) { kernel(j, i0, n, t); });
}

} // namespace

void CopyBlock(const Mesh& mesh, const Block& block, _VERTEX* scratch)
{
    float* out = reinterpret_cast<float*>(scratch);
    ForBands(0, block.height - 1, block.area(), [&](int r0, int r1) {
        for (int r = r0; r <= r1; ++r) {
            const _VERTEX* in = mesh.row(block.y0 + r) + block.x0;
            float* o = out + 2 * static_cast<std::ptrdiff_t>(r) * block.width;
            for (int i = 0; i < block.width; ++i) {
                o[2 * i] = static_cast<float>(in[i].x >> 6);
                o[2 * i + 1] = static_cast<float>(in[i].y >> 6);
            }
        }
    });
}

void Deform(const Mesh& mesh, const Brush& brush, const Move& move, const _VERTEX* scratch,
            const Block& block)
{
    switch (move.motion) {
    case Motion::Grow:
        UpdateDisc(mesh, brush, DeformKernel<Motion::Grow>(mesh, brush, move, scratch, block));
        break;
    case Motion::Shrink:
        UpdateDisc(mesh, brush, DeformKernel<Motion::Shrink>(mesh, brush, move, scratch, block));
        break;
    case Motion::Drag:
        UpdateDisc(mesh, brush, DeformKernel<Motion::Drag>(mesh, brush, move, scratch, block));
        break;
    }
}

void Reconstruct(const Mesh& mesh, const Brush& brush, float rate, const _VERTEX* scratch,
                 const Block& block)
{
    UpdateDisc(mesh, brush, PullKernel(mesh, brush, rate, scratch, block));
}

void Protect(const Mesh& mesh, const Brush& brush, float gain, bool raise)
{
    const Span rows = brush.rows(mesh.rows - 1);
    for (int j = rows.lo; j <= rows.hi; ++j) {
        const Span cols = brush.columns(j, mesh.columns - 1);
        _VERTEX* row = mesh.row(j);
        for (int i = cols.lo; i <= cols.hi; ++i) {
            const float w = std::min(gain * brush.weight(i, j), 1.0f);
            if (!(w > 0.0f))
                continue;
            const int p = Protection(row[i]);
            // Rounding up lets repeated strokes reach full protection exactly; removal takes
            // at least what the same dab would add, so it undoes any number of dabs.
            const int next = raise ? p + static_cast<int>(std::ceil(w * static_cast<float>(kProtectionMax - p)))
                                   : p - static_cast<int>(std::ceil(w * static_cast<float>(kProtectionMax)));
            row[i] = WithProtection(row[i], std::clamp(next, 0, kProtectionMax));
        }
    }
}

} // namespace warp

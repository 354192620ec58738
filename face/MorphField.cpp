/*
 * Fits a thin-plate spline to the points' displacements and samples it on a grid of nodes. The
 * constructor drops repeated points, scales the rest, solves one linear system for both axes, then
 * sums the kernel at each node inside the ring, fading the result towards the ring. If the input
 * is unusable or the system singular, the field keeps zero columns and counts as null. After that,
 * lookup, the fold measure and scaling work on the stored nodes alone, without the spline.
 */
#include "face/MorphField.h"

#include "warp/Bands.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cmath>

namespace klvr::face {

namespace {

// The spline's kernel, taken from the squared distance so that no root is needed. At zero the
// limit is 0, where the formula itself would give not-a-number. kernelSums must use the same
// function, since the weights are solved for this one.
double kernel(double r2)
{
    return r2 > 0 ? r2 * std::log(r2) : 0.0;
}

// Solves a x = b for two right-hand sides by Gaussian elimination with partial pivoting; a is
// n x n, row-major. False when singular.
bool solve(std::vector<double>& a, std::vector<double>& b1, std::vector<double>& b2, int n)
{
    // Row swaps are essential here: the spline's matrix has almost nothing on its diagonal, 1e-9
    // for the points and 0 for the last three rows.
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::abs(a[std::size_t(r * n + col)]) > std::abs(a[std::size_t(pivot * n + col)]))
                pivot = r;
        // Reached, for example, with fewer than three distinct points or with all of them on one
        // line, where the affine part is not determined.
        if (std::abs(a[std::size_t(pivot * n + col)]) < 1e-12)
            return false;
        if (pivot != col) {
            for (int c = 0; c < n; ++c)
                std::swap(a[std::size_t(col * n + c)], a[std::size_t(pivot * n + c)]);
            std::swap(b1[std::size_t(col)], b1[std::size_t(pivot)]);
            std::swap(b2[std::size_t(col)], b2[std::size_t(pivot)]);
        }
        const double d = a[std::size_t(col * n + col)];
        for (int r = col + 1; r < n; ++r) {
            const double f = a[std::size_t(r * n + col)] / d;
            if (f == 0)
                continue;
            // Entries left of the column are not cleared, as the back substitution reads only the
            // diagonal and what lies right of it.
            for (int c = col; c < n; ++c)
                a[std::size_t(r * n + c)] -= f * a[std::size_t(col * n + c)];
            b1[std::size_t(r)] -= f * b1[std::size_t(col)];
            b2[std::size_t(r)] -= f * b2[std::size_t(col)];
        }
    }
    // Back substitution from the last row up; each solution replaces its right-hand side, so b1
    // and b2 leave holding the answers.
    for (int r = n - 1; r >= 0; --r) {
        double s1 = b1[std::size_t(r)], s2 = b2[std::size_t(r)];
        for (int c = r + 1; c < n; ++c) {
            s1 -= a[std::size_t(r * n + c)] * b1[std::size_t(c)];
            s2 -= a[std::size_t(r * n + c)] * b2[std::size_t(c)];
        }
        b1[std::size_t(r)] = s1 / a[std::size_t(r * n + r)];
        b2[std::size_t(r)] = s2 / a[std::size_t(r * n + r)];
    }
    return true;
}

// The constructor pads its arrays to a multiple of this, so kernelSums needs no loop for a
// remainder.
constexpr int kLanes = 4;

#if defined(__SSE2__)
using Lanes = __m128;
// The unaligned load, as the float vectors promise no 16-byte alignment.
inline Lanes load(const float* p) { return _mm_loadu_ps(p); }
inline Lanes splat(float v) { return _mm_set1_ps(v); }
inline Lanes mul(Lanes a, Lanes b) { return _mm_mul_ps(a, b); }
inline Lanes add(Lanes a, Lanes b) { return _mm_add_ps(a, b); }
inline Lanes sub(Lanes a, Lanes b) { return _mm_sub_ps(a, b); }
inline Lanes div(Lanes a, Lanes b) { return _mm_div_ps(a, b); }
inline Lanes atLeast(Lanes a, Lanes b) { return _mm_max_ps(a, b); }
inline float total(Lanes a)
{
    alignas(16) float v[4];
    _mm_store_ps(v, a);
    return (v[0] + v[1]) + (v[2] + v[3]);
}
// ln x for x > 0, to about a millionth: the exponent, and the mantissa m in [1, 2) by the series
// of ln((1 + t) / (1 - t)) with t = (m - 1) / (m + 1) < 1/3.
inline Lanes logOf(Lanes x)
{
    const __m128i bits = _mm_castps_si128(x);
    // The exponent is stored with 127 added. As x is positive, no sign bit gets into the shifted
    // value.
    const Lanes exponent = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(127)));
    // Puts the exponent of 1 over the mantissa bits: x = 6 gives exponent 2 and m = 1.5, so t =
    // 0.2 and ln x = 2 * 0.6931 + 0.4055 = 1.7918.
    const Lanes m = _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007fffff)), _mm_set1_epi32(0x3f800000)));
    const Lanes one = splat(1.0f);
    const Lanes t = div(sub(m, one), add(m, one)), t2 = mul(t, t);
    Lanes series = splat(2.0f / 9);
    // Horner's scheme in t squared, from the ninth power down. The first term left out, 2/11 of t
    // to the eleventh, stays near a millionth for t below 1/3.
    for (const float c : {2.0f / 7, 2.0f / 5, 2.0f / 3, 2.0f})
        series = add(splat(c), mul(t2, series));
    return add(mul(exponent, splat(0.69314718f)), mul(t, series));
}
#else
// Stands in where SSE2 is absent, with the same function names so that kernelSums reads the same
// for both; the logarithm is the library's here.
struct Lanes {
    float v[kLanes];
};
inline Lanes load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline Lanes splat(float f) { return {{f, f, f, f}}; }
template <typename F>
inline Lanes each(Lanes a, Lanes b, F f)
{
    return {{f(a.v[0], b.v[0]), f(a.v[1], b.v[1]), f(a.v[2], b.v[2]), f(a.v[3], b.v[3])}};
}
inline Lanes mul(Lanes a, Lanes b) { return each(a, b, [](float x, float y) { return x * y; }); }
inline Lanes add(Lanes a, Lanes b) { return each(a, b, [](float x, float y) { return x + y; }); }
inline Lanes sub(Lanes a, Lanes b) { return each(a, b, [](float x, float y) { return x - y; }); }
inline Lanes atLeast(Lanes a, Lanes b) { return each(a, b, [](float x, float y) { return std::max(x, y); }); }
inline float total(Lanes a) { return (a.v[0] + a.v[1]) + (a.v[2] + a.v[3]); }
inline Lanes logOf(Lanes x) { return each(x, x, [](float a, float) { return std::log(a); }); }
#endif

// The sums over the points of weight * r^2 ln r^2 at (x, y), in single precision (the nodes lie
// within a few units of the points, where that keeps the field to well under a thousandth of
// a pixel); `count` a multiple of kLanes.
void kernelSums(float x, float y, const float* px, const float* py, const float* wx, const float* wy, int count,
                float& sumX, float& sumY)
{
    const Lanes lx = splat(x), ly = splat(y), tiny = splat(1e-30f); // r^2 ln r^2 -> 0 at a point
    Lanes accX = splat(0), accY = splat(0);
    for (int k = 0; k < count; k += kLanes) {
        const Lanes dx = sub(lx, load(px + k)), dy = sub(ly, load(py + k));
        // The floor keeps the logarithm's argument above zero when a node falls on a point. It is
        // still a normal float, as the exponent trick in logOf needs.
        const Lanes r2 = atLeast(add(mul(dx, dx), mul(dy, dy)), tiny);
        const Lanes u = mul(r2, logOf(r2));
        accX = add(accX, mul(load(wx + k), u));
        accY = add(accY, mul(load(wy + k), u));
    }
    // Added to what the caller passes in, so the sums must start at zero.
    sumX += total(accX);
    sumY += total(accY);
}

// The distance to the nearest edge of the closed ring, the last corner joined to the first. It has
// no sign, so the caller must test for inside itself.
double distanceToEdge(const QPolygonF& ring, QPointF p)
{
    double best = 1e300;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const QPointF a = ring[i], b = ring[(i + 1) % ring.size()];
        const QPointF ab = b - a;
        const double l2 = QPointF::dotProduct(ab, ab);
        // The nearest place on the edge, held between its ends. An edge of no length, as when the
        // ring repeats its first point at the end, counts as its starting corner.
        const double t = l2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / l2, 0.0, 1.0) : 0.0;
        const QPointF d = p - (a + t * ab);
        best = std::min(best, d.x() * d.x() + d.y() * d.y());
    }
    return std::sqrt(best);
}

} // namespace

MorphField::MorphField(const std::vector<QPointF>& to, const std::vector<QPointF>& from, const QPolygonF& ring,
                       const QRect& area, int step, double fade)
    : m_area(area), m_step(std::max(step, 1))
{
    // Leaving here, or after a failed solve, keeps m_columns at 0: isNull is then true and at()
    // gives zero everywhere.
    if (area.isEmpty() || to.size() != from.size() || to.empty())
        return;
    // Points that land on the same place (an open mouth's inner lips) count once.
    std::vector<QPointF> at, d;
    const double tiny = 1e-3 * m_step;
    for (std::size_t i = 0; i < to.size(); ++i) {
        const QPointF q = to[i];
        // Two points in one place could ask for two different displacements there, which no field
        // can meet; the first one's is kept. With a step of 8 they must lie within 0.008 pixels on
        // both axes.
        const bool seen = std::any_of(at.begin(), at.end(), [&](QPointF o) {
            return std::abs(o.x() - q.x()) < tiny && std::abs(o.y() - q.y()) < tiny;
        });
        if (!seen) {
            at.push_back(q);
            d.push_back(from[i] - q);
        }
    }
    // Coordinates about the points' middle, in units of the grid's size: a well-scaled system.
    QPointF c;
    for (const QPointF& q : at)
        c += q;
    c /= double(at.size());
    // For an area of 400 x 300 the unit is 200, so a point 100 pixels from the middle gets 0.5.
    const double unit = std::max(area.width(), area.height()) / 2.0;
    const int n = int(at.size());
    const int m = n + 3;
    // The corner block of 3 x 3 and the last three right-hand sides stay zero on purpose: they
    // belong to the side conditions set up below.
    std::vector<double> a(std::size_t(m) * std::size_t(m), 0.0), bx(std::size_t(m), 0.0), by(std::size_t(m), 0.0);
    std::vector<double> px(static_cast<std::size_t>(n)), py(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        px[std::size_t(i)] = (at[std::size_t(i)].x() - c.x()) / unit;
        py[std::size_t(i)] = (at[std::size_t(i)].y() - c.y()) / unit;
    }
    const double regular = 1e-9; // keeps nearly coinciding points from making the system singular
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double ddx = px[std::size_t(i)] - px[std::size_t(j)], ddy = py[std::size_t(i)] - py[std::size_t(j)];
            a[std::size_t(i * m + j)] = kernel(ddx * ddx + ddy * ddy) + (i == j ? regular : 0.0);
        }
        const double affine[3] = {1.0, px[std::size_t(i)], py[std::size_t(i)]};
        for (int k = 0; k < 3; ++k) {
            // The columns add a constant and a slope in x and y to each point's equation. The
            // mirrored rows demand that the weights, and the weights times x and times y, sum to
            // zero.
            a[std::size_t(i * m + n + k)] = affine[k];
            a[std::size_t((n + k) * m + i)] = affine[k];
        }
        // Displacements stay in pixels though the positions are scaled, so the solved field needs
        // no scaling back.
        bx[std::size_t(i)] = d[std::size_t(i)].x();
        by[std::size_t(i)] = d[std::size_t(i)].y();
    }
    // Afterwards bx and by hold n kernel weights, then the constant, the x and the y coefficient.
    if (!solve(a, bx, by, m))
        return;

    // The kernel's sums in single precision, in lanes of kLanes: the points padded with
    // weightless ones far away.
    const int padded = (n + kLanes - 1) / kLanes * kLanes;
    // With 90 points the arrays get (90 + 3) / 4 * 4 = 92 entries; the two extra have weight 0 and
    // add nothing.
    std::vector<float> fpx(std::size_t(padded), 1e3f), fpy(std::size_t(padded), 1e3f);
    std::vector<float> fbx(std::size_t(padded), 0.0f), fby(std::size_t(padded), 0.0f);
    for (int k = 0; k < n; ++k) {
        fpx[std::size_t(k)] = float(px[std::size_t(k)]);
        fpy[std::size_t(k)] = float(py[std::size_t(k)]);
        fbx[std::size_t(k)] = float(bx[std::size_t(k)]);
        fby[std::size_t(k)] = float(by[std::size_t(k)]);
    }
    // Rounded up, so that the last node lies on or past the far edge: width 100 with step 8 gives
    // 13 + 1 = 14 nodes, the last at 104. Even one pixel gets two nodes, which at() relies on.
    m_columns = (area.width() + m_step - 1) / m_step + 1;
    m_rows = (area.height() + m_step - 1) / m_step + 1;
    // The nodes skipped below keep this zero.
    m_dx.assign(std::size_t(m_columns) * std::size_t(m_rows), 0.0f);
    m_dy.assign(m_dx.size(), 0.0f);
    const std::int64_t work = std::int64_t(m_columns) * m_rows * n / 4;
    // Each band writes only the nodes of its own rows and merely reads the rest, so bands can run
    // side by side without locks.
    warp::ForBands(0, m_rows - 1, work, [&](int first, int last) {
        for (int j = first; j <= last; ++j) {
            for (int i = 0; i < m_columns; ++i) {
                const QPointF p(area.left() + double(i) * m_step, area.top() + double(j) * m_step);
                if (!ring.containsPoint(p, Qt::OddEvenFill))
                    continue;
                // Nodes within a step and a half of the ring stay zero, so that nothing between
                // them and the ring, nor outside it, moves.
                const double weight = std::clamp((distanceToEdge(ring, p) - 1.5 * m_step) / std::max(fade, 1e-9), 0.0, 1.0);
                // A cell's diagonal is about 1.41 steps, less than the 1.5 held back, so a cell
                // the ring passes through has four zero corners. Skipping here also saves the
                // costly kernel sums.
                if (weight <= 0)
                    continue;
                // Flattens the fade at both ends so that no crease shows. With step 8 and fade 40,
                // a node 22 pixels from the ring has weight (22 - 12) / 40 = 0.25 and gets 0.156
                // of the displacement.
                const double fadeWeight = weight * weight * (3 - 2 * weight);
                const double x = (p.x() - c.x()) / unit, y = (p.y() - c.y()) / unit;
                // The affine part is worked out in double precision; only the kernel's sums use
                // floats.
                double sx = bx[std::size_t(n)] + bx[std::size_t(n + 1)] * x + bx[std::size_t(n + 2)] * y;
                double sy = by[std::size_t(n)] + by[std::size_t(n + 1)] * x + by[std::size_t(n + 2)] * y;
                float ssx = 0, ssy = 0;
                kernelSums(float(x), float(y), fpx.data(), fpy.data(), fbx.data(), fby.data(), padded, ssx, ssy);
                sx += ssx;
                sy += ssy;
                const std::size_t idx = std::size_t(j) * std::size_t(m_columns) + std::size_t(i);
                m_dx[idx] = float(sx * fadeWeight);
                m_dy[idx] = float(sy * fadeWeight);
            }
        }
    });
}

QPointF MorphField::at(double x, double y) const
{
    if (isNull())
        return {};
    const double gx = (x - m_area.left()) / m_step, gy = (y - m_area.top()) / m_step;
    if (gx < 0 || gy < 0 || gx > m_columns - 1 || gy > m_rows - 1)
        return {};
    // On the last node the cell before it is used: with 14 columns, gx = 13 gives i = 12 and fx =
    // 1, so k + 1 stays within the row.
    const int i = std::min(int(gx), m_columns - 2), j = std::min(int(gy), m_rows - 2);
    const double fx = gx - i, fy = gy - j;
    const std::size_t k = std::size_t(j) * std::size_t(m_columns) + std::size_t(i);
    const std::size_t c = std::size_t(m_columns);
    const auto lerp = [&](const std::vector<float>& v) {
        const double top = v[k] + (v[k + 1] - v[k]) * fx;
        const double bottom = v[k + c] + (v[k + c + 1] - v[k + c]) * fx;
        return top + (bottom - top) * fy;
    };
    return {lerp(m_dx), lerp(m_dy)};
}

double MorphField::leastAreaRatio() const
{
    // Starting from 1, the result never exceeds 1, even if every cell grows; a null field gives 1
    // as well.
    double least = 1.0;
    for (int j = 0; j + 1 < m_rows; ++j) {
        for (int i = 0; i + 1 < m_columns; ++i) {
            const QPointF d00 = node(i, j), d10 = node(i + 1, j), d01 = node(i, j + 1), d11 = node(i + 1, j + 1);
            // Both triangles of the cell: the map is near-linear within a cell.
            // Each cell as two triangles; the map is near linear within one.
            const auto ratio = [](QPointF o, QPointF a, QPointF b, QPointF ea, QPointF eb) {
                // The triangle's two edges after the move; a shift common to all corners cancels
                // out. With step 10 and the right corner moved 4 to the left, the edge shrinks to
                // 6 and the ratio is 60 / 100 = 0.6.
                const QPointF ua = ea + (a - o), vb = eb + (b - o);
                return (ua.x() * vb.y() - ua.y() * vb.x()) / (ea.x() * eb.y() - ea.y() * eb.x());
            };
            const double s = m_step;
            least = std::min(least, ratio(d00, d10, d01, QPointF(s, 0), QPointF(0, s)));
            // Seen from the opposite corner both edges are negative, so the unmoved area is again
            // s * s and a negative ratio means folded here too.
            least = std::min(least, ratio(d11, d01, d10, QPointF(-s, 0), QPointF(0, -s)));
        }
    }
    return least;
}

// Areas do not follow the factor in proportion, so leastAreaRatio must be asked again afterwards:
// a cell shrunk by 0.4 along both axes has 0.36, and after scaling by 0.5 it has 0.64, not 0.68.
void MorphField::scale(double factor)
{
    for (float& v : m_dx)
        v = float(v * factor);
    for (float& v : m_dy)
        v = float(v * factor);
}

} // namespace klvr::face

#include "warp/Stroke.h"

#include <algorithm>
#include <cmath>

namespace warp {

namespace {

// A Drag sub-step moves at most this share of the brush radius, so that the map
// p -> p + w(p) shift stays one-to-one: the falloff's slope over r / R peaks at about
// 1.45, so with strength 0.8 its Jacobian stays above 1 - 0.5 x 1.45 x 0.8 = 0.42.
constexpr double kDragStepPerRadius = 0.5;
constexpr double kMinStep = 0.25;
// Protect stamps along a stroke this far apart, relative to the radius.
constexpr double kStampSpacing = 0.25;
constexpr int kMaxSubSteps = 1 << 16;

// Clips the segment a-b to the rectangle lo-hi (Liang-Barsky); false if it misses it.
bool ClipSegment(Point& a, Point& b, Point lo, Point hi)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - lo.x, hi.x - a.x, a.y - lo.y, hi.y - a.y};
    double t0 = 0.0;
    double t1 = 1.0;
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0)
                return false;
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    const Point start{a.x + t0 * dx, a.y + t0 * dy};
    b = {a.x + t1 * dx, a.y + t1 * dy};
    a = start;
    return true;
}

// The part of a segment along which a brush of this radius can reach the mesh; brush
// positions beyond it change nothing, however far out the pointer went.
bool ClipToReach(Point& a, Point& b, const Mesh& mesh, double radius)
{
    const double m = radius + 1.0;
    return ClipSegment(a, b, {-m, -m}, {mesh.columns - 1 + m, mesh.rows - 1 + m});
}

int SubSteps(Point a, Point b, double maxStep)
{
    const double steps = std::ceil(std::hypot(b.x - a.x, b.y - a.y) / maxStep);
    return static_cast<int>(std::clamp(steps, 1.0, static_cast<double>(kMaxSubSteps)));
}

Point Along(Point a, Point b, int k, int n)
{
    const double t = static_cast<double>(k) / n;
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// The vertices a brush moving from a to b may read: both discs plus one vertex for the
// bilinear neighbours, clipped to the mesh.
Block Around(Point a, Point b, double radius, const Mesh& mesh)
{
    const double x0 = std::max(std::floor(std::min(a.x, b.x) - radius) - 1.0, 0.0);
    const double y0 = std::max(std::floor(std::min(a.y, b.y) - radius) - 1.0, 0.0);
    const double x1 = std::min(std::ceil(std::max(a.x, b.x) + radius) + 1.0, mesh.columns - 1.0);
    const double y1 = std::min(std::ceil(std::max(a.y, b.y) + radius) + 1.0, mesh.rows - 1.0);
    if (!(x0 <= x1 && y0 <= y1))
        return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0) + 1,
            static_cast<int>(y1 - y0) + 1};
}

} // namespace

Stroke::Stroke(const Mesh& mesh, _VERTEX* scratch, const float* falloff, double diameter, float strength)
    : m_mesh(mesh)
    , m_scratch(scratch)
    , m_falloff(falloff)
    , m_diameter(diameter)
    , m_strength(strength)
    , m_capacity((2 * static_cast<std::ptrdiff_t>(mesh.columns) + 1) *
                 (2 * static_cast<std::ptrdiff_t>(mesh.columns) + 1))
    , m_dirty(mesh)
{
}

Brush Stroke::brushAt(Point c) const
{
    return Brush(c.x, c.y, m_diameter, m_falloff, m_mesh.columns, m_strength);
}

bool Stroke::prepare(Point a, Point b, const Brush& brush, Block& block) const
{
    if (brush.rows(m_mesh.rows - 1).empty())
        return false;
    block = Around(a, b, radius(), m_mesh);
    // Blocks stay near the brush size, far inside the scratch array; the test only
    // guards against brushes larger than the contract allows.
    if (block.width <= 0 || block.area() > m_capacity)
        return false;
    CopyBlock(m_mesh, block, m_scratch);
    return true;
}

void Stroke::deform(Point a, Point b, const Move& move)
{
    const Brush brush = brushAt(b);
    Block block;
    if (!prepare(a, b, brush, block))
        return;
    Deform(m_mesh, brush, move, m_scratch, block);
    m_dirty.addBrush(brush);
}

void Stroke::scale(Point at, Motion motion, float rate)
{
    deform(at, at, {motion, rate, 0.0f, 0.0f});
}

void Stroke::drag(Point from, Point to)
{
    if ((from.x == to.x && from.y == to.y) || !ClipToReach(from, to, m_mesh, radius()))
        return;
    const int n = SubSteps(from, to, std::max(kDragStepPerRadius * radius(), kMinStep));
    Point a = from;
    for (int k = 1; k <= n; ++k) {
        const Point b = Along(from, to, k, n);
        deform(a, b, {Motion::Drag, 0.0f, static_cast<float>(a.x - b.x), static_cast<float>(a.y - b.y)});
        a = b;
    }
}

void Stroke::reconstruct(Point at, float rate)
{
    const Brush brush = brushAt(at);
    Block block;
    if (!prepare(at, at, brush, block))
        return;
    Reconstruct(m_mesh, brush, rate, m_scratch, block);
    m_dirty.addBrush(brush);
}

void Stroke::protect(Point from, Point to, float gain, bool raise)
{
    if (from.x == to.x && from.y == to.y) {
        Protect(m_mesh, brushAt(to), gain, raise);
        return;
    }
    if (!ClipToReach(from, to, m_mesh, radius()))
        return;
    // The stamp at `from` was made by the previous step of the stroke.
    const int n = SubSteps(from, to, std::max(kStampSpacing * radius(), kMinStep));
    for (int k = 1; k <= n; ++k)
        Protect(m_mesh, brushAt(Along(from, to, k, n)), gain, raise);
}

} // namespace warp

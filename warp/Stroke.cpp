#include "warp/Stroke.h"

#include "warp/Dispatch.h"
#include "warp/Protect.h"
#include "warp/Render.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <cmath>
#include <optional>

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
// A map whose area scale at the centre is this small (or folded) takes no lens step there.
constexpr double kSmallestScale = 1e-6;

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

// The map p -> p + d(p) near the vertex closest to c: its derivative (central
// differences, one-sided at the mesh's edges).
struct Frame {
    double a00 = 1, a01 = 0, a10 = 0, a11 = 1;
    double det() const { return a00 * a11 - a01 * a10; }
};

Frame FrameAt(const Mesh& mesh, Point c)
{
    const int i = static_cast<int>(std::clamp(std::lround(c.x), 0L, static_cast<long>(mesh.columns - 1)));
    const int j = static_cast<int>(std::clamp(std::lround(c.y), 0L, static_cast<long>(mesh.rows - 1)));
    const int left = std::max(i - 1, 0), right = std::min(i + 1, mesh.columns - 1);
    const int up = std::max(j - 1, 0), down = std::min(j + 1, mesh.rows - 1);
    auto x = [&](int ci, int cj) { return DisplacementX(mesh.row(cj)[ci]) / static_cast<double>(kUnitsPerPixel); };
    auto y = [&](int ci, int cj) { return DisplacementY(mesh.row(cj)[ci]) / static_cast<double>(kUnitsPerPixel); };
    Frame f;
    if (right > left) {
        f.a00 += (x(right, j) - x(left, j)) / (right - left);
        f.a10 = (y(right, j) - y(left, j)) / (right - left);
    }
    if (down > up) {
        f.a01 = (x(i, down) - x(i, up)) / (down - up);
        f.a11 += (y(i, down) - y(i, up)) / (down - up);
    }
    return f;
}

} // namespace

Stroke::Stroke(const Mesh& mesh, _VERTEX* scratch, const float* falloff, double diameter, float strength,
               const Pictures& pictures, int tableSize)
    : m_mesh(mesh)
    , m_scratch(scratch)
    , m_falloff(falloff)
    , m_diameter(diameter)
    , m_strength(strength)
    , m_capacity((2 * static_cast<std::ptrdiff_t>(mesh.columns) + 1) *
                 (2 * static_cast<std::ptrdiff_t>(mesh.columns) + 1))
    , m_pictures(pictures)
    , m_tableSize(tableSize > 0 ? tableSize : mesh.columns)
{
}

_VERTEX* Stroke::scratchFor(const Block& block)
{
    // The old field takes one vertex record's room per vertex of the block. A brush square
    // fits the scratch area of any picture; a block over most of a tall, narrow picture
    // may not, and takes memory of its own.
    if (block.area() <= m_capacity)
        return m_scratch;
    m_extra = std::make_unique<_VERTEX[]>(static_cast<std::size_t>(block.area()));
    return m_extra.get();
}

Brush Stroke::brushAt(Point c) const
{
    return Brush(c.x, c.y, m_diameter, m_falloff, m_tableSize, m_strength);
}

bool Stroke::blockFor(Point a, Point b, const Brush& brush, int margin, Block& block) const
{
    if (brush.rows(m_mesh.rows - 1).empty())
        return false;
    block = BlockAround(a.x, a.y, b.x, b.y, radius(), margin, m_mesh);
    return block.width > 0;
}

namespace {

Point Minus(Point p, Point origin)
{
    return {p.x - origin.x, p.y - origin.y};
}

// The lens step that continues the magnification the map shows at `at`, if any.
std::optional<LensStep> LensFor(const Mesh& mesh, Point at, LensKind kind, float strength)
{
    const double det = FrameAt(mesh, at).det();
    if (!(det > kSmallestScale))
        return std::nullopt;
    LensStep step = MakeLensStep(kind, 1.0 / std::sqrt(det), strength);
    if (step.empty())
        return std::nullopt;
    return step;
}

} // namespace

int Stroke::lensMargin(Point at, LensKind kind) const
{
    const std::optional<LensStep> step = LensFor(m_mesh, at, kind, m_strength);
    if (!step)
        return -1;
    const double reach = step->largestShare * radius();
    return reach < m_mesh.columns + m_mesh.rows ? static_cast<int>(std::ceil(reach)) + 1 : -1;
}

void Stroke::lens(Point at, LensKind kind)
{
    if (!m_mirror) {
        lensAt(at, kind, m_pictures);
        return;
    }
    // The mirrored copy is made wide enough for the lens of either side.
    const int margin = std::max(lensMargin(at, kind), lensMargin(m_mirror->point(at), kind));
    if (margin < 0)
        return;
    onBoth(at, at, margin + 2,
           [at, kind](Stroke& on, const Place& place, const Pictures& pictures) { on.lensAt(place(at), kind, pictures); },
           m_pictures, nullptr);
}

void Stroke::lensAt(Point at, LensKind kind, const Pictures& pictures)
{
    // The lens continues from the magnification the map shows at the centre now.
    const std::optional<LensStep> step = LensFor(m_mesh, at, kind, m_strength);
    if (!step)
        return;
    // The step reads the old field as far away as it moves a vertex.
    const double reach = step->largestShare * radius();
    const Brush brush = brushAt(at);
    Block block;
    if (!(reach < m_mesh.columns + m_mesh.rows) ||
        !blockFor(at, at, brush, static_cast<int>(std::ceil(reach)) + 1, block))
        return;
    StepParams params;
    SetBrush(params, m_mesh, brush, Profile::Falloff);
    params.weights = step->table.data();
    params.tableSize = step->tableSize;
    params.indexScale = static_cast<float>(step->tableSize / (radius() * radius()));
    params.lensSign = step->sign;
    SweepStep(m_mesh, brush, block, params, ActiveKernels().lens, Reads::Radial, scratchFor(block), pictures);
}

void Stroke::drag(Point from, Point to)
{
    if (from.x == to.x && from.y == to.y)
        return;
    // A mirrored stroke reaches the mesh wherever either side does.
    Mesh reachable = m_mesh;
    Point shift{0, 0};
    if (m_mirror) {
        const int lo = std::min(0, m_mirror->twice - (m_mesh.columns - 1));
        const int hi = std::max(m_mesh.columns - 1, m_mirror->twice);
        reachable.columns = hi - lo + 1;
        shift = {static_cast<double>(lo), 0};
    }
    from = Minus(from, shift);
    to = Minus(to, shift);
    const bool reaches = ClipToReach(from, to, reachable, radius());
    from = Minus(from, {-shift.x, 0});
    to = Minus(to, {-shift.x, 0});
    if (!reaches)
        return;
    const int n = SubSteps(from, to, std::max(kDragStepPerRadius * radius(), kMinStep));
    // A single sub-step draws as it goes; several draw their union once at the end.
    const Pictures none;
    std::optional<DirtyRows> dirty;
    if (n > 1 && m_pictures.shown)
        dirty.emplace(m_mesh);
    Point a = from;
    for (int k = 1; k <= n; ++k) {
        const Point b = Along(from, to, k, n);
        const Pictures& pictures = n == 1 ? m_pictures : none;
        if (m_mirror)
            onBoth(a, b, 1,
                   [a, b](Stroke& on, const Place& place, const Pictures& p) { on.dragStep(place(a), place(b), p); },
                   pictures, dirty ? &*dirty : nullptr);
        else {
            dragStep(a, b, pictures);
            if (dirty)
                dirty->addBrush(brushAt(b));
        }
        a = b;
    }
    if (dirty)
        RenderDirty(*m_pictures.shown, *m_pictures.source, m_mesh, *dirty);
}

void Stroke::dragStep(Point a, Point b, const Pictures& pictures)
{
    const Brush brush = brushAt(b);
    Block block;
    if (!blockFor(a, b, brush, 1, block))
        return;
    StepParams params;
    SetBrush(params, m_mesh, brush, Profile::Falloff);
    params.shiftX = static_cast<float>(a.x - b.x);
    params.shiftY = static_cast<float>(a.y - b.y);
    SweepStep(m_mesh, brush, block, params, ActiveKernels().drag, Reads::Along, scratchFor(block), pictures);
}

void Stroke::reconstruct(Point at, float share, float pullPerRadius)
{
    if (!m_mirror) {
        reconstructAt(at, share, pullPerRadius, m_pictures);
        return;
    }
    onBoth(at, at, 1,
           [=](Stroke& on, const Place& place, const Pictures& pictures) {
               on.reconstructAt(place(at), share, pullPerRadius, pictures);
           },
           m_pictures, nullptr);
}

void Stroke::reconstructAt(Point at, float share, float pullPerRadius, const Pictures& pictures)
{
    const Brush brush = brushAt(at);
    Block block;
    if (!blockFor(at, at, brush, 1, block))
        return;
    StepParams params;
    SetBrush(params, m_mesh, brush, Profile::Broad);
    params.shareRemoved = share;
    params.mayScaleWhole = false;
    params.restores = true;
    params.pull = static_cast<float>(pullPerRadius * radius() * kUnitsPerPixel);
    SweepStep(m_mesh, brush, block, params, ActiveKernels().reconstruct, Reads::Vertex, scratchFor(block), pictures);
}

void Stroke::protect(Point from, Point to, float gain, bool raise)
{
    auto stamp = [&](Point at) {
        if (m_mirror)
            ProtectMirrored(m_mesh, brushAt(at), m_mirror->twice, gain, raise);
        else
            Protect(m_mesh, brushAt(at), gain, raise);
    };
    if (from.x == to.x && from.y == to.y) {
        stamp(to);
        return;
    }
    if (!m_mirror && !ClipToReach(from, to, m_mesh, radius()))
        return;
    // The stamp at `from` was made by the previous step of the stroke.
    const int n = SubSteps(from, to, std::max(kStampSpacing * radius(), kMinStep));
    for (int k = 1; k <= n; ++k)
        stamp(Along(from, to, k, n));
}

} // namespace warp

// A step at the pointer and at its mirror image across a vertical line, as one step.
//
// Where the mesh around the pointer mirrors the mesh around its image (as it does in a job
// edited only with mirrored strokes), the mirror side is the mirror image of the pointer's
// result, computed once: a symmetric mesh stays exactly symmetric, whatever the rounding of
// the kernels. Elsewhere, far from the line, the mirror side is the same step taken at the
// mirror image of the points.
//
// Near the line, where the regions of the two sides overlap, the mirror side is computed as
// the very same step (same points, same arithmetic) on a mirrored copy of the mesh around it;
// both changes are taken from the same old field and blended, change(p) = (wA dA + wB dB) /
// (wA + wB), with wA, wB the weights of the two discs at p: symmetric, continuous, the plain
// change where only one disc reaches, and on the line itself the mean of a change and its
// mirror image.
#include "warp/Stroke.h"

#include "warp/VertexCodec.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace warp {

namespace {

// The record with its horizontal displacement negated: the mirror image of the move.
inline _VERTEX Mirrored(const _VERTEX& v)
{
    return {PackWord(-DisplacementX(v), v.x & 63), v.y};
}

// Work arrays kept per thread between steps, so that a stroke's ticks allocate nothing.
struct MirrorArrays {
    std::vector<_VERTEX> copy;  // the mirrored block
    std::vector<_VERTEX> saved; // the old field of the region both sides change
    std::vector<_VERTEX> row;   // one blended row
};

MirrorArrays& Arrays()
{
    thread_local MirrorArrays arrays;
    return arrays;
}

bool Overlap(int a0, int a1, int b0, int b1)
{
    return a0 <= b1 && b0 <= a1;
}

// The block of the mirror side as the pointer's frame sees it: around a and b like
// BlockAround, but clipped to the mirror image of the mesh.
Block MirrorFrameBlock(Point a, Point b, double radius, int margin, const Mesh& mesh, const MirrorLine& line)
{
    const int shift = line.twice - (mesh.columns - 1); // the mirror image's first column
    Block block = BlockAround(a.x - shift, a.y, b.x - shift, b.y, radius, margin, mesh);
    block.x0 += shift;
    return block;
}

// Whether the mesh over `block` equals the mirror image of the mesh across the line.
bool Symmetric(const Mesh& mesh, const Block& block, const MirrorLine& line)
{
    const int lo = line.column(block.x0 + block.width - 1), hi = line.column(block.x0);
    if (lo < 0 || hi > mesh.columns - 1)
        return false;
    for (int r = 0; r < block.height; ++r) {
        const _VERTEX* row = mesh.row(block.y0 + r);
        for (int k = 0; k < block.width; ++k) {
            const _VERTEX& v = row[block.x0 + k];
            const _VERTEX m = Mirrored(row[line.column(block.x0 + k)]);
            if (v.x != m.x || v.y != m.y)
                return false;
        }
    }
    return true;
}

// out[j] = Mirrored(in[-j]) for j in 0 .. count - 1: a run of records mirrored, reversed.
// Written without branches so that the compiler can vectorise it.
void MirrorRun(const _VERTEX* in, _VERTEX* out, int count)
{
    for (int j = 0; j < count; ++j) {
        const _VERTEX v = in[-j];
        const std::int32_t d = std::clamp(-(v.x >> 6), -kDisplacementMax, kDisplacementMax);
        out[j].x = static_cast<std::int32_t>((static_cast<std::uint32_t>(d) << 6) | static_cast<std::uint32_t>(v.x & 63));
        out[j].y = v.y;
    }
}

// The block's columns k whose mirror image twice - (x0 + k) lies on the mesh.
struct Run {
    int lo, hi;
};
Run OnMesh(const Mesh& mesh, const Block& block, const MirrorLine& line)
{
    const int origin = line.column(block.x0); // the image of column k is origin - k
    return {std::max(0, origin - (mesh.columns - 1)), std::min(block.width - 1, origin)};
}

// Fills `copy` with the mirror image of the mesh over `block` (pointer's frame); columns
// whose image lies off the mesh are left undisplaced.
void MakeCopy(const Mesh& mesh, const Block& block, const MirrorLine& line, std::vector<_VERTEX>& copy)
{
    copy.resize(static_cast<std::size_t>(block.area()));
    const Run run = OnMesh(mesh, block, line);
    const int origin = line.column(block.x0);
    for (int r = 0; r < block.height; ++r) {
        const _VERTEX* row = mesh.row(block.y0 + r);
        _VERTEX* out = copy.data() + static_cast<std::ptrdiff_t>(r) * block.width;
        if (run.lo > run.hi) {
            std::fill_n(out, block.width, _VERTEX{0, 0});
            continue;
        }
        std::fill_n(out, run.lo, _VERTEX{0, 0});
        MirrorRun(row + (origin - run.lo), out + run.lo, run.hi - run.lo + 1);
        std::fill_n(out + run.hi + 1, block.width - 1 - run.hi, _VERTEX{0, 0});
    }
}

// A blend weight that is positive exactly inside the open disc (where a step may change
// anything) and falls to zero at its rim.
inline double DiscWeight(double cx, double cy, double r2, int i, int j)
{
    const double dx = i - cx, dy = j - cy;
    return std::max(1.0 - (dx * dx + dy * dy) / r2, 0.0);
}

} // namespace

// What a mirrored step knows of its two sides.
struct Stroke::MirrorSides {
    MirrorLine line;
    Block own;          // the pointer's block
    Block other;        // the mirror side's block, as the pointer's frame sees it
    bool ownEmpty = false;
    bool otherEmpty = false;
    int otherLo = 0;    // the mesh columns of the mirror side
    int otherHi = 0;
    bool symmetric = false; // the mesh over `own` is the mirror image of the mesh over its image
};

void Stroke::onBoth(Point a, Point b, int margin, const Elementary& step, const Pictures& pictures, DirtyRows* dirty)
{
    MirrorSides sides;
    sides.line = *m_mirror;
    sides.own = BlockAround(a.x, a.y, b.x, b.y, radius(), margin, m_mesh);
    sides.other = MirrorFrameBlock(a, b, radius(), margin, m_mesh, sides.line);
    sides.ownEmpty = sides.own.width < 1 || sides.own.height < 1;
    sides.otherEmpty = sides.other.width < 2 || sides.other.height < 2;
    if (sides.ownEmpty && sides.otherEmpty)
        return;
    sides.otherLo = sides.line.column(sides.other.x0 + sides.other.width - 1);
    sides.otherHi = sides.line.column(sides.other.x0);
    sides.symmetric = !sides.ownEmpty && !sides.otherEmpty && sides.own.x0 == sides.other.x0 &&
                      sides.own.width == sides.other.width && Symmetric(m_mesh, sides.own, sides.line);
    const bool apart = sides.ownEmpty || sides.otherEmpty ||
                       !Overlap(sides.own.x0, sides.own.x0 + sides.own.width - 1, sides.otherLo, sides.otherHi);
    if (!apart)
        stepOverlapping(sides, b, step, pictures, dirty);
    else if (sides.symmetric)
        stepAndMirror(sides, b, step, pictures, dirty);
    else
        stepApart(sides, b, step, pictures, dirty);
}

void Stroke::drawSides(Point b, bool ownSide, bool otherSide, const Pictures& pictures, DirtyRows* dirty)
{
    const Brush brush = brushAt(b);
    const Brush image = brushAt(m_mirror->point(b));
    if (pictures.shown) {
        DirtyRows changed(m_mesh);
        if (ownSide)
            changed.addBrush(brush);
        if (otherSide)
            changed.addBrush(image);
        RenderDirty(*pictures.shown, *pictures.source, m_mesh, changed);
    } else if (dirty) {
        dirty->addBrush(brush);
        dirty->addBrush(image);
    }
}

// Sides apart, the mesh here not the mirror image of the mesh there: the two results cannot
// be mirror images anyway, so the mirror side takes the same step at the mirror image of the
// points. Both steps work in place and draw as they go.
void Stroke::stepApart(const MirrorSides& sides, Point b, const Elementary& step, const Pictures& pictures,
                       DirtyRows* dirty)
{
    if (!sides.ownEmpty)
        step(*this, Place{}, pictures);
    if (sides.otherEmpty) {
        drawSides(b, false, true, pictures, dirty);
        return;
    }
    step(*this, Place{{0, 0}, &sides.line}, pictures);
    if (!pictures.shown)
        drawSides(b, false, false, pictures, dirty); // records both discs as changed
}

// Sides apart over a symmetric mesh: the pointer's step (drawing as it goes), and the mirror
// side as the mirror image of its result.
void Stroke::stepAndMirror(const MirrorSides& sides, Point b, const Elementary& step, const Pictures& pictures,
                           DirtyRows* dirty)
{
    step(*this, Place{}, pictures);
    // The image of columns own.x0 .. own.x0 + width - 1, which Symmetric found on the mesh.
    const Block& own = sides.own;
    const int last = own.x0 + own.width - 1;
    for (int j = own.y0; j < own.y0 + own.height; ++j) {
        _VERTEX* row = m_mesh.row(j);
        MirrorRun(row + last, row + sides.line.column(last), own.width);
    }
    drawSides(b, false, true, pictures, dirty);
}

// Sides overlapping: both changes are taken from the same old field and blended by the two
// discs' weights.
void Stroke::stepOverlapping(const MirrorSides& sides, Point b, const Elementary& step, const Pictures& pictures,
                             DirtyRows* dirty)
{
    const MirrorLine& line = sides.line;
    const Block& own = sides.own;
    const Block& other = sides.other;
    MirrorArrays& arrays = Arrays();
    const Pictures none;

    // The region both sides change, and its old field.
    const int x0 = std::max(std::min(own.x0, sides.otherLo), 0);
    const int x1 = std::min(std::max(own.x0 + own.width - 1, sides.otherHi), m_mesh.columns - 1);
    const int y0 = std::min(own.y0, other.y0), y1 = std::max(own.y0 + own.height, other.y0 + other.height) - 1;
    const int width = x1 - x0 + 1;
    arrays.saved.resize(static_cast<std::size_t>(width) * (y1 - y0 + 1));
    for (int j = y0; j <= y1; ++j)
        std::copy_n(m_mesh.row(j) + x0, width, arrays.saved.data() + static_cast<std::ptrdiff_t>(j - y0) * width);
    // The mirror side on a mirrored copy of its mesh, unless the pointer's result mirrors it.
    if (!sides.symmetric && !sides.otherEmpty) {
        MakeCopy(m_mesh, other, line, arrays.copy);
        Stroke copy(Mesh{arrays.copy.data(), other.width, other.height}, m_scratch, m_falloff, m_diameter, m_strength,
                    none, m_tableSize);
        step(copy, Place{{static_cast<double>(other.x0), static_cast<double>(other.y0)}}, none);
    }
    step(*this, Place{}, none);

    const Brush brush = brushAt(b);
    const double cx = brush.centreX(), cy = brush.centreY(), r2 = radius() * radius();
    arrays.row.resize(static_cast<std::size_t>(width));
    for (int j = y0; j <= y1; ++j) {
        _VERTEX* row = m_mesh.row(j);
        const _VERTEX* old = arrays.saved.data() + static_cast<std::ptrdiff_t>(j - y0) * width;
        for (int i = x0; i <= x1; ++i) {
            const _VERTEX& before = old[i - x0];
            const double wa = DiscWeight(cx, cy, r2, i, j);
            const double wb = DiscWeight(cx, cy, r2, line.column(i), j);
            _VERTEX& out = arrays.row[static_cast<std::size_t>(i - x0)];
            out = before;
            if (!(wa + wb > 0.0))
                continue;
            // The mirror side's result at i: the mirror image of a result at column 2a - i.
            const int m = line.column(i);
            _VERTEX theirs = before;
            if (sides.symmetric && m >= 0 && m < m_mesh.columns)
                theirs = Mirrored(row[m]);
            else if (!sides.symmetric && !sides.otherEmpty && m >= other.x0 && m < other.x0 + other.width &&
                     j >= other.y0 && j < other.y0 + other.height)
                theirs = Mirrored(arrays.copy[static_cast<std::size_t>(j - other.y0) * other.width + (m - other.x0)]);
            const double ox = DisplacementX(before), oy = DisplacementY(before);
            const double dx = (wa * (DisplacementX(row[i]) - ox) + wb * (DisplacementX(theirs) - ox)) / (wa + wb);
            const double dy = (wa * (DisplacementY(row[i]) - oy) + wb * (DisplacementY(theirs) - oy)) / (wa + wb);
            // Halves round to even, which is the same on both sides of zero.
            out = MakeVertex(DisplacementX(before) + static_cast<std::int32_t>(std::nearbyint(dx)),
                             DisplacementY(before) + static_cast<std::int32_t>(std::nearbyint(dy)), Protection(before));
        }
        std::copy(arrays.row.begin(), arrays.row.end(), row + x0);
    }
    drawSides(b, true, true, pictures, dirty);
}

} // namespace warp

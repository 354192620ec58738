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

void Stroke::onBoth(Point a, Point b, int margin, const Elementary& step, const Canvas& canvas, DirtyRows* dirty)
{
    const MirrorLine line = *m_mirror;
    const Block own = BlockAround(a.x, a.y, b.x, b.y, radius(), margin, m_mesh);
    const Block other = MirrorFrameBlock(a, b, radius(), margin, m_mesh, line);
    const bool ownEmpty = own.width < 1 || own.height < 1;
    const bool otherEmpty = other.width < 2 || other.height < 2;
    if (ownEmpty && otherEmpty)
        return;
    // The mesh beside the mirror side, in mesh columns.
    const int otherLo = line.column(other.x0 + other.width - 1), otherHi = line.column(other.x0);
    const bool symmetric = !ownEmpty && !otherEmpty && own.x0 == other.x0 && own.width == other.width &&
                           Symmetric(m_mesh, own, line);
    const bool apart = ownEmpty || otherEmpty || !Overlap(own.x0, own.x0 + own.width - 1, otherLo, otherHi);
    MirrorArrays& arrays = Arrays();
    const Canvas none;
    const Brush brush = brushAt(b);
    const Brush image = brushAt(line.point(b));
    auto runMirrorSide = [&] {
        if (symmetric || otherEmpty)
            return;
        MakeCopy(m_mesh, other, line, arrays.copy);
        Stroke copy(Mesh{arrays.copy.data(), other.width, other.height}, m_scratch, m_falloff, m_diameter, m_strength,
                    none, m_tableSize);
        step(copy, Place{{static_cast<double>(other.x0), static_cast<double>(other.y0)}}, none);
    };
    auto draw = [&](bool ownSide, bool otherSide) {
        if (canvas.shown) {
            DirtyRows changed(m_mesh);
            if (ownSide)
                changed.addBrush(brush);
            if (otherSide)
                changed.addBrush(image);
            RenderDirty(*canvas.shown, *canvas.source, m_mesh, changed);
        } else if (dirty) {
            dirty->addBrush(brush);
            dirty->addBrush(image);
        }
    };

    if (apart) {
        // Two independent steps: the pointer's in place (drawing as it goes), and the mirror
        // side's as the mirror image of the pointer's where the mesh here mirrors the mesh
        // there. Where it does not, the two results cannot be mirror images anyway: the
        // mirror side takes the same step at the mirror image of the points, in place and
        // drawing as it goes.
        if (!ownEmpty)
            step(*this, Place{}, canvas);
        if (!symmetric && !otherEmpty) {
            step(*this, Place{{0, 0}, &line}, canvas);
            if (!canvas.shown)
                draw(false, false); // records both discs as changed
            return;
        }
        if (symmetric) {
            // The image of columns own.x0 .. own.x0 + width - 1, which Symmetric found on the mesh.
            const int last = own.x0 + own.width - 1;
            for (int j = own.y0; j < own.y0 + own.height; ++j) {
                _VERTEX* row = m_mesh.row(j);
                MirrorRun(row + last, row + line.column(last), own.width);
            }
        }
        draw(false, true);
        return;
    }

    // The region both sides change, and its old field.
    const int x0 = std::max(std::min(own.x0, otherLo), 0);
    const int x1 = std::min(std::max(own.x0 + own.width - 1, otherHi), m_mesh.columns - 1);
    const int y0 = std::min(own.y0, other.y0), y1 = std::max(own.y0 + own.height, other.y0 + other.height) - 1;
    const int width = x1 - x0 + 1;
    arrays.saved.resize(static_cast<std::size_t>(width) * (y1 - y0 + 1));
    for (int j = y0; j <= y1; ++j)
        std::copy_n(m_mesh.row(j) + x0, width, arrays.saved.data() + static_cast<std::ptrdiff_t>(j - y0) * width);
    runMirrorSide();
    step(*this, Place{}, none);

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
            if (symmetric && m >= 0 && m < m_mesh.columns)
                theirs = Mirrored(row[m]);
            else if (!symmetric && !otherEmpty && m >= other.x0 && m < other.x0 + other.width && j >= other.y0 &&
                     j < other.y0 + other.height)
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
    draw(true, true);
}

} // namespace warp

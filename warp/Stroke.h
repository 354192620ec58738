// One warp step as a sequence of brush applications along the stroke segment.
#pragma once

#include "warp/Brush.h"
#include "warp/Lens.h"
#include "warp/Mesh.h"
#include "warp/Render.h"
#include "warp/Sweep.h"

#include <functional>
#include <optional>
#include <memory>

namespace warp {

struct Point {
    double x;
    double y;
};

// A vertical mirror line at x = twice / 2 (vertex columns): on the vertex grid's own
// symmetry, so that vertex column i mirrors exactly to column twice - i.
struct MirrorLine {
    int twice = 0;
    int column(int i) const { return twice - i; }
    double x(double x) const { return twice - x; }
    Point point(Point p) const { return {twice - p.x, p.y}; }
};

class Stroke {
public:
    // pictures: where the changed pixels are drawn.
    // tableSize: entries of falloff (0: the mesh's columns, as the program sizes it).
    Stroke(const Mesh& mesh, _VERTEX* scratch, const float* falloff, double diameter, float strength,
           const Pictures& pictures, int tableSize = 0);

    // Every step from now on acts at once at the pointer and at its mirror image across
    // `line`, as one step (see StrokeMirror.cpp).
    void mirrorAcross(MirrorLine line) { m_mirror = line; }

    // One tick of Grow or Shrink at one place.
    void lens(Point at, LensKind kind);
    // Carries content from `from` to `to` in sub-steps short enough never to fold.
    void drag(Point from, Point to);
    // share: part of the displacement removed per step at full weight; pullPerRadius:
    // the steady pull per step at full weight, as a share of the brush radius.
    void reconstruct(Point at, float share, float pullPerRadius);
    // Stamps protection along the segment; a still pointer stamps once.
    void protect(Point from, Point to, float gain, bool raise);

private:
    // Where an elementary step takes its points: at themselves, at their mirror image across
    // `across` (when given), and in a frame `origin` away (the mirrored copy of a block sits
    // at its own origin).
    struct Place {
        Point origin{0, 0};
        const MirrorLine* across = nullptr;
        Point operator()(Point p) const
        {
            if (across)
                p = across->point(p);
            return {p.x - origin.x, p.y - origin.y};
        }
    };
    // One elementary step on this stroke's mesh, its points placed by `place`.
    using Elementary = std::function<void(Stroke& on, const Place& place, const Pictures& pictures)>;

    // The elementary steps; pictures: where to draw (nowhere when both are null).
    void lensAt(Point at, LensKind kind, const Pictures& pictures);
    void dragStep(Point a, Point b, const Pictures& pictures);
    void reconstructAt(Point at, float share, float pullPerRadius, const Pictures& pictures);
    // The vertices beyond the brush discs a lens step at `at` reads, or -1 for no step.
    int lensMargin(Point at, LensKind kind) const;

    // Runs `step` (which reads within `margin` vertices of the discs at a and b and changes
    // only the disc at b) at the pointer and at its mirror image as one step: where the two
    // discs overlap, the two changes are blended by the brushes' weights. Draws on `pictures`
    // when given, else adds the changed discs to `dirty` (when given).
    void onBoth(Point a, Point b, int margin, const Elementary& step, const Pictures& pictures, DirtyRows* dirty);
    // The three cases of onBoth, and the drawing (or recording) of the changed discs.
    struct MirrorSides;
    void stepApart(const MirrorSides& sides, Point b, const Elementary& step, const Pictures& pictures,
                   DirtyRows* dirty);
    void stepAndMirror(const MirrorSides& sides, Point b, const Elementary& step, const Pictures& pictures,
                       DirtyRows* dirty);
    void stepOverlapping(const MirrorSides& sides, Point b, const Elementary& step, const Pictures& pictures,
                         DirtyRows* dirty);
    void drawSides(Point b, bool ownSide, bool otherSide, const Pictures& pictures, DirtyRows* dirty);

    Brush brushAt(Point c) const;
    double radius() const { return m_diameter / 2.0; }
    // The block the step may read, or false if the brush misses the mesh.
    bool blockFor(Point a, Point b, const Brush& brush, int margin, Block& block) const;

    Mesh m_mesh;
    _VERTEX* m_scratch;
    const float* m_falloff;
    double m_diameter;
    float m_strength;
    std::ptrdiff_t m_capacity; // vertices of scratch
    std::unique_ptr<_VERTEX[]> m_extra; // for a block larger than scratch
    _VERTEX* scratchFor(const Block& block);
    Pictures m_pictures;
    int m_tableSize;
    std::optional<MirrorLine> m_mirror;
};

} // namespace warp

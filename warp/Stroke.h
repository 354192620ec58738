// One warp step as a sequence of brush applications along the stroke segment.
#pragma once

#include "warp/Brush.h"
#include "warp/Lens.h"
#include "warp/Mesh.h"
#include "warp/Sweep.h"

namespace warp {

struct Point {
    double x;
    double y;
};

class Stroke {
public:
    // canvas: where the changed pixels are drawn.
    Stroke(const Mesh& mesh, _VERTEX* scratch, const float* falloff, double diameter, float strength,
           const Canvas& canvas);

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
    Brush brushAt(Point c) const;
    double radius() const { return m_diameter / 2.0; }
    // The block the step may read, or false if the brush misses the mesh or the block
    // would not fit the scratch area.
    bool blockFor(Point a, Point b, const Brush& brush, int margin, Block& block) const;

    Mesh m_mesh;
    _VERTEX* m_scratch;
    const float* m_falloff;
    double m_diameter;
    float m_strength;
    std::ptrdiff_t m_capacity; // vertices of scratch
    Canvas m_canvas;
};

} // namespace warp

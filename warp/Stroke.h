// One warp step as a sequence of brush applications along the stroke segment.
#pragma once

#include "warp/Field.h"
#include "warp/Mesh.h"
#include "warp/Render.h"

namespace warp {

struct Point {
    double x;
    double y;
};

class Stroke {
public:
    Stroke(const Mesh& mesh, _VERTEX* scratch, const float* falloff, double diameter, float strength);

    // Grow or Shrink at one place: the block around the brush is copied to scratch and
    // the field is composed with the move.
    void scale(Point at, Motion motion, float rate);
    // Carries content from `from` to `to` in sub-steps short enough never to fold.
    void drag(Point from, Point to);
    void reconstruct(Point at, float rate);
    // Stamps protection along the segment; a still pointer stamps once.
    void protect(Point from, Point to, float gain, bool raise);

    // The vertices changed so far, for redrawing.
    const DirtyRows& dirty() const { return m_dirty; }

private:
    Brush brushAt(Point c) const;
    double radius() const { return m_diameter / 2.0; }
    // Copies the block brush a..b may read to scratch; false if there is nothing to do.
    bool prepare(Point a, Point b, const Brush& brush, Block& block) const;
    void deform(Point a, Point b, const Move& move);

    Mesh m_mesh;
    _VERTEX* m_scratch;
    const float* m_falloff;
    double m_diameter;
    float m_strength;
    std::ptrdiff_t m_capacity;
    DirtyRows m_dirty;
};

} // namespace warp

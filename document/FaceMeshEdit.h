// One face edit on the mesh (a slider drag, a moved point): the mesh as it was when the edit
// began, and each new warp of the face composed with it. The warp is a backward map like the
// mesh's, so the new displacement at p is the warp's step g(p) followed by the earlier field at
// p + g(p); protected vertices take the step only in part.
#pragma once

#include "face/MorphField.h"
#include "warp/WarpImage.h"

#include <QPointF>
#include <QRect>

#include <functional>
#include <vector>

namespace klvr {

class OffsetMesh;

// Where the mesh's backward map takes the edited picture's point `shown` (continuous pixel
// coordinates, a vertex on each pixel corner): the warp source's point it shows.
QPointF meshSourceOf(const OffsetMesh& mesh, QPointF shown);
// The inverse, for a backward map `sourceOf` close to the identity (no fold): where the
// content at `source` shows. Found by iteration; good to a small fraction of a pixel.
QPointF shownPlace(QPointF source, const std::function<QPointF(QPointF)>& sourceOf);

class FaceMeshEdit {
public:
    // Keeps the vertices of `area` (pixel corners, clipped to the mesh).
    FaceMeshEdit(const OffsetMesh& mesh, const QRect& area);

    const QRect& area() const { return m_area; }
    // The area asked for, not clipped to the mesh: a warp's grid covers it, so that the
    // vertices on the picture's edges lie inside the grid.
    const QRect& askedArea() const { return m_askedArea; }
    // Rewrites the vertices whose warp differs from the last one applied (at first: from none)
    // as the kept mesh composed with `field`. Returns the pixels that may show a change.
    QRect apply(OffsetMesh& mesh, face::MorphField field);

    // The kept mesh's backward map (as it was when the edit began) and its inverse; outside
    // the kept area the nearest kept vertex stands in.
    QPointF sourceOf(QPointF shown) const;
    QPointF shownOf(QPointF source) const;

private:
    // The kept displacement at a vertex position (bilinear, clamped), 1/kUnitsPerPixel pixel.
    void baseAt(double vx, double vy, double& dx, double& dy) const;

    QRect m_askedArea;
    QRect m_area; // vertices
    std::vector<_VERTEX> m_base;
    bool m_baseZero = true; // no displacement in the kept vertices: composing is a copy of the step
    face::MorphField m_last;
};

} // namespace klvr

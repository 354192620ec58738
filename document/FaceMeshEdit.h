// One face edit on the mesh (a slider drag, a moved point): the mesh as it was when the edit
// began, and each new warp of the face composed with it. The warp is a backward map like the
// mesh's, so the new displacement at p is the warp's step g(p) followed by the earlier field at
// p + g(p); protected vertices take the step only in part.
#pragma once

#include "face/MorphField.h"
#include "warp/WarpImage.h"

#include <QRect>

#include <vector>

namespace klvr {

class OffsetMesh;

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

private:
    QRect m_askedArea;
    QRect m_area; // vertices
    std::vector<_VERTEX> m_base;
    bool m_baseZero = true; // no displacement in the kept vertices: composing is a copy of the step
    face::MorphField m_last;
};

} // namespace klvr

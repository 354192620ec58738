// The face's sliders as operations of the job: a slider drag or a moved point warps the face
// from the place the edit began to the new one, composed with whatever the mesh holds.
#include "document/KelvaraDoc.h"

#include "document/FaceMeshEdit.h"
#include "document/WarpAdapter.h"
#include "face/FaceMorph.h"
#include "face/MorphField.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The grid of a face's warp: about 40 nodes across the eye distance, never finer than a pixel.
int gridStep(const klvr::face::Face& face)
{
    return std::clamp(int(klvr::face::FaceFrame::of(face).unit / 40.0), 1, 64);
}

// A warp that would squeeze a grid cell below this share of its area is taken only in part.
constexpr double kLeastAreaRatio = 0.1;

// The largest share of `field` (found by halving) whose cells keep kLeastAreaRatio.
void keepUnfolded(klvr::face::MorphField& field)
{
    if (field.leastAreaRatio() >= kLeastAreaRatio)
        return;
    double good = 0, bad = 1;
    for (int k = 0; k < 10; ++k) {
        const double mid = (good + bad) / 2;
        klvr::face::MorphField trial = field;
        trial.scale(mid);
        (trial.leastAreaRatio() >= kLeastAreaRatio ? good : bad) = mid;
    }
    field.scale(good);
}

} // namespace

void CKelvaraDoc::clearFaces()
{
    m_faceEdit.reset();
    m_faces.clear();
    m_faceState = {};
    m_faceUndoState = {};
    m_bFaceRecordRead = false;
    emit faceChanged();
}

void CKelvaraDoc::setFaces(std::vector<klvr::face::Face> faces)
{
    m_faces = std::move(faces);
    if (!m_faceState.face && !m_faces.empty()) {
        m_faceState.face = m_faces.front();
        // Undo before the first slider must not lose the face.
        if (!m_faceUndoState.face)
            m_faceUndoState.face = m_faceState.face;
    }
    emit faceChanged();
}

QRect CKelvaraDoc::beginFaceEdit()
{
    m_faceEdit.reset();
    if (!m_pMesh || !m_faceState.face)
        return {};
    const QRect snapshot = TakeUndoSnapshot();
    m_faceEditStart = m_faceState;
    const klvr::face::Face& face = *m_faceState.face;
    // Everything the edit may change: the ring of still points and a little room for a face
    // moved meanwhile.
    const double room = 0.3 * klvr::face::FaceFrame::of(face).unit;
    const QRect area = klvr::face::faceMarginRing(face).boundingRect().adjusted(-room, -room, room, room).toAlignedRect();
    m_faceEdit = std::make_unique<klvr::FaceMeshEdit>(*m_pMesh, area);
    // The history keeps what the edit may change before it changes it.
    touchMesh(area);
    touchPicture(klvr::History::Edited, area);
    return snapshot;
}

QRect CKelvaraDoc::changeFace(const klvr::face::Face& face, const klvr::face::FaceSliders& sliders)
{
    if (!m_pEdited || !m_pWarpSource || !m_pMesh || !m_faceState.face)
        return {};
    if (!m_faceEdit)
        beginFaceEdit();
    const klvr::face::Face& start = *m_faceEditStart.face;
    const bool moved = face.points != m_faceState.face->points;
    m_faceState.face = face;
    m_faceState.sliders = sliders;
    if (moved)
        m_faceState.pointsMoved = true;
    // The new places of the control points map back to their places when the edit began.
    std::vector<QPointF> from = klvr::face::morphPoints(start, m_faceEditStart.sliders);
    if (face.points != start.points) {
        // A corrected point names other content as the feature: its control points map back to
        // where that content showed when the edit began, not to where the wrong point was.
        const std::vector<QPointF> corrected = klvr::face::morphPoints(face, {});
        const std::vector<QPointF> wrong = klvr::face::morphPoints(start, {});
        for (std::size_t j = 0; j < from.size() && j < corrected.size(); ++j)
            if (corrected[j] != wrong[j])
                from[j] += m_faceEdit->shownOf(corrected[j]) - m_faceEdit->shownOf(wrong[j]);
    }
    klvr::face::MorphField field(klvr::face::morphPoints(face, sliders), from,
                                 klvr::face::faceMarginRing(start), m_faceEdit->askedArea(), gridStep(start),
                                 (klvr::face::kMarginShare - klvr::face::kStillShare) * klvr::face::FaceFrame::of(start).unit);
    keepUnfolded(field);
    const QRect changed = m_faceEdit->apply(*m_pMesh, std::move(field)) & wholePicture();
    emit faceChanged();
    if (changed.isEmpty())
        return {};
    // Live steps draw fast; the edit's end draws everything it changed sharp.
    m_strokeArea |= changed;
    klvr::applySharpRender(m_ops.renderFast, *m_pEdited, *m_pWarpSource, *m_pMesh, changed);
    return announce(changed);
}

QRect CKelvaraDoc::finishFaceEdit()
{
    if (!m_faceEdit)
        return {};
    m_faceEdit.reset();
    const QRect area = finishWarpStroke();
    if (m_faceState != m_faceUndoState)
        SetModifiedFlag();
    // The edit is one step of the history, with the face's state it left.
    closeHistoryStep();
    return area;
}

QRect CKelvaraDoc::applyFaceSliders(const klvr::face::FaceSliders& sliders)
{
    if (!m_faceState.face)
        return {};
    beginFaceEdit();
    QRect changed = changeFace(*m_faceState.face, sliders);
    changed |= finishFaceEdit();
    return changed;
}

int CKelvaraDoc::pickedFace() const
{
    if (!m_faceState.face)
        return -1;
    // Moving points leaves the detector's box as it was.
    const auto it = std::find_if(m_faces.begin(), m_faces.end(),
                                 [&](const klvr::face::Face& f) { return f.box == m_faceState.face->box; });
    return it == m_faces.end() ? -1 : int(it - m_faces.begin());
}

bool CKelvaraDoc::pickFace(int index)
{
    if (index < 0 || index >= int(m_faces.size()) || index == pickedFace())
        return false;
    if (m_faceEdit)
        finishFaceEdit();
    // The links stay as the user set them; the values start again at the face as photographed.
    klvr::face::FaceSliders sliders = m_faceState.sliders;
    sliders.clearValues();
    m_faceState = {m_faces[std::size_t(index)], sliders, false};
    emit faceChanged();
    return true;
}

std::vector<QPointF> CKelvaraDoc::shownFacePoints() const
{
    if (!m_faceState.face)
        return {};
    std::vector<QPointF> shown;
    shown.reserve(klvr::face::kPointCount);
    for (const QPointF& p : m_faceState.face->points) {
        if (m_pMesh)
            shown.push_back(klvr::shownPlace(p, [this](QPointF q) { return klvr::meshSourceOf(*m_pMesh, q); }));
        else
            shown.push_back(p);
    }
    return shown;
}

QRect CKelvaraDoc::moveFacePoint(int index, QPointF shown)
{
    if (!m_faceState.face || !m_pEdited || index < 0 || index >= klvr::face::kPointCount)
        return {};
    if (!m_faceEdit)
        beginFaceEdit();
    if (!m_faceEdit)
        return {};
    // A point dragged off the picture stays on its edge.
    shown.setX(std::clamp(shown.x(), 0.0, double(m_pEdited->width())));
    shown.setY(std::clamp(shown.y(), 0.0, double(m_pEdited->height())));
    klvr::face::Face face = *m_faceState.face;
    face.points[std::size_t(index)] = m_faceEdit->sourceOf(shown);
    return changeFace(face, m_faceState.sliders);
}

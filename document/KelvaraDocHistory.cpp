// The job's history and the toggle: the undo store keeps the one state the toggle returns to,
// and the history knows which of its states that is.
#include "document/KelvaraDoc.h"
#include "document/FaceMeshEdit.h"

#include "common/CommandIds.h"
#include "common/FrameState.h"
#include "common/Settings.h"
#include "document/WarpAdapter.h"

#include <cstring>

namespace {

// Tiles of `a` that differ from `b` (same size and format) or, without `b`, are not all zero,
// in the units of `a`'s elements: the parts a whole-picture change really changes.
template <typename Touch>
void touchDiffering(const std::uint8_t* a, std::size_t strideA, const std::uint8_t* b, std::size_t strideB, int width,
                    int height, int element, const Touch& touch)
{
    const int tile = klvr::History::kTile;
    for (int ty = 0; ty < height; ty += tile) {
        const int rows = std::min(tile, height - ty);
        for (int tx = 0; tx < width; tx += tile) {
            const std::size_t bytes = std::size_t(std::min(tile, width - tx)) * std::size_t(element);
            bool differs = false;
            for (int y = ty; y < ty + rows && !differs; ++y) {
                const std::uint8_t* p = a + std::size_t(y) * strideA + std::size_t(tx) * std::size_t(element);
                if (b) {
                    differs = std::memcmp(p, b + std::size_t(y) * strideB + std::size_t(tx) * std::size_t(element),
                                          bytes) != 0;
                } else {
                    for (std::size_t i = 0; i < bytes && !differs; ++i)
                        differs = p[i] != 0;
                }
            }
            if (differs)
                touch(QRect(tx, ty, tile, rows));
        }
    }
}

} // namespace

klvr::History::Planes CKelvaraDoc::historyPlanes()
{
    return {m_pEdited.get(), m_pWarpSource.get(), m_pMesh.get(), &m_faceState};
}

void CKelvaraDoc::historyReset(long long storeStep)
{
    m_history.clear();
    m_history.setBudget(std::size_t(klvr::Settings().historyBudgetMB()) << 20);
    m_nStoreStep = storeStep;
    m_bStoreBehind = false;
    emit historyChanged();
}

void CKelvaraDoc::setHistoryBudget(std::size_t bytes)
{
    m_history.setBudget(bytes);
    emit historyChanged();
}

void CKelvaraDoc::beginHistoryStep(int kind)
{
    m_history.begin(historyPlanes(), {kind, m_frame.brushSize(), QDateTime::currentDateTime()});
    emit historyChanged();
}

void CKelvaraDoc::touchPicture(klvr::History::Plane plane, const QRect& pixels)
{
    m_history.touch(historyPlanes(), plane, pixels);
}

void CKelvaraDoc::touchMesh(const QRect& meshPixels)
{
    // A step writes the vertices of its pixels' corners and one around them.
    m_history.touch(historyPlanes(), klvr::History::Mesh, meshPixels.adjusted(-1, -1, 2, 2));
}

void CKelvaraDoc::touchWhereDiffers(klvr::History::Plane plane, const QImage& from)
{
    const QImage& picture = plane == klvr::History::Edited ? *m_pEdited : *m_pWarpSource;
    touchDiffering(picture.constBits(), std::size_t(picture.bytesPerLine()), from.constBits(),
                   std::size_t(from.bytesPerLine()), picture.width(), picture.height(), 4,
                   [&](const QRect& r) { touchPicture(plane, r); });
}

void CKelvaraDoc::touchNonZeroMesh()
{
    const auto* offsets = reinterpret_cast<const std::uint8_t*>(std::as_const(*m_pMesh).offsets());
    const auto planes = historyPlanes();
    for (int row = 0; row < m_pMesh->rows(); row += klvr::History::kTile) {
        // Rows the mesh knows to be zero are skipped without reading them.
        const int rows = std::min(klvr::History::kTile, m_pMesh->rows() - row);
        bool written = false;
        for (int r = row; r < row + rows && !written; ++r)
            written = m_pMesh->rowMayBeNonZero(r);
        if (!written)
            continue;
        touchDiffering(offsets + std::size_t(row) * m_pMesh->rowBytes(), m_pMesh->rowBytes(), nullptr, 0,
                       m_pMesh->columns(), rows, 8,
                       [&](const QRect& r) { m_history.touch(planes, klvr::History::Mesh, r.translated(0, row)); });
    }
}

void CKelvaraDoc::rebase()
{
    const auto planes = historyPlanes();
    m_history.beginAmend(planes);
    const QImage& edited = *m_pEdited;
    touchWhereDiffers(klvr::History::WarpSource, edited);
    touchNonZeroMesh();
    std::memcpy(m_pWarpSource->bits(), edited.constBits(), std::size_t(edited.sizeInBytes()));
    // The warp source takes the shown picture, so the field starts again from zero;
    // protection stays until the user deletes it.
    m_pMesh->clearDisplacements();
    m_history.endAmend(planes);
}

QRect CKelvaraDoc::historyMoveTo(int position)
{
    m_history.close(historyPlanes());
    position = std::clamp(position, 0, m_history.count());
    if (!isLoaded() || position == m_history.position())
        return {};
    m_faceEdit.reset();
    QRect changed = m_history.moveTo(historyPlanes(), position);
    m_pMesh->protectionChanged();
    keepFoundFace();
    // The toggle now undoes the step the user stands after.
    const long long target = m_history.dropped() + std::max(0, m_history.position() - 1);
    if (target != m_nStoreStep || m_bStoreBehind) {
        m_nStoreStep = target;
        m_bStoreBehind = true;
    }
    emit historyChanged();
    const QRect shown = announce(changed);
    emit faceChanged();
    return shown;
}

void CKelvaraDoc::keepFoundFace()
{
    // A state from before the face was found still knows the face once found.
    if (!m_faceState.face && !m_faces.empty())
        m_faceState.face = m_faces.front();
}

void CKelvaraDoc::closeHistoryStep()
{
    if (!m_history.isOpen())
        return;
    m_history.close(historyPlanes());
    emit historyChanged();
}

QRect CKelvaraDoc::OnStepBackward()
{
    return historyMoveTo(m_history.position() - 1);
}

QRect CKelvaraDoc::OnStepForward()
{
    return historyMoveTo(m_history.position() + 1);
}

void CKelvaraDoc::bringStoreUpToDate()
{
    if (!m_bStoreBehind || !isLoaded())
        return;
    const int here = m_history.position();
    const auto planes = historyPlanes();
    m_history.moveTo(planes, int(m_nStoreStep - m_history.dropped()));
    writeStateToStore();
    m_history.moveTo(planes, here);
    m_bStoreBehind = false;
}

QRect CKelvaraDoc::OnUndoRedo()
{
    if (!isLoaded() || !m_hUndoStore)
        return {};
    const auto planes = historyPlanes();
    m_history.close(planes);
    const long long here = historyAt();
    const long long stored = m_nStoreStep - m_history.dropped();
    if (m_nStoreStep < 0 || stored < 0 || stored > m_history.count()) {
        // The store holds a state the history does not know (a workspace's, or one dropped):
        // the swap is a step of its own.
        beginHistoryStep(klvr::cmd::UndoRedo);
        touchPicture(klvr::History::Edited, m_pEdited->rect());
        touchMesh(m_pEdited->rect());
        const QRect changed = SwapWithUndoStore();
        m_history.close(planes);
        m_nStoreStep = here;
        emit historyChanged();
        return changed;
    }
    if (m_bStoreBehind) {
        // The store is brought up to where the toggle goes in the same move: the state left
        // goes into it, and the history takes the job to the stored state.
        // The face's state goes with them.
        m_faceEdit.reset();
        writeStateToStore();
        m_history.moveTo(planes, int(stored));
        m_bStoreBehind = false;
        m_pMesh->protectionChanged();
    } else {
        // The one-slot swap; the warp source, which the store does not hold, follows from
        // the history, and the face's sliders toggle with the pictures.
        m_hUndoStore->swap(*m_pEdited, *m_pMesh);
        m_pMesh->protectionChanged();
        m_history.moveTo(planes, int(stored), klvr::History::WarpSource);
        m_faceEdit.reset();
        std::swap(m_faceState, m_faceUndoState);
    }
    keepFoundFace();
    m_nStoreStep = here;
    emit historyChanged();
    const QRect changed = announce(wholePicture());
    emit faceChanged();
    return changed;
}

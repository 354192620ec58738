/*
 * Runs one editing job from opening through strokes to undo. Opening installs the pictures with
 * setPictures, and afterNewPicture then rebuilds what depends on their size: mirror axis, brush
 * limit, undo store and history. A stroke starts with TakeUndoSnapshot, which fills the store and
 * opens a history step. Each editing operation after it tells the history which area will change,
 * alters the pixels or the mesh, and passes the rectangle to announce, which clips it and informs
 * views and Preview bar. Warp steps also collect their area in m_strokeArea, which
 * finishWarpStroke redraws sharply.
 */
#include "document/KelvaraDoc.h"

#include "common/CommandIds.h"
#include "common/FrameState.h"
#include "common/Prompt.h"
#include "document/BusyCursor.h"
#include "document/DibFrame.h"
#include "document/FaceMeshEdit.h"
#include "document/PictureFit.h"
#include "document/PictureLoader.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using klvr::Prompt;

namespace {

// Copies pixels unscaled into a picture of the same size, keeping its buffer.
void copyPixels(const QImage& from, QImage& to)
{
    // Goes row by row because the two pictures may pad their rows differently. Four bytes a pixel
    // are copied, so both pictures must be 32-bit, and `from` must be at least as large as `to`.
    for (int y = 0; y < to.height(); ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), std::size_t(to.width()) * 4);
}

} // namespace

// The undo store's name is a fresh UUID, so two jobs open at once do not share a store.
CKelvaraDoc::CKelvaraDoc(klvr::FrameState& frame, klvr::Prompt& prompt, QObject* parent)
    : QObject(parent),
      m_strUndoStoreName(QUuid::createUuid().toString(QUuid::WithBraces).toUpper()),
      m_frame(frame),
      m_prompt(prompt)
{
    const auto loaded = [this] { return isLoaded(); };
    // The step commands depend on the place in the history: after three steps and two moves back
    // the position is 1 of 3, so both are enabled; at 0 only forward is, at 3 only backward.
    m_commands = {
        {klvr::cmd::UndoRedo, [this](int) { OnUndoRedo(); }, loaded},
        {klvr::cmd::Reset, [this](int) { OnReset(); }, loaded},
        {klvr::cmd::StepBackward, [this](int) { OnStepBackward(); },
         [this] { return isLoaded() && m_history.position() > 0; }},
        {klvr::cmd::StepForward, [this](int) { OnStepForward(); },
         [this] { return isLoaded() && m_history.position() < m_history.count(); }},
        {klvr::cmd::SaveWorkspace, [this](int) { OnSaveWorkspace(); }, loaded},
        {klvr::cmd::SaveImage, [this](int) { OnSaveImage(); }, loaded},
        {klvr::cmd::SaveImageAs, [this](int) { OnSaveImageAs(); }, loaded},
    };
}

// Defaulted here and not in the header, where FaceMeshEdit is only declared: the unique_ptr
// holding it needs the complete type to delete it.
CKelvaraDoc::~CKelvaraDoc() = default;

bool CKelvaraDoc::OnOpenDocument(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        m_prompt.message(Prompt::Icon::Warning, klvr::formatString(klvr::loadString(klvr::str::PathNotFound), path));
        return false;
    }
    if (info.isDir())
        return OpenImageSet(path);
    // A pipe or a device would block or never end: only regular files are read.
    if (!info.isFile()) {
        m_prompt.message(Prompt::Icon::Warning, klvr::formatString(klvr::loadString(klvr::str::FileUnreadable), path));
        return false;
    }
    if (path.endsWith(QLatin1String(".klvr"), Qt::CaseInsensitive))
        return LoadWorkspace(path);
    return LoadPictureFile(path);
}

bool CKelvaraDoc::LoadPictureFile(const QString& path)
{
    // Lives outside the block so that the busy cursor has ended before a failure message appears.
    // Nothing of the current job is touched until the load has succeeded.
    klvr::LoadedPicture loaded;
    {
        const klvr::BusyCursor busy;
        loaded = klvr::loadFittedPicture(path, m_frame.maxImageSize());
    }
    if (loaded.status != klvr::LoadedPicture::Status::Loaded) {
        m_prompt.message(Prompt::Icon::Warning, klvr::failureMessage(path, loaded));
        return false;
    }
    setPictures(loaded.picture);
    m_strName = path;
    SetModifiedFlag(false);
    afterNewPicture();
    setPathName(path);
    return true;
}

bool CKelvaraDoc::OnNewDocument(const QByteArray& frame, const QString& title)
{
    const QImage grabbed = klvr::imageFromDib(frame);
    int w = grabbed.width();
    int h = grabbed.height();
    if (!grabbed.isNull())
        klvr::FitToMaxImageSize(w, h, m_frame.maxImageSize());
    // Checked after fitting too, so a size that came out as zero is refused before the current
    // pictures are replaced.
    if (grabbed.isNull() || w <= 0 || h <= 0) {
        m_prompt.message(Prompt::Icon::Warning, klvr::loadString(klvr::str::UnsupportedFormat));
        return false;
    }
    setPictures(klvr::fitPicture(grabbed, w, h));
    m_strTitle = title;
    emit titleChanged(m_strTitle);
    m_strName = title + QLatin1String(".jpg");
    // The frame exists in no file yet, so the job starts out modified, unlike a picture opened
    // from disk.
    SetModifiedFlag(true);
    afterNewPicture();
    return true;
}

void CKelvaraDoc::setMirrorAxisTwice(int twice)
{
    // Without a picture the width counts as 0 and the axis is forced to 0. With a width of 101 the
    // range is 0 to 202, and 101 means x = 50.5, the middle of pixel column 50.
    const int width = m_pEdited ? m_pEdited->width() : 0;
    const int axis = std::clamp(twice, 0, 2 * width);
    if (axis == m_nMirrorAxisTwice)
        return;
    m_nMirrorAxisTwice = axis;
    emit mirrorAxisChanged();
}

// Needs the new pictures and mesh in place. The faces are cleared before writeStateToStore, which
// copies the face state as well; otherwise Undo could bring back a face of the previous picture.
void CKelvaraDoc::afterNewPicture()
{
    m_strokeArea = QRect();
    clearFaces();
    m_nMirrorAxisTwice = m_pEdited->width();
    m_frame.SetBrushSizeMax(m_pEdited->width());
    m_frame.applyBrushPreset(klvr::brush::Normal);
    CreateUndoStore();
    // Undo before any edit must not swap in an empty store: it starts with the job's state.
    writeStateToStore();
    historyReset(0);
}

void CKelvaraDoc::setPictures(const QImage& picture)
{
    setPictures(picture, picture);
}

void CKelvaraDoc::setPictures(const QImage& original, const QImage& edited)
{
    // Deep copies give each picture its own buffer, so drawing into one leaves the others as they
    // are.
    m_pOriginal = std::make_unique<QImage>(original.copy());
    m_pEdited = std::make_unique<QImage>(edited.copy());
    m_pWarpSource = std::make_unique<QImage>(edited.copy());
    m_pMesh = std::make_unique<klvr::OffsetMesh>(original.width(), original.height());
}

void CKelvaraDoc::setPathName(const QString& path)
{
    m_strPathName = path;
    m_strTitle = QFileInfo(path).fileName();
    emit titleChanged(m_strTitle);
}

void CKelvaraDoc::CreateUndoStore()
{
    // The old store goes first because the new one takes the same name.
    m_hUndoStore.reset();
    if (!m_pEdited || !m_pMesh)
        return;
    m_hUndoStore = std::make_unique<klvr::UndoStore>(m_strUndoStoreName, m_pEdited->width(), m_pEdited->height(),
                                                     m_pMesh->columns(), m_pMesh->rows());
}

std::size_t CKelvaraDoc::pixelBytes() const
{
    // Starting with a size_t keeps the whole product out of int: 30000 by 30000 pixels need
    // 2,700,000,000 bytes, more than a 32-bit int holds. A picture must be loaded.
    return std::size_t(3) * m_pEdited->width() * m_pEdited->height();
}

void CKelvaraDoc::writeStateToStore()
{
    if (m_hUndoStore && m_pEdited && m_pMesh)
        m_hUndoStore->write(*m_pEdited, *m_pMesh);
    // The store holds only pixels and mesh, so the face's part of the undo state is kept beside it
    // and has to be saved at the same moment.
    m_faceUndoState = m_faceState;
}

QRect CKelvaraDoc::wholePicture() const
{
    return m_pEdited ? m_pEdited->rect() : QRect();
}

QRect CKelvaraDoc::announce(const QRect& rect)
{
    const QRect changed = rect & wholePicture();
    if (changed.isEmpty())
        return {};
    emit contentsChanged(changed);
    m_frame.UpdatePreview(*m_pEdited, changed);
    return changed;
}

QRect CKelvaraDoc::TakeUndoSnapshot()
{
    if (!m_pEdited || !m_pMesh)
        return {};
    m_strokeArea = QRect();
    // The order matters. The previous step is closed while the job still is as that step left it.
    // The re-base comes before the store is written, because the store does not hold the warp
    // source: a mesh saved earlier would bring back displacements that no longer fit the new
    // source.
    m_history.close(historyPlanes());
    if (m_frame.rebase())
        rebase();
    writeStateToStore();
    m_nStoreStep = historyAt();
    m_bStoreBehind = false;
    beginHistoryStep(m_frame.tool());
    // A re-base changes no pixel that shows and keeps the protection, so nothing repaints.
    m_frame.UpdatePreview(m_pEdited.get(), false);
    return {};
}

QRect CKelvaraDoc::SwapWithUndoStore()
{
    if (!m_pEdited || !m_pMesh || !m_hUndoStore)
        return {};
    // A running face edit was built on the mesh as it was before the swap, so it cannot go on. The
    // swap leaves the current state in the store, which is why a second call undoes the first.
    m_faceEdit.reset();
    m_hUndoStore->swap(*m_pEdited, *m_pMesh);
    m_pMesh->protectionChanged();
    std::swap(m_faceState, m_faceUndoState);
    const QRect changed = announce(wholePicture());
    emit faceChanged();
    return changed;
}

QRect CKelvaraDoc::OnReset()
{
    if (!m_pEdited || !m_pOriginal || !m_pMesh)
        return {};
    beginHistoryStep(klvr::cmd::Reset);
    // The history has to see the old content, so the differing tiles are reported before the
    // copies below overwrite them.
    touchWhereDiffers(klvr::History::Edited, *m_pOriginal);
    touchWhereDiffers(klvr::History::WarpSource, *m_pOriginal);
    touchNonZeroMesh();
    copyPixels(*m_pOriginal, *m_pEdited);
    copyPixels(*m_pOriginal, *m_pWarpSource);
    m_pMesh->clearOffsets();
    // Everything goes back to the original, the sliders too; a corrected face stays corrected.
    m_faceEdit.reset();
    m_faceState.sliders.clearValues();
    m_history.close(historyPlanes());
    emit historyChanged();
    const QRect changed = announce(wholePicture());
    emit faceChanged();
    return changed;
}

QRect CKelvaraDoc::warp(QPoint from, QPoint to, int size, DistortType kind)
{
    if (!m_pEdited || !m_pWarpSource || !m_pMesh)
        return {};
    const bool mirrored = m_frame.mirrorStrokes();
    const bool protection = kind == DistortProtect || kind == DistortUnprotect;
    const QRect bounds = klvr::warpStepBounds(from, to, size);
    QRect changed = bounds;
    // With an axis value of 100, bounds over columns 10 to 19 mirror to 80 to 89. The union is one
    // rectangle, so `changed` then spans 10 to 89, the gap between the brushes included; the mesh
    // is reported as two separate areas.
    if (mirrored) {
        // The mirror image of the brushes: x maps to axisTwice / 2 * 2 - x, pixel column x
        // to axisTwice - 1 - x.
        const QRect image(QPoint(m_nMirrorAxisTwice - 1 - bounds.right(), bounds.top()),
                          QPoint(m_nMirrorAxisTwice - 1 - bounds.left(), bounds.bottom()));
        touchMesh(image);
        changed |= image;
    }
    touchMesh(bounds);
    if (!protection)
        touchPicture(klvr::History::Edited, changed);
    if (mirrored ? !klvr::applyMirroredWarp(m_ops.mirroredWarp, *m_pEdited, *m_pWarpSource, *m_pMesh, from, to, size,
                                           kind, m_nMirrorAxisTwice)
                 : !klvr::applyWarp(m_ops.warp, *m_pEdited, *m_pWarpSource, *m_pMesh, from, to, size, kind))
        return {};
    if (protection)
        m_pMesh->protectionChanged();
    // Protection steps move no pixels, so they add nothing to the area to be redrawn at the
    // stroke's end.
    if (!protection)
        m_strokeArea |= changed & wholePicture();
    return announce(changed);
}

QRect CKelvaraDoc::finishWarpStroke()
{
    // Taking the area also empties it, so a second call, or the end of a stroke that only changed
    // protection, redraws nothing.
    const QRect area = std::exchange(m_strokeArea, QRect());
    if (!area.isEmpty() && m_pEdited)
        touchPicture(klvr::History::Edited, area);
    if (area.isEmpty() || !m_pEdited || !m_pWarpSource || !m_pMesh
        || !klvr::applySharpRender(m_ops.renderSharp, *m_pEdited, *m_pWarpSource, *m_pMesh, area))
        return {};
    return announce(area);
}

QRect CKelvaraDoc::paintStroke(QPoint a, QPoint b, int size, QRgb color)
{
    if (!m_pEdited || !m_ops.paintStroke)
        return {};
    touchPicture(klvr::History::Edited, klvr::draw::strokeBounds(a, b, size));
    m_ops.paintStroke(*m_pEdited, a, b, size, color);
    return announce(klvr::draw::strokeBounds(a, b, size));
}

QRect CKelvaraDoc::drawShape(klvr::draw::Shape shape, QPoint p, QPoint q, int size, QRgb color)
{
    if (!m_pEdited || !m_ops.shapeCommit)
        return {};
    touchPicture(klvr::History::Edited, klvr::draw::shapeBounds(p, q, size));
    m_ops.shapeCommit(*m_pEdited, shape, p, q, size, color);
    return announce(klvr::draw::shapeBounds(p, q, size));
}

QRect CKelvaraDoc::eraseStroke(EraseTarget target, QPoint a, QPoint b, int size)
{
    QImage* picture = target == EraseTarget::Edited ? m_pEdited.get() : m_pWarpSource.get();
    if (!picture || !m_pOriginal || !m_ops.eraseStroke)
        return {};
    touchPicture(target == EraseTarget::Edited ? klvr::History::Edited : klvr::History::WarpSource,
                 klvr::draw::eraseBounds(a, b, size));
    m_ops.eraseStroke(*picture, *m_pOriginal, a, b, size);
    return announce(klvr::draw::eraseBounds(a, b, size));
}

QRect CKelvaraDoc::drawText(QPoint at, const QString& text, const QFont& font)
{
    if (!m_pEdited || !m_ops.drawText)
        return {};
    // The bounds come from the position and the picture, not from the text or font, so the same
    // rectangle serves before and after drawing.
    touchPicture(klvr::History::Edited, klvr::draw::textBounds(at, wholePicture()));
    m_ops.drawText(*m_pEdited, at, text, font);
    return announce(klvr::draw::textBounds(at, wholePicture()));
}

std::optional<QRgb> CKelvaraDoc::pixelAt(QPoint p) const
{
    if (!m_pEdited || !m_pEdited->rect().contains(p))
        return std::nullopt;
    return m_pEdited->pixel(p);
}

bool CKelvaraDoc::onCommand(int id)
{
    return m_commands.run(id);
}

bool CKelvaraDoc::onUpdateCommand(int id, klvr::CommandState& state)
{
    return m_commands.update(id, state);
}

void CKelvaraDoc::SetModifiedFlag(bool modified)
{
    // Signals only a real change, so repeated edits of a modified job stay silent.
    if (m_bModified == modified)
        return;
    m_bModified = modified;
    emit modifiedChanged(modified);
}

void CKelvaraDoc::UpdateAllViews()
{
    announce(wholePicture());
}

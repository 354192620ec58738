// The job's workspace files: "Save selected workspace", opening a ".klvr" path, Serialize.
#include "document/KelvaraDoc.h"

#include "common/CommandIds.h"
#include "common/FrameState.h"
#include "common/Prompt.h"
#include "common/RegularFile.h"
#include "common/Settings.h"
#include "common/StagedFile.h"
#include "common/Archive.h"
#include "document/BusyCursor.h"
#include "document/FaceMeshEdit.h"
#include "document/WorkspaceFile.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QtEndian>

#include <algorithm>

using klvr::Prompt;

namespace {
// The extension record of the mirror axis: twice its x, a little-endian int32.
const QByteArray kAxisTag = QByteArrayLiteral("AXIS");

// The face's record: the job's face state and the one Undo returns to, each with its length.
QByteArray faceRecord(const klvr::face::FaceState& current, const klvr::face::FaceState& undo)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << current.toBytes() << undo.toBytes();
    return bytes;
}

// A record that is not sound leaves both states as a job without one has them.
void readFaceRecord(const QByteArray& bytes, klvr::face::FaceState& current, klvr::face::FaceState& undo)
{
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    QByteArray a, b;
    in >> a >> b;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return;
    auto first = klvr::face::FaceState::fromBytes(a);
    auto second = klvr::face::FaceState::fromBytes(b);
    if (first && second) {
        current = *first;
        undo = *second;
    }
}

} // namespace

void CKelvaraDoc::OnSaveWorkspace()
{
    if (!isLoaded())
        return;
    const QString path = m_prompt.saveFileName(QCoreApplication::translate("klvr", "Save As"),
                                               QCoreApplication::translate("klvr", "Workspace (*.klvr)"),
                                               QStringLiteral("klvr"));
    if (!path.isEmpty())
        SaveWorkspaceAs(path);
}

bool CKelvaraDoc::SaveWorkspaceAs(const QString& path)
{
    QString error;
    {
        const klvr::BusyCursor busy;
        // The new file is written beside the old one and takes its place only when complete,
        // so a full disk or a crash never costs the user the workspace they had.
        klvr::StagedFile file(path);
        if (file.open()) {
            klvr::Archive ar(&file, klvr::Archive::Store);
            if (Serialize(ar) && file.commit())
                return true;
        }
        error = file.errorString();
    }
    QString text = klvr::formatString(klvr::loadString(klvr::str::WorkspaceSaveFailed), path);
    if (!error.isEmpty())
        text += QLatin1Char('\n') + error;
    m_prompt.message(Prompt::Icon::Error, text);
    return false;
}

bool CKelvaraDoc::LoadWorkspace(const QString& path)
{
    QString reason;
    bool loaded = false;
    {
        const klvr::BusyCursor busy;
        QFile file(path);
        if (klvr::openRegularFile(file, &reason)) {
            klvr::Archive ar(&file, klvr::Archive::Load);
            loaded = Serialize(ar, &reason);
        }
    }
    if (!loaded) {
        m_prompt.message(Prompt::Icon::Warning,
                         klvr::formatString(klvr::loadString(klvr::str::WorkspaceOpenFailed), path) + QLatin1Char('\n') + reason);
        return false;
    }
    // The job's own name goes into the recent-file list first; the workspace file then
    // becomes the document's path, so it names the window and heads the list.
    if (!m_strName.isEmpty())
        klvr::Settings().addRecentFile(m_strName);
    setPathName(path);
    // The slider follows the opened picture, not the values stored with the frame's state.
    m_frame.SetBrushSizeMax(m_pOriginal->width());
    m_frame.applyBrushPreset(klvr::brush::Normal);
    SetModifiedFlag(false);
    return true;
}

bool CKelvaraDoc::Serialize(klvr::Archive& ar, QString* reason)
{
    if (ar.IsStoring())
        return storeWorkspace(ar);
    klvr::WorkspaceContent content;
    if (!klvr::readWorkspace(ar, content, reason))
        return false;
    applyWorkspace(content);
    return true;
}

bool CKelvaraDoc::storeWorkspace(klvr::Archive& ar)
{
    if (!isLoaded() || !m_pMesh || !m_hUndoStore)
        return false;
    // The undo state is written straight from the store, which holds exactly what Undo
    // would swap in: the job itself is not touched while it is saved.
    bringStoreUpToDate();
    const auto mapping = m_hUndoStore->map();
    const std::size_t pixels = pixelBytes();
    if (!mapping || mapping.size() < pixels + m_pMesh->offsetBytes())
        return false;
    klvr::WorkspaceSource source;
    source.name = m_strName;
    source.width = m_pEdited->width();
    source.height = m_pEdited->height();
    source.original = klvr::rowsOf(*m_pOriginal);
    source.edited = klvr::rowsOf(*m_pEdited);
    source.warpSource = klvr::rowsOf(*m_pWarpSource);
    source.offsets = m_pMesh->offsets();
    source.meshReserved = m_pMesh->reserved();
    source.undoEdited = klvr::packedRows(mapping.data(), source.width);
    source.undoOffsets = mapping.data() + pixels;
    source.undoMeshReserved = m_pMesh->reserved(); // one mesh, one reserved word
    source.writeFrameState = [this](klvr::Archive& out) { return m_frame.SerializeFrameState(out); };
    // The mirror axis, only where the user moved it: a job with the axis in the middle writes
    // the fixed layout.
    if (m_nMirrorAxisTwice != m_pEdited->width()) {
        QByteArray axis(4, '\0');
        qToLittleEndian<std::int32_t>(m_nMirrorAxisTwice, axis.data());
        source.extensions[kAxisTag] = axis;
    }
    // The face's record only once the face's sliders or points were used, or another face than
    // the largest was picked (or the file had one): a job that never used them writes the plain
    // layout.
    if (!m_faceState.isUntouched() || !m_faceUndoState.isUntouched() || pickedFace() > 0 || m_bFaceRecordRead)
        source.extensions.emplace(QByteArray(klvr::face::kFaceRecordTag), faceRecord(m_faceState, m_faceUndoState));
    return klvr::writeWorkspace(ar, source);
}

void CKelvaraDoc::applyWorkspace(klvr::WorkspaceContent& content)
{
    m_strName = content.name;
    // The job has one mesh and so one reserved word: the last one the file gives.
    const std::int32_t reserved = content.undoMesh->reserved();
    m_pOriginal = std::make_unique<QImage>(std::move(content.original));
    m_pWarpSource = std::make_unique<QImage>(std::move(content.warpSource));
    // The undo state goes into a new store first; the current state then takes its place.
    m_pEdited = std::make_unique<QImage>(std::move(content.undoEdited));
    m_pMesh = std::move(content.undoMesh);
    CreateUndoStore();
    writeStateToStore();
    m_pEdited = std::make_unique<QImage>(std::move(content.edited));
    m_pMesh = std::move(content.mesh);
    m_pMesh->setReserved(reserved);
    m_nMirrorAxisTwice = m_pEdited->width();
    const auto axis = content.extensions.find(kAxisTag);
    if (axis != content.extensions.end() && axis->second.size() == 4)
        m_nMirrorAxisTwice = std::clamp(qFromLittleEndian<std::int32_t>(axis->second.constData()), 0,
                                        2 * m_pEdited->width());
    // The stored state came with the file: no step of the new history leads to it.
    historyReset(-1);
    m_faces.clear();
    m_faceEdit.reset();
    m_faceState = {};
    m_faceUndoState = {};
    const auto record = content.extensions.find(QByteArray(klvr::face::kFaceRecordTag));
    if (record != content.extensions.end())
        readFaceRecord(record->second, m_faceState, m_faceUndoState);
    m_bFaceRecordRead = m_faceState.face.has_value();
    if (m_faceState.face)
        m_faces.push_back(*m_faceState.face);
    emit faceChanged();

    // The frame reads its own block; it was checked whole, so the frame is handed exactly
    // those bytes again.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    klvr::Archive out(&buffer, klvr::Archive::Store);
    content.frame.write(out);
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    klvr::Archive in(&buffer, klvr::Archive::Load);
    m_frame.SerializeFrameState(in);
}

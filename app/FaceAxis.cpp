/*
 * Asks the face service for the faces in the active document's picture and keeps the first one
 * returned, per document, so that a command can turn its midline into the mirror axis. The
 * question goes out from the command's state update, not from the command itself. The answer comes
 * back through the service's signals, is matched to its document by request number, and calls the
 * refresh callback so that the command's state is worked out again.
 */
#include "app/FaceAxis.h"

#include "app/DocumentManager.h"
#include "common/CommandIds.h"
#include "common/FrameState.h"
#include "document/KelvaraDoc.h"
#include "face/FaceFeatures.h"
#include "face/FaceService.h"

#include <cmath>

namespace klvr {

FaceAxis::FaceAxis(face::FaceService& service, FrameState& frame, DocumentManager& documents,
                   std::function<void()> refresh, QObject* parent)
    : QObject(parent), m_service(service), m_frame(frame), m_documents(documents), m_refresh(std::move(refresh))
{
    connect(&m_service, &face::FaceService::found, this, &FaceAxis::answer);
    connect(&m_service, &face::FaceService::failed, this,
            [this](int request, face::FinderError, const QString&) { answer(request, {}); });
}

bool FaceAxis::onCommand(int id)
{
    if (id != cmd::PlaceAxisOnFace)
        return false;
    // The document takes twice the axis as an integer, which keeps half pixels: an axis at 320.5
    // is passed as 641.
    CKelvaraDoc* doc = m_documents.activeDocument();
    // The views follow the axis by themselves.
    if (const std::optional<double> axis = faceAxis(doc))
        doc->setMirrorAxisTwice(static_cast<int>(std::lround(2 * *axis)));
    return true;
}

bool FaceAxis::onUpdateCommand(int id, CommandState& state)
{
    if (id != cmd::PlaceAxisOnFace)
        return false;
    CKelvaraDoc* doc = m_documents.activeDocument();
    // An entry, once made, stays until the document is destroyed, even if no face came back, so
    // repeated state updates don't repeat the question.
    if (doc && m_frame.mirrorStrokes() && !m_entries.contains(doc))
        ask(doc);
    state.enabled = m_frame.mirrorStrokes() && faceAxis(doc).has_value();
    return true;
}

std::optional<double> FaceAxis::faceAxis(const CKelvaraDoc* doc) const
{
    const auto it = m_entries.find(doc);
    if (it == m_entries.end() || !it->second.face)
        return std::nullopt;
    const QLineF middle = face::midline(*it->second.face);
    if (middle.isNull())
        return std::nullopt;
    return middle.center().x();
}

void FaceAxis::ask(CKelvaraDoc* doc)
{
    // The picture as photographed: the face's middle does not move with the edits.
    const QImage* picture = doc->original();
    if (!picture || picture->isNull())
        return;
    // Without a usable picture no entry is made, so a later update tries again.
    m_entries[doc].request = m_service.request(*picture);
    connect(doc, &QObject::destroyed, this, [this, doc] { m_entries.erase(doc); });
}

void FaceAxis::answer(int request, const std::vector<face::Face>& faces)
{
    for (auto& [doc, entry] : m_entries) {
        if (entry.request != request)
            continue;
        entry.request = 0;
        if (!faces.empty())
            entry.face = faces.front();
        if (m_refresh)
            m_refresh();
        return;
    }
}

} // namespace klvr

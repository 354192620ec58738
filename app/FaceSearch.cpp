#include "app/FaceSearch.h"

#include "app/DocumentManager.h"
#include "document/KelvaraDoc.h"
#include "face/FaceService.h"

namespace klvr {

FaceSearch::FaceSearch(face::FaceService* service, DocumentManager& documents, FacePanel& panel,
                       std::function<bool()> wanted, QObject* parent)
    : QObject(parent), m_service(service), m_documents(documents), m_panel(panel), m_wanted(std::move(wanted))
{
    if (!m_service)
        return;
    connect(m_service, &face::FaceService::found, this, [this](int request, const std::vector<face::Face>& faces) {
        answer(request, faces, faces.empty() ? FacePanel::Search::NoFace : FacePanel::Search::Idle);
    });
    // Missing or unreadable, the panel names the package that installs the model; the next
    // activation asks again (the service tries to load it again).
    connect(m_service, &face::FaceService::failed, this, [this](int request, face::FinderError, const QString&) {
        answer(request, {}, FacePanel::Search::ModelMissing);
    });
}

void FaceSearch::update()
{
    CKelvaraDoc* doc = m_documents.activeDocument();
    m_panel.setDocument(doc);
    if (!doc || !doc->isLoaded() || !doc->original() || doc->original()->isNull()) {
        m_panel.setSearch(FacePanel::Search::Idle);
        return;
    }
    const qint64 picture = doc->original()->cacheKey();
    const auto it = m_entries.find(doc);
    const bool current = it != m_entries.end() && it->second.picture == picture;
    if (current && (it->second.request != 0 || it->second.state != FacePanel::Search::ModelMissing)) {
        m_panel.setSearch(it->second.state);
        return;
    }
    if (!m_service || !m_wanted()) {
        m_panel.setSearch(current ? it->second.state : FacePanel::Search::Idle);
        return;
    }
    if (it == m_entries.end()) {
        connect(doc, &QObject::destroyed, this, [this, doc] { m_entries.erase(doc); });
        // A picture replaced while the job is active (a new picture into the job) is searched again.
        connect(doc, &CKelvaraDoc::faceChanged, this, [this, doc] {
            if (doc == m_documents.activeDocument() && doc->original() && m_entries.contains(doc)
                && m_entries[doc].picture != doc->original()->cacheKey())
                update();
        });
    }
    Entry& entry = m_entries[doc];
    entry.picture = picture;
    entry.state = FacePanel::Search::Searching;
    // The picture as photographed: the faces do not move with the edits.
    entry.request = m_service->request(*doc->original());
    m_panel.setSearch(entry.state);
}

void FaceSearch::answer(int request, const std::vector<face::Face>& faces, FacePanel::Search state)
{
    for (auto& [doc, entry] : m_entries) {
        if (entry.request != request)
            continue;
        entry.request = 0;
        entry.state = state;
        doc->setFaces(faces);
        if (doc == m_documents.activeDocument())
            m_panel.setSearch(state);
        return;
    }
}

} // namespace klvr

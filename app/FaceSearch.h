// Finding the faces of the active job for the Face panel. While the panel is open, a job that
// becomes active (opened, created from a grabbed frame, switched to) is searched in the
// background, once per picture; the answer goes to the job (its faces) and the panel says
// what came of it. With the panel closed nothing is searched and no model is loaded.
#pragma once

#include "app/FacePanel.h"
#include "face/FaceModel.h"

#include <QObject>

#include <functional>
#include <map>

class CKelvaraDoc;

namespace klvr {

class DocumentManager;

namespace face {
class FaceService;
}

class FaceSearch : public QObject {
    Q_OBJECT

public:
    // `service` may be null (the program finds no faces); `wanted` says whether the panel is open.
    FaceSearch(face::FaceService* service, DocumentManager& documents, FacePanel& panel, std::function<bool()> wanted,
               QObject* parent = nullptr);

    // The active job or the panel's visibility changed: the panel shows the active job and,
    // while it is open, the job's faces are asked for unless known for its picture.
    void update();

private:
    struct Entry {
        int request = 0;       // the question under way; 0 once answered
        qint64 picture = 0;    // the original picture's key the answer is for
        FacePanel::Search state = FacePanel::Search::Idle;
    };
    void answer(int request, const std::vector<face::Face>& faces, FacePanel::Search state);

    face::FaceService* m_service;
    DocumentManager& m_documents;
    FacePanel& m_panel;
    std::function<bool()> m_wanted;
    std::map<CKelvaraDoc*, Entry> m_entries;
};

} // namespace klvr

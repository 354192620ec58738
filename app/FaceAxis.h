// Edit > "Place the axis on the face": with mirror strokes on, the faces of the active job's
// picture are searched for in the background, and once a face is found the command puts the
// mirror axis on its midline (the largest face's).
#pragma once

#include "common/CommandTarget.h"
#include "face/FaceLandmarks.h"

#include <QObject>

#include <functional>
#include <map>
#include <optional>

class CKelvaraDoc;

namespace klvr {

class DocumentManager;
class FrameState;

namespace face {
class FaceService;
}

class FaceAxis : public QObject, public CommandTarget {
    Q_OBJECT

public:
    // `refresh` brings the commands' states up to date when an answer arrives.
    FaceAxis(face::FaceService& service, FrameState& frame, DocumentManager& documents, std::function<void()> refresh,
             QObject* parent = nullptr);

    bool onCommand(int id) override;
    // Enabled once the active job's face is known; asks for it when mirror strokes are on.
    bool onUpdateCommand(int id, CommandState& state) override;

    // The axis the command would set for `doc` (in picture pixels), when its face is known.
    std::optional<double> faceAxis(const CKelvaraDoc* doc) const;

private:
    struct Entry {
        int request = 0;              // the question under way; 0 once answered
        std::optional<face::Face> face; // the largest face, once found
    };
    void ask(CKelvaraDoc* doc);
    void answer(int request, const std::vector<face::Face>& faces);

    face::FaceService& m_service;
    FrameState& m_frame;
    DocumentManager& m_documents;
    std::function<void()> m_refresh;
    std::map<const CKelvaraDoc*, Entry> m_entries;
};

} // namespace klvr

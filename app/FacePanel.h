// The Face panel: the face's sliders in groups (eyes, nose, mouth, face shape), a link per
// left/right pair, "Show points" and a Reset for the sliders. Each slider drag is one face edit
// of the active job (live while dragging, one Undo step on release). The panel says when the
// job has no face, while one is being looked for, and when the face model is missing.
#pragma once

#include "document/KelvaraDoc.h"
#include "face/FaceSliders.h"

#include <QPointer>
#include <QWidget>

#include <array>


class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace klvr {

class FacePanel : public QWidget {
    Q_OBJECT
public:
    explicit FacePanel(QWidget* parent = nullptr);

    // The job the sliders act on (none: everything disabled).
    void setDocument(CKelvaraDoc* doc);
    CKelvaraDoc* document() const { return m_doc; }

    // What the panel says while the job has no face.
    enum class Search { Idle, Searching, NoFace, ModelMissing };
    void setSearch(Search search);

    bool showPoints() const;

    // The slider of a feature and side (the right side's slider only for features with sides).
    QSlider* slider(face::Slider s, face::Side side = face::Side::Left) const;
    QCheckBox* link(face::Slider s) const { return m_links[std::size_t(s)]; }
    // The list of faces found, shown when there are several; choosing one picks it.
    QComboBox* faceList() const { return m_faceList; }

signals:
    void showPointsChanged(bool on);

private:
    void refresh();
    void refreshFaceList();
    void onValueChanged(face::Slider s, face::Side side, int value);
    void onReleased();
    void onLinkToggled(face::Slider s, bool linked);
    void onReset();
    void onFacePicked(int index);
    // The edit just made becomes one step of the job's history once the event is done.
    void closeHistoryStepLater();

    QPointer<CKelvaraDoc> m_doc;
    QMetaObject::Connection m_docConnection;
    Search m_search = Search::Idle;
    bool m_refreshing = false;
    std::array<QSlider*, face::kSliderCount> m_left{};
    std::array<QSlider*, face::kSliderCount> m_right{};
    std::array<QCheckBox*, face::kSliderCount> m_links{};
    QWidget* m_sliders = nullptr;
    QLabel* m_status = nullptr;
    QCheckBox* m_showPoints = nullptr;
    QComboBox* m_faceList = nullptr;
    QPushButton* m_reset = nullptr;
};

} // namespace klvr

/*
 * Builds the panel of face sliders and keeps it in step with one document, which holds the real
 * values. User input copies the document's slider values, changes the copy and hands it back. The
 * document's faceChanged signal, a new document and a new search state lead to refresh(), which
 * writes the document's values into the widgets; m_refreshing and a signal blocker keep those
 * writes from returning as edits. A drag feeds changeFace() and ends in finishFaceEdit() on
 * release, while links and reset use applyFaceSliders(); the history step is then closed from the
 * event loop.
 */
#include "app/FacePanel.h"

#include "document/KelvaraDoc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace klvr {

namespace {

using face::Side;
using face::Slider;

struct Group {
    const char* caption;
    std::vector<std::pair<Slider, const char*>> rows;
};

// The captions are only marked for translation here and are looked up by translated() while the
// panel is built, so both must use the same "klvr" context. refresh() goes through all
// kSliderCount values and uses the widget of each, so a new Slider value needs a row in this
// table.
const std::vector<Group>& groups()
{
    static const std::vector<Group> all = {
        {QT_TRANSLATE_NOOP("klvr", "Eyes"),
         {{Slider::EyeSize, QT_TRANSLATE_NOOP("klvr", "Size")},
          {Slider::EyeWidth, QT_TRANSLATE_NOOP("klvr", "Width")},
          {Slider::EyeHeight, QT_TRANSLATE_NOOP("klvr", "Height")},
          {Slider::EyeDistance, QT_TRANSLATE_NOOP("klvr", "Distance")},
          {Slider::EyeTilt, QT_TRANSLATE_NOOP("klvr", "Tilt")}}},
        {QT_TRANSLATE_NOOP("klvr", "Nose"),
         {{Slider::NoseWidth, QT_TRANSLATE_NOOP("klvr", "Width")},
          {Slider::NoseHeight, QT_TRANSLATE_NOOP("klvr", "Height")}}},
        {QT_TRANSLATE_NOOP("klvr", "Mouth"),
         {{Slider::MouthWidth, QT_TRANSLATE_NOOP("klvr", "Width")},
          {Slider::Smile, QT_TRANSLATE_NOOP("klvr", "Smile")},
          {Slider::UpperLip, QT_TRANSLATE_NOOP("klvr", "Upper lip")},
          {Slider::LowerLip, QT_TRANSLATE_NOOP("klvr", "Lower lip")}}},
        {QT_TRANSLATE_NOOP("klvr", "Face shape"),
         {{Slider::FaceWidth, QT_TRANSLATE_NOOP("klvr", "Face width")},
          {Slider::Jawline, QT_TRANSLATE_NOOP("klvr", "Jawline")},
          {Slider::ChinHeight, QT_TRANSLATE_NOOP("klvr", "Chin height")},
          {Slider::Forehead, QT_TRANSLATE_NOOP("klvr", "Forehead")}}},
    };
    return all;
}

QString translated(const char* text)
{
    return QCoreApplication::translate("klvr", text);
}

QSlider* makeSlider(const QString& name)
{
    auto* s = new QSlider(Qt::Horizontal);
    s->setObjectName(name);
    s->setRange(face::kSliderMin, face::kSliderMax);
    s->setPageStep(10);
    s->setMinimumWidth(90);
    return s;
}

} // namespace

FacePanel::FacePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FacePanel"));
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("FaceStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_faceList = new QComboBox;
    m_faceList->setObjectName(QStringLiteral("FaceList"));
    connect(m_faceList, &QComboBox::currentIndexChanged, this, &FacePanel::onFacePicked);
    layout->addWidget(m_faceList);

    m_sliders = new QWidget;
    auto* sliderLayout = new QVBoxLayout(m_sliders);
    sliderLayout->setContentsMargins(0, 0, 0, 0);
    for (const Group& group : groups()) {
        auto* box = new QGroupBox(translated(group.caption));
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const auto& [s, caption] : group.rows) {
            const QString name = QStringLiteral("face-") + face::sliderName(s);
            grid->addWidget(new QLabel(translated(caption)), row, 0);
            m_left[std::size_t(s)] = makeSlider(name);
            grid->addWidget(m_left[std::size_t(s)], row, 1);
            if (face::hasSides(s)) {
                m_right[std::size_t(s)] = makeSlider(name + QStringLiteral("-right"));
                m_left[std::size_t(s)]->setToolTip(QCoreApplication::translate("klvr", "Left"));
                m_right[std::size_t(s)]->setToolTip(QCoreApplication::translate("klvr", "Right"));
                grid->addWidget(m_right[std::size_t(s)], row, 2);
                auto* link = new QCheckBox(QCoreApplication::translate("klvr", "Linked"));
                link->setObjectName(name + QStringLiteral("-link"));
                // Set before the signal is connected, so the starting state does not count as a
                // user toggling the link.
                link->setChecked(true);
                grid->addWidget(link, row, 3);
                m_links[std::size_t(s)] = link;
                connect(link, &QCheckBox::toggled, this, [this, s = s](bool on) { onLinkToggled(s, on); });
            }
            for (Side side : {Side::Left, Side::Right}) {
                QSlider* slider = this->slider(s, side);
                // For a feature without sides slider() returns the left slider for either side.
                // Skipping the right pass keeps that one slider from being connected twice, which
                // would make two edits of each change.
                if (!slider || (side == Side::Right && !face::hasSides(s)))
                    continue;
                connect(slider, &QSlider::valueChanged, this, [this, s = s, side](int v) { onValueChanged(s, side, v); });
                connect(slider, &QSlider::sliderReleased, this, &FacePanel::onReleased);
            }
            ++row;
        }
        sliderLayout->addWidget(box);
    }
    layout->addWidget(m_sliders);

    auto* buttons = new QHBoxLayout;
    m_showPoints = new QCheckBox(QCoreApplication::translate("klvr", "Show points"));
    m_showPoints->setObjectName(QStringLiteral("FaceShowPoints"));
    connect(m_showPoints, &QCheckBox::toggled, this, &FacePanel::showPointsChanged);
    m_reset = new QPushButton(QCoreApplication::translate("klvr", "Reset sliders"));
    m_reset->setObjectName(QStringLiteral("FaceReset"));
    connect(m_reset, &QPushButton::clicked, this, &FacePanel::onReset);
    buttons->addWidget(m_showPoints);
    buttons->addStretch();
    buttons->addWidget(m_reset);
    layout->addLayout(buttons);
    layout->addStretch();
    // No document is set yet, so this first call shows the hint to open a picture and disables the
    // controls.
    refresh();
}

QSlider* FacePanel::slider(face::Slider s, face::Side side) const
{
    return side == Side::Right && face::hasSides(s) ? m_right[std::size_t(s)] : m_left[std::size_t(s)];
}

bool FacePanel::showPoints() const
{
    return m_showPoints->isChecked();
}

void FacePanel::setDocument(CKelvaraDoc* doc)
{
    if (m_doc == doc)
        return;
    // An edit still running belongs to the old document and must be finished before m_doc changes;
    // a later release of the slider would reach the new document instead.
    if (m_doc && m_doc->isFaceEditRunning())
        m_doc->finishFaceEdit();
    // Without this the old document's changes would go on refreshing the panel.
    disconnect(m_docConnection);
    m_doc = doc;
    if (doc)
        m_docConnection = connect(doc, &CKelvaraDoc::faceChanged, this, &FacePanel::refresh);
    refresh();
}

void FacePanel::setSearch(Search search)
{
    m_search = search;
    refresh();
}

void FacePanel::refresh()
{
    // A loaded document may still have no face. The search state only matters for the text in that
    // case; once there is a face, the only text left is the hint for several faces.
    const bool hasFace = m_doc && m_doc->isLoaded() && m_doc->faceState().face.has_value();
    QString text;
    if (!m_doc || !m_doc->isLoaded())
        text = QCoreApplication::translate("klvr", "Open a picture to edit its face.");
    else if (!hasFace && m_search == Search::Searching)
        text = QCoreApplication::translate("klvr", "Looking for a face...");
    else if (!hasFace && m_search == Search::ModelMissing)
        text = QCoreApplication::translate("klvr", "The face model is missing: install the package libdlib-data.");
    else if (!hasFace && m_search == Search::NoFace)
        text = QCoreApplication::translate("klvr", "No face was found in this picture.");
    else if (hasFace && m_doc->faces().size() > 1)
        text = QCoreApplication::translate(
            "klvr", "Several faces: choose one in the list, or hold Ctrl and click it in the After picture.");
    m_status->setText(text);
    refreshFaceList();
    m_status->setVisible(!text.isEmpty());
    m_sliders->setEnabled(hasFace);
    m_reset->setEnabled(hasFace);
    m_showPoints->setEnabled(hasFace);
    if (!hasFace)
        return;
    // The panel shows the job's values; setting them is no edit.
    m_refreshing = true;
    const face::FaceSliders& values = m_doc->faceState().sliders;
    for (int i = 0; i < face::kSliderCount; ++i) {
        // A slider held by the mouse is left alone, so a refresh in the middle of a drag cannot
        // pull the handle away from the pointer. Each side is checked by itself, so the other
        // slider of the pair still takes the document's value.
        const auto s = Slider(i);
        if (!slider(s)->isSliderDown())
            slider(s)->setValue(values.value(s, Side::Left));
        if (face::hasSides(s)) {
            if (!slider(s, Side::Right)->isSliderDown())
                slider(s, Side::Right)->setValue(values.value(s, Side::Right));
            link(s)->setChecked(values.linked(s));
        }
    }
    m_refreshing = false;
}

void FacePanel::refreshFaceList()
{
    const int count = m_doc && m_doc->isLoaded() ? int(m_doc->faces().size()) : 0;
    // Clearing, filling and selecting all change the current index. Unblocked, they would reach
    // onFacePicked() and pick a face the user did not choose.
    const QSignalBlocker block(m_faceList);
    // The item texts depend only on the number of faces, so an equal count needs no rebuild even
    // for another document. Three faces give "Face 1 (the largest)", "Face 2" and "Face 3".
    if (m_faceList->count() != count) {
        m_faceList->clear();
        for (int i = 0; i < count; ++i)
            m_faceList->addItem(i == 0 ? QCoreApplication::translate("klvr", "Face 1 (the largest)")
                                       : QCoreApplication::translate("klvr", "Face %1").arg(i + 1));
    }
    m_faceList->setCurrentIndex(count > 0 ? m_doc->pickedFace() : -1);
    m_faceList->setVisible(count > 1);
}

void FacePanel::onFacePicked(int index)
{
    // The index is -1 when the list has no current item, which is not a choice.
    if (m_doc && index >= 0)
        m_doc->pickFace(index);
}

void FacePanel::closeHistoryStepLater()
{
    // A zero timer runs once control is back in the event loop, after the current handler has
    // returned. The document is captured here, so switching the panel to another one in between
    // does not close the wrong history. As the timer's context object it also cancels the call if
    // it is destroyed first.
    if (m_doc)
        QTimer::singleShot(0, m_doc.data(), [doc = m_doc] {
            if (doc)
                doc->closeHistoryStep();
        });
}

void FacePanel::onValueChanged(face::Slider s, face::Side side, int value)
{
    // setValue() in refresh() also lands here, and m_refreshing stops it from becoming an edit.
    if (m_refreshing || !m_doc || !m_doc->faceState().face)
        return;
    // The new values start from the document's, not from the widgets, so one slider's change
    // leaves the rest to FaceSliders::setValue(). While the slider is down only changeFace() runs,
    // and onReleased() ends the edit.
    face::FaceSliders values = m_doc->faceState().sliders;
    values.setValue(s, value, side);
    m_doc->changeFace(*m_doc->faceState().face, values);
    // A click on the track, a key or the wheel is a whole edit at once.
    if (!slider(s, side)->isSliderDown()) {
        m_doc->finishFaceEdit();
        closeHistoryStepLater();
    }
}

void FacePanel::onReleased()
{
    if (m_doc) {
        m_doc->finishFaceEdit();
        closeHistoryStepLater();
    }
}

void FacePanel::onLinkToggled(face::Slider s, bool linked)
{
    // refresh() sets the check boxes too, so the same guard is needed as for the sliders.
    if (m_refreshing || !m_doc || !m_doc->faceState().face)
        return;
    face::FaceSliders values = m_doc->faceState().sliders;
    values.setLinked(s, linked);
    m_doc->applyFaceSliders(values);
    closeHistoryStepLater();
}

void FacePanel::onReset()
{
    if (!m_doc || !m_doc->faceState().face)
        return;
    // Only the slider values are handed back; the document's chosen face is not touched here.
    face::FaceSliders values = m_doc->faceState().sliders;
    values.clearValues();
    m_doc->applyFaceSliders(values);
    closeHistoryStepLater();
}

} // namespace klvr

// The window of one document: shows the edited picture.
#pragma once

#include "app/CommandTarget.h"

#include <QWidget>

class CKelvaraDoc;
namespace klvr {
class FrameState;
class UiPrompt;
} // namespace klvr

class CKelvaraView : public QWidget, public klvr::CommandTarget {
    Q_OBJECT
public:
    CKelvaraView(CKelvaraDoc& doc, klvr::FrameState& frame, klvr::UiPrompt& prompt, QWidget* parent = nullptr);

    CKelvaraDoc& document() const { return m_doc; }

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, klvr::CommandState& state) override;

    // Called when the view becomes, or stops being, the active view.
    void activate(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CKelvaraDoc& m_doc;
    klvr::FrameState& m_frame;
    klvr::UiPrompt& m_prompt;
};

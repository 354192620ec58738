#include "view/KelvaraView.h"

#include "app/FrameState.h"
#include "document/KelvaraDoc.h"

#include <QPainter>

CKelvaraView::CKelvaraView(CKelvaraDoc& doc, klvr::FrameState& frame, klvr::UiPrompt& prompt, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_frame(frame), m_prompt(prompt)
{
    connect(&m_doc, &CKelvaraDoc::viewsUpdateRequested, this, [this](QObject* sender) {
        if (sender != this)
            update();
    });
    if (m_doc.edited())
        resize(m_doc.edited()->size());
}

bool CKelvaraView::onCommand(int)
{
    return false;
}

bool CKelvaraView::onUpdateCommand(int, klvr::CommandState&)
{
    return false;
}

void CKelvaraView::activate(bool active)
{
    if (!m_doc.edited())
        return;
    if (active)
        m_frame.SetBrushSizeMax(m_doc.edited()->width());
    m_frame.UpdatePreview(m_doc.edited(), !active);
}

void CKelvaraView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (const QImage* picture = m_doc.edited())
        painter.drawImage(0, 0, *picture);
}

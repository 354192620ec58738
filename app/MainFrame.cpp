#include "app/MainFrame.h"

#include "app/CommandIds.h"
#include "app/Settings.h"
#include "resources/StringTable.h"

#include <QMdiArea>
#include <QStatusBar>

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(klvr::loadString(128));
    setWindowIcon(QIcon(QStringLiteral(":/icons/klvr.svg")));
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_mdiArea);
    statusBar()->showMessage(klvr::loadString(57345));
    SetBrushSizeMax(1);
    readSettings();
}

void CMainFrame::readSettings()
{
    const klvr::Settings settings;
    m_strWMTopLeft = settings.readString(QStringLiteral("WMTopLeft"), klvr::loadString(60012));
    m_strWMTopRight = settings.readString(QStringLiteral("WMTopRight"), klvr::loadString(60013));
    m_strWMBottomCenter = settings.readString(QStringLiteral("WMBottomCenter"), QString());
    m_nMaxImageSize = settings.maxImageSize();
}

void CMainFrame::SetBrushSizeMax(int maximum)
{
    BasicFrameState::SetBrushSizeMax(maximum);
}

void CMainFrame::applyBrushPreset(int presetId)
{
    BasicFrameState::applyBrushPreset(presetId);
}

void CMainFrame::UpdatePreview(const QImage* picture, bool blank)
{
    BasicFrameState::UpdatePreview(picture, blank);
}

void CMainFrame::UpdateColorSwatch()
{
    BasicFrameState::UpdateColorSwatch();
}

bool CMainFrame::onCommand(int id)
{
    if (klvr::tool::isTool(id)) {
        selectTool(id);
        return true;
    }
    if (id >= klvr::brush::VerySmall && id <= klvr::brush::VeryLarge) {
        applyBrushPreset(id);
        return true;
    }
    return false;
}

bool CMainFrame::onUpdateCommand(int id, klvr::CommandState& state)
{
    if (klvr::tool::isTool(id)) {
        state.checkable = true;
        state.checked = m_nTool == id;
        return true;
    }
    if (id >= klvr::brush::VerySmall && id <= klvr::brush::VeryLarge)
        return true;
    return false;
}

#include "app/SettingsCommands.h"

#include "common/CommandIds.h"
#include "common/FrameState.h"
#include "app/ImageSizeDialog.h"
#include "common/Settings.h"
#include "ui/UiPrompt.h"
#include "app/WatermarkDialog.h"

namespace klvr {

SettingsCommands::SettingsCommands(FrameState& frame, UiPrompt& prompt, QWidget* parent,
                                   std::function<void()> redrawAllDocuments)
    : m_frame(frame), m_prompt(prompt), m_parent(parent),
      m_redrawAllDocuments(std::move(redrawAllDocuments))
{
    const auto always = [] { return true; };
    m_commands = {
        {cmd::Watermarks, [this](int) { OnWatermarks(); }, always},
        {cmd::MaxImageSize, [this](int) { OnMaxImageSize(); }, always},
        {cmd::MirrorStrokes, [this](int) { OnMirrorStrokes(); }, always,
         [this](int) { return m_frame.mirrorStrokes(); }},
    };
}

bool SettingsCommands::onCommand(int id)
{
    return m_commands.run(id);
}

bool SettingsCommands::onUpdateCommand(int id, CommandState& state)
{
    return m_commands.update(id, state);
}

void SettingsCommands::OnWatermarks()
{
    CWatermarkDialog dialog(m_parent);
    dialog.m_strTopLeft = m_frame.wmTopLeft();
    dialog.m_strTopRight = m_frame.wmTopRight();
    dialog.m_strBottomCenter = m_frame.wmBottomCenter();
    if (m_prompt.exec(dialog) != QDialog::Accepted)
        return;
    m_frame.setWatermarks(dialog.m_strTopLeft, dialog.m_strTopRight, dialog.m_strBottomCenter);
    Settings settings;
    settings.write(QStringLiteral("WMTopLeft"), dialog.m_strTopLeft);
    settings.write(QStringLiteral("WMTopRight"), dialog.m_strTopRight);
    settings.write(QStringLiteral("WMBottomCenter"), dialog.m_strBottomCenter);
    // Combined pictures carry the texts: rebuild them now rather than on the next edit.
    if (m_redrawAllDocuments)
        m_redrawAllDocuments();
}

// Pictures already open keep their size; the next one loaded is fitted to the new value.
void SettingsCommands::OnMaxImageSize()
{
    CImageSizeDlg dialog(m_frame.maxImageSize(), m_parent);
    if (m_prompt.exec(dialog) != QDialog::Accepted)
        return;
    m_frame.setMaxImageSize(dialog.m_nMaxSize);
    Settings().write(QStringLiteral("MaxImageSize"), dialog.m_nMaxSize);
}

void SettingsCommands::OnMirrorStrokes()
{
    m_frame.setMirrorStrokes(!m_frame.mirrorStrokes());
    Settings().write(QStringLiteral("MirrorStrokes"), m_frame.mirrorStrokes() ? 1 : 0);
    // The After canvases show or hide the mirror axis.
    if (m_redrawAllDocuments)
        m_redrawAllDocuments();
}

} // namespace klvr

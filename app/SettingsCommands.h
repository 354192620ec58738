// The main frame's settings commands: Watermarks (32816), Max image size (32835) and Mirror
// strokes (32840). Each runs
// its dialog and, only on OK, writes the settings store and makes the new values effective.
#pragma once

#include "common/CommandTable.h"

#include <functional>

class QWidget;

namespace klvr {

class FrameState;
class UiPrompt;

class SettingsCommands : public CommandTarget {
public:
    // `redrawAllDocuments` asks every open document to redraw all its views.
    SettingsCommands(FrameState& frame, UiPrompt& prompt, QWidget* parent,
                     std::function<void()> redrawAllDocuments);
    SettingsCommands(const SettingsCommands&) = delete; // the command table points at this object
    SettingsCommands& operator=(const SettingsCommands&) = delete;

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CommandState& state) override;

    void OnWatermarks();
    void OnMaxImageSize();
    // Turns mirrored strokes on or off and keeps the choice in the settings.
    void OnMirrorStrokes();

private:
    FrameState& m_frame;
    UiPrompt& m_prompt;
    QWidget* m_parent;
    std::function<void()> m_redrawAllDocuments;
    CommandTable m_commands;
};

} // namespace klvr

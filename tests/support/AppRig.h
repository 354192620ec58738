// The whole program as a user starts it: the application with its main window, a prompt that
// answers from a script and a device list (no camera unless the test lists some names).
#pragma once

#include "app/DocumentManager.h"
#include "app/KelvaraApp.h"
#include "app/MainFrame.h"
#include "capture/DevMan.h"
#include "support/ScriptedPrompt.h"
#include "view/KelvaraView.h"

#include <QStringList>

#include <optional>

namespace klvr::test {

// A device list whose camera names the test sets.
class ListedDevices : public DevMan {
public:
    QStringList videoInputNames() const override { return names; }
    QStringList names;
};

class AppRig {
public:
    // Makes the application with `hooks` and runs its start sequence as "klvr ARGUMENTS...";
    // false when start-up ended it.
    bool start(const QStringList& arguments = {}, CKelvaraApp::Hooks hooks = {})
    {
        m_app.emplace(prompt, devices, std::move(hooks));
        return m_app->InitInstance(QStringList{QStringLiteral("klvr")} + arguments);
    }

    CKelvaraApp& app() { return *m_app; }
    CMainFrame& frame() const { return *m_app->mainFrame(); }
    DocumentManager& documents() const { return *m_app->documents(); }
    CKelvaraView* view() const { return m_app->documents()->activeView(); }
    CKelvaraDoc* doc() const { return m_app->documents()->activeDocument(); }

    ScriptedPrompt prompt;
    ListedDevices devices;

private:
    std::optional<CKelvaraApp> m_app; // last: it goes first, before the prompt and devices it uses
};

} // namespace klvr::test

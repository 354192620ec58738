#include "app/KelvaraApp.h"
#include "app/OptionsDialog.h"
#include "app/UiPrompt.h"
#include "capture/Capturer.h"
#include "capture/DevMan.h"
#include "capture/PropertiesDlg.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvara Software - KLVR"));
    klvr::UiPrompt prompt;
    klvr::DevMan devices;
    klvr::Capturer capturer(devices, prompt);
    CKelvaraApp::Hooks hooks;
    hooks.startChoice = [&devices](klvr::UiPrompt& p) { return klvr::runStartChoice(p, devices); };
    hooks.capture = [&capturer](klvr::UiPrompt& p, const QStringList&) { return klvr::runCaptureDialog(p, capturer); };
    CKelvaraApp app(prompt, devices, hooks);
    if (!app.InitInstance(QApplication::arguments()))
        return 1;
    return QApplication::exec();
}

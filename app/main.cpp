#include "app/CommandLine.h"
#include "app/KelvaraApp.h"
#include "app/OptionsDialog.h"
#include "ui/UiPrompt.h"
#include "capture/Capturer.h"
#include "capture/DevMan.h"
#include "capture/PropertiesDlg.h"
#include "common/LanguageModules.h"
#include "face/DlibFaceFinder.h"
#include "common/ProcessArguments.h"

#include <QApplication>

#include <cstdio>

namespace {

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char** argv)
{
    // Help and version answer before any window system is needed.
    klvr::ProcessArguments process(argc, argv);
    const klvr::CommandLine early = klvr::parseCommandLine(process.all());
    if (early.action == klvr::CommandLine::Action::Help) {
        print(stdout, klvr::usageText());
        return 0;
    }
    if (early.action == klvr::CommandLine::Action::Version) {
        print(stdout, klvr::versionText() + QLatin1Char('\n'));
        return 0;
    }
    if (early.action == klvr::CommandLine::Action::Languages) {
        // The modules are found as at start-up, from the program's own folder; no window is needed.
        QCoreApplication core(process.toolkitArgc(), argv);
        klvr::LanguageModules modules;
        modules.LoadLanguageModule();
        print(stdout, klvr::languagesText(modules));
        return 0;
    }

    // Never another file than the one named: a name that is no text is refused.
    if (const QString undecodable = process.firstUndecodable(); !undecodable.isEmpty()) {
        print(stderr, QStringLiteral("klvr: ") + klvr::ProcessArguments::undecodableMessage(undecodable) + QLatin1Char('\n'));
        return 1;
    }
    // The toolkit sees only the arguments before "--": a name after it is a name.
    QApplication application(process.toolkitArgc(), argv);
    QApplication::setApplicationName(QStringLiteral("Kelvara Software - KLVR"));
    // The desktop entry's id: the desktop shows the entry's icon and name for the windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kelvara.KLVR"));
    // The toolkit has taken its own options out by now; anything else unknown is an error.
    const QStringList arguments = process.withNames(QApplication::arguments());
    const klvr::CommandLine line = klvr::parseCommandLine(arguments);
    if (line.action == klvr::CommandLine::Action::Error) {
        print(stderr, line.error + QLatin1Char('\n') + klvr::usageText());
        return 2;
    }
    klvr::UiPrompt prompt;
    klvr::DevMan devices;
    klvr::Capturer capturer(devices, prompt);
    CKelvaraApp::Hooks hooks;
    hooks.startChoice = [&devices](klvr::UiPrompt& p) { return klvr::runStartChoice(p, devices); };
    hooks.capture = [&capturer](klvr::UiPrompt& p, const QStringList&) { return klvr::runCaptureDialog(p, capturer); };
    hooks.faceFinder = [] { return klvr::face::makeDlibFaceFinder(klvr::face::faceModelPath()); };
    CKelvaraApp app(prompt, devices, hooks);
    if (!app.InitInstance(arguments))
        return 1;
    if (const auto code = app.exitAtStart())
        return *code;
    return QApplication::exec();
}

#include "app/KelvaraApp.h"
#include "app/UiPrompt.h"
#include "capture/DevMan.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvara Software - KLVR"));
    klvr::UiPrompt prompt;
    klvr::DevMan devices;
    CKelvaraApp app(prompt, devices);
    if (!app.InitInstance(QApplication::arguments()))
        return 1;
    return QApplication::exec();
}

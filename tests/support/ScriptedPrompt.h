// The dialog part of the answering prompt: runs the program's dialogs for the test and answers
// the colour and font choosers; messages and file choosers as ScriptedCorePrompt.
#pragma once

#include "ui/UiPrompt.h"
#include "support/ScriptedCorePrompt.h"

#include <QDialog>
#include <QTest>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace klvr::test {

class ScriptedPrompt : public ScriptedMessages<UiPrompt> {
public:
    int exec(QDialog& dialog) override
    {
        ++dialogsRun;
        if (onShown) {
            // The dialog is really shown, so the test works its controls with real events.
            dialog.show();
            if (!QTest::qWaitForWindowExposed(&dialog))
                qWarning("dialog not exposed");
            onShown(dialog);
            dialog.hide();
            return lastResult = dialog.result();
        }
        return lastResult = onExec ? onExec(dialog) : QDialog::Rejected;
    }
    std::optional<QColor> chooseColor(const QColor& initial) override
    {
        colorsAsked.push_back(initial);
        return colorAnswer;
    }
    std::optional<QFont> chooseFont(const QFont& initial) override
    {
        fontsAsked.push_back(initial);
        return fontAnswer;
    }
    // Records what the program opens; with launcherMissing set the desktop has no launcher.
    bool launchUrl(const QUrl& url) override
    {
        urls << url.toString();
        return !launcherMissing;
    }
    // With realFileDialogs the program's own file dialogs run (through exec()), else the
    // scripted answers stand in for them.
    QString openFileName(const QString& title, const QString& filter) override
    {
        return realFileDialogs ? UiPrompt::openFileName(title, filter) : ScriptedMessages::openFileName(title, filter);
    }
    QString existingFolder(const QString& title) override
    {
        return realFileDialogs ? UiPrompt::existingFolder(title) : ScriptedMessages::existingFolder(title);
    }
    QString saveFileName(const QString& title, const QString& filter, const QString& suffix) override
    {
        return realFileDialogs ? UiPrompt::saveFileName(title, filter, suffix)
                               : ScriptedMessages::saveFileName(title, filter, suffix);
    }

    bool realFileDialogs = false;
    bool launcherMissing = false;

    QStringList urls;
    int dialogsRun = 0;
    int lastResult = -1;
    std::function<int(QDialog&)> onExec;     // answers without showing the dialog
    std::function<void(QDialog&)> onShown;   // acts on the shown dialog
    std::optional<QColor> colorAnswer;
    std::vector<QColor> colorsAsked;
    std::optional<QFont> fontAnswer;
    std::vector<QFont> fontsAsked;
};

// For onShown: hands the dialog to the first handler that is set and takes its type; a dialog
// no handler takes is rejected.
template <typename Dialog>
bool actOnDialogAs(QDialog& dialog, const std::function<void(Dialog&)>& handler)
{
    auto* typed = qobject_cast<Dialog*>(&dialog);
    if (!typed || !handler)
        return false;
    handler(*typed);
    return true;
}

template <typename... Dialogs>
void actOnDialog(QDialog& dialog, const std::function<void(Dialogs&)>&... handlers)
{
    if (!(actOnDialogAs(dialog, handlers) || ...))
        dialog.reject();
}

} // namespace klvr::test

// The dialog part of the answering prompt: runs the program's dialogs for the test and answers
// the colour and font choosers; messages and file choosers as ScriptedCorePrompt.
#pragma once

#include "ui/UiPrompt.h"
#include "support/ScriptedCorePrompt.h"

#include <QDialog>
#include <QTest>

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
    void openUrl(const QString& address) override { urls << address; }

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

} // namespace klvr::test

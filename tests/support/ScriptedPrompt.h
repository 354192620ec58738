// A prompt that answers instead of the user and records what it was asked.
#pragma once

#include "app/UiPrompt.h"

#include <QDialog>
#include <QStringList>
#include <QTest>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace klvr::test {

class ScriptedPrompt : public UiPrompt {
public:
    struct Message {
        Icon icon;
        QString text;
    };

    Answer message(Icon icon, const QString& text, Buttons = Buttons::Ok) override
    {
        messages.push_back({icon, text});
        return answers.empty() ? Answer::Ok : pop(answers);
    }
    QString openFileName(const QString& title, const QString& filter) override
    {
        fileDialogs << title + QLatin1Char('|') + filter;
        return fileNames.empty() ? QString() : pop(fileNames);
    }
    QString existingFolder(const QString& title) override
    {
        folderDialogs << title;
        return folders.empty() ? QString() : pop(folders);
    }
    QString saveFileName(const QString& title, const QString& filter, const QString& suffix) override
    {
        saveDialogs << title + QLatin1Char('|') + filter + QLatin1Char('|') + suffix;
        return saveNames.empty() ? QString() : pop(saveNames);
    }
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

    std::vector<Message> messages;
    std::deque<Answer> answers;
    std::deque<QString> fileNames;
    std::deque<QString> folders;
    std::deque<QString> saveNames;
    QStringList fileDialogs;
    QStringList folderDialogs;
    QStringList saveDialogs;
    QStringList urls;
    int dialogsRun = 0;
    int lastResult = -1;
    std::function<int(QDialog&)> onExec;     // answers without showing the dialog
    std::function<void(QDialog&)> onShown;   // acts on the shown dialog
    std::optional<QColor> colorAnswer;
    std::vector<QColor> colorsAsked;
    std::optional<QFont> fontAnswer;
    std::vector<QFont> fontsAsked;

private:
    template <typename T>
    static T pop(std::deque<T>& queue)
    {
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

} // namespace klvr::test

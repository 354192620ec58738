// A prompt that answers instead of the user and records what it was asked.
#pragma once

#include "app/UiPrompt.h"

#include <QDialog>
#include <QStringList>

#include <deque>
#include <functional>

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
    int exec(QDialog& dialog) override
    {
        ++dialogsRun;
        return onExec ? onExec(dialog) : QDialog::Rejected;
    }
    void openUrl(const QString& address) override { urls << address; }

    std::vector<Message> messages;
    std::deque<Answer> answers;
    std::deque<QString> fileNames;
    std::deque<QString> folders;
    QStringList fileDialogs;
    QStringList folderDialogs;
    QStringList urls;
    int dialogsRun = 0;
    std::function<int(QDialog&)> onExec;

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

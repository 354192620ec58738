// The core part of the answering prompt: it answers message boxes and the file and folder
// choosers instead of the user and records what it was asked. Needs no widgets, so the core's
// tests run against klvr_core alone.
#pragma once

#include "common/Prompt.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace klvr::test {

// `Base` is the prompt interface answered: Prompt for the core, UiPrompt for the dialogs
// (see ScriptedPrompt.h).
template <typename Base>
class ScriptedMessages : public Base {
public:
    using Icon = Prompt::Icon;
    using Buttons = Prompt::Buttons;
    using Answer = Prompt::Answer;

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

    std::vector<Message> messages;
    std::deque<Answer> answers;
    std::deque<QString> fileNames;
    std::deque<QString> folders;
    std::deque<QString> saveNames;
    QStringList fileDialogs;
    QStringList folderDialogs;
    QStringList saveDialogs;

protected:
    template <typename T>
    static T pop(std::deque<T>& queue)
    {
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// The core prompt also answers the image-set Save dialog and the close question, which the
// dialog prompt (ScriptedPrompt) runs as real dialogs.
class ScriptedCorePrompt : public ScriptedMessages<Prompt> {
public:
    std::optional<ImageSetChoice> imageSetDialog(const ImageSetOffer& offer) override
    {
        offers.push_back(offer);
        return setChoices.empty() ? std::nullopt : pop(setChoices);
    }
    bool confirmClose(const QString& title) override
    {
        ++closeQuestions;
        closeTitles << title;
        return closeAnswers.empty() ? false : pop(closeAnswers);
    }

    std::vector<ImageSetOffer> offers;
    std::deque<std::optional<ImageSetChoice>> setChoices; // an empty one cancels
    int closeQuestions = 0;
    QStringList closeTitles;
    std::deque<bool> closeAnswers; // none left: "Go back"
};

} // namespace klvr::test

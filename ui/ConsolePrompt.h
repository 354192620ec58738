// The prompt of a run without windows (`klvr --print`): what a message box would say goes to
// standard error as one line, nothing waits for an answer, and every question is declined.
#pragma once

#include "ui/UiPrompt.h"

namespace klvr {

class ConsolePrompt : public UiPrompt {
public:
    Answer message(Icon icon, const QString& text, Buttons buttons = Buttons::Ok) override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString existingFolder(const QString& title) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& suffix) override;
    std::optional<ImageSetChoice> imageSetDialog(const ImageSetOffer& offer) override;
    bool confirmClose(const QString& title) override;
    int exec(QDialog& dialog) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;
    bool launchUrl(const QUrl& url) override;
};

} // namespace klvr

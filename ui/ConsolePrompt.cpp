/*
 * Stands in for the dialogs of a windowed run: messages are printed to standard error, and
 * requests for a file, a choice or a dialog return at once with the result of a cancelled one.
 * Callers therefore need no special path for a run without windows.
 */
#include "ui/ConsolePrompt.h"

#include <QDialog>
#include <QUrl>

#include <cstdio>

namespace klvr {

Prompt::Answer ConsolePrompt::message(Icon, const QString& text, Buttons buttons)
{
    // One line per message: the box's line breaks become blanks.
    const QString line = text.simplified();
    // The text is passed as an argument, not as the format, so a percent sign in it prints
    // unchanged.
    std::fprintf(stderr, "klvr: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    // Picks the most cautious answer the buttons offer: Cancel where there is one, otherwise No,
    // and Ok only when it is the sole button.
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel: return Answer::Cancel;
    }
    return Answer::Cancel;
}

QString ConsolePrompt::openFileName(const QString&, const QString&)
{
    // An empty name is also what a cancelled file dialog gives.
    return {};
}

QString ConsolePrompt::existingFolder(const QString&)
{
    return {};
}

QString ConsolePrompt::saveFileName(const QString&, const QString&, const QString&)
{
    return {};
}

std::optional<ImageSetChoice> ConsolePrompt::imageSetDialog(const ImageSetOffer&)
{
    return std::nullopt;
}

bool ConsolePrompt::confirmClose(const QString&)
{
    // A run without windows changes no job, so there is nothing to keep.
    return true;
}

int ConsolePrompt::exec(QDialog&)
{
    // The dialog is never shown; callers see it as dismissed.
    return QDialog::Rejected;
}

std::optional<QColor> ConsolePrompt::chooseColor(const QColor&)
{
    return std::nullopt;
}

std::optional<QFont> ConsolePrompt::chooseFont(const QFont&)
{
    return std::nullopt;
}

bool ConsolePrompt::launchUrl(const QUrl&)
{
    return false;
}

} // namespace klvr

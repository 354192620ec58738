// The widget side of the prompt seam: message boxes, file and folder choosers and modal
// dialogs. Tests derive from it and answer instead of the user.
#pragma once

#include "common/Prompt.h"

#include <QColor>
#include <QFont>
#include <QSize>

#include <optional>

class QDialog;
class QUrl;
class QFileDialog;
class QWidget;

namespace klvr {

class UiPrompt : public Prompt {
public:
    explicit UiPrompt(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParentWidget(QWidget* parent) { m_parent = parent; }
    QWidget* parentWidget() const { return m_parent; }

    Answer message(Icon icon, const QString& text, Buttons buttons = Buttons::Ok) override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString existingFolder(const QString& title) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& suffix) override;
    // Run CSaveDialog and CSaveConfirmDlg through exec().
    std::optional<ImageSetChoice> imageSetDialog(const ImageSetOffer& offer) override;
    bool confirmClose(const QString& title) override;

    // Where the next file or folder chooser starts: a folder chooser in the parent of `path`
    // with `path` selected, a file chooser in `path`'s folder (or in `path`, a folder). Until
    // set, choosers start in the home folder; each accepted chooser sets it to its choice.
    void setChooserStart(const QString& path) { m_chooserStart = path; }
    QString chooserStart() const { return m_chooserStart; }

    // Runs a modal dialog; returns QDialog::Accepted or QDialog::Rejected.
    virtual int exec(QDialog& dialog);
    virtual std::optional<QColor> chooseColor(const QColor& initial);
    virtual std::optional<QFont> chooseFont(const QFont& initial);
    // Opens an address (a web page or a local file's path) in the user's browser; where the
    // desktop has no program for it, a message tells the user and shows the address to copy.
    // False when it did not open.
    bool openUrl(const QString& address);
    // Hands the address to the desktop's launcher; false when none took it.
    virtual bool launchUrl(const QUrl& url);

    // The size file dialogs open at (within the screen): names and types show whole.
    static constexpr QSize kFileDialogSize{860, 520};
    // Sets a file dialog up as every chooser of the program opens.
    void prepareFileDialog(QFileDialog& dialog);

private:
    // Runs a prepared file dialog through exec(); the chosen path, or empty when cancelled.
    QString runFileDialog(QFileDialog& dialog);

    QWidget* m_parent = nullptr;
    QString m_chooserStart;
};

} // namespace klvr

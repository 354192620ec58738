// The one seam through which the program asks the user anything: message boxes and the
// platform's file and folder choosers. The application installs the real one; tests install
// one that answers from a script.
#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace klvr {

// What the Save dialog of an image set offers: a folder name and the two sizes (each the
// upper limit and the aspect base of its pair).
struct ImageSetOffer {
    QString folderName;
    QSize size;          // before and after
    QSize combinedSize;
};

// What the user chose in it.
struct ImageSetChoice {
    QString savePath;    // the parent folder
    QString folderName;
    QSize size;
    QSize combinedSize;
};

class Prompt {
public:
    enum class Icon { Information, Question, Warning, Error };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompt() = default;

    // A topmost message box.
    virtual Answer message(Icon icon, const QString& text, Buttons buttons = Buttons::Ok) = 0;
    // A file-open dialog; an empty result means cancelled.
    virtual QString openFileName(const QString& title, const QString& filter) = 0;
    // A folder picker; an empty result means cancelled.
    virtual QString existingFolder(const QString& title) = 0;
    // A save-file dialog that asks before replacing a file and adds `suffix` to a name typed
    // without one; an empty result means cancelled.
    virtual QString saveFileName(const QString& title, const QString& filter, const QString& suffix) = 0;
    // The Save dialog of an image set; nothing when cancelled.
    virtual std::optional<ImageSetChoice> imageSetDialog(const ImageSetOffer& offer) = 0;
    // The close question for the modified job titled `title`: true ("Yes quit") lets it close.
    virtual bool confirmClose(const QString& title) = 0;
};

} // namespace klvr

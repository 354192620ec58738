/*
 * Asks the user through modal Qt dialogs; the choosers hand back an empty string or no value when
 * the user declines. The three path choosers differ only in how they set up their QFileDialog:
 * runFileDialog() then sizes it, picks its start folder, runs it and remembers the choice for the
 * next chooser. exec() and launchUrl() are virtual, so a subclass can answer in place of the user;
 * message() and the colour and font choosers run their Qt dialogs directly.
 */
#include "ui/UiPrompt.h"

#include "ui/SaveConfirmDialog.h"
#include "ui/SaveDialog.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>
#include <QUrl>

namespace klvr {

Prompt::Answer UiPrompt::message(Icon icon, const QString& text, Buttons buttons)
{
    // Indexed by the number of the Icon, so the order must match that enum, and a new icon needs
    // an entry here.
    static constexpr QMessageBox::Icon kIcons[] = {QMessageBox::Information, QMessageBox::Question,
                                                   QMessageBox::Warning, QMessageBox::Critical};
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok: standard = QMessageBox::Ok; break;
    case Buttons::OkCancel: standard = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: standard = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    QMessageBox box(kIcons[static_cast<int>(icon)], loadString(klvr::str::AppTitle), text, standard, m_parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Escape and the close box count as a button too: Cancel where there is one, No in a Yes/No
    // box, Ok in a box with Ok alone.
    switch (box.exec()) {
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Ok;
    }
}

void UiPrompt::prepareFileDialog(QFileDialog& dialog)
{
    // The toolkit's own dialog, so that its size and columns are ours to set (and its filters
    // match names regardless of case).
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    // Room for a long name beside its size, type and date, within the screen.
    QSize size(kFileDialogSize);
    // On a screen with 800 x 600 available, nine tenths are 720 x 540, so the dialog opens at 720
    // x 520. Without a screen the full size stands.
    if (const QScreen* screen = m_parent ? m_parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog.resize(size);
    // Only the toolkit's own dialog has this view, so the option above must be set first.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // Size, type and date as wide as their texts; the name takes the rest.
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        // This sets all columns at once, so the line for column 0 has to follow it.
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

QString UiPrompt::runFileDialog(QFileDialog& dialog)
{
    prepareFileDialog(dialog);
    // Not the process's working folder: where the user chose last, else home.
    const QFileInfo start(m_chooserStart.isEmpty() ? QDir::homePath() : m_chooserStart);
    // For /home/u/pics a folder chooser opens in /home/u with pics selected. A file chooser last
    // used on /home/u/a.png takes the other branch and opens in /home/u.
    if (dialog.fileMode() == QFileDialog::Directory && !m_chooserStart.isEmpty()) {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    } else {
        dialog.setDirectory(start.isDir() ? start.absoluteFilePath() : start.absolutePath());
    }
    // An overridden exec() may accept with nothing selected; constFirst() needs a list that is not
    // empty.
    if (exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // A full path typed into the name field counts as much as one clicked.
    m_chooserStart = dialog.selectedFiles().constFirst();
    return m_chooserStart;
}

QString UiPrompt::openFileName(const QString& title, const QString& filter)
{
    QFileDialog dialog(m_parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog);
}

QString UiPrompt::existingFolder(const QString& title)
{
    QFileDialog dialog(m_parent, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return runFileDialog(dialog);
}

QString UiPrompt::saveFileName(const QString& title, const QString& filter, const QString& suffix)
{
    QFileDialog dialog(m_parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    return runFileDialog(dialog);
}

std::optional<ImageSetChoice> UiPrompt::imageSetDialog(const ImageSetOffer& offer)
{
    CSaveDialog dialog(*this, offer.folderName, offer.size, offer.combinedSize, m_parent);
    if (exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

bool UiPrompt::confirmClose(const QString& title)
{
    CSaveConfirmDlg dialog(title, m_parent);
    return exec(dialog) == QDialog::Accepted;
}

int UiPrompt::exec(QDialog& dialog)
{
    return dialog.exec();
}

std::optional<QColor> UiPrompt::chooseColor(const QColor& initial)
{
    const QColor color = QColorDialog::getColor(initial, m_parent);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

std::optional<QFont> UiPrompt::chooseFont(const QFont& initial)
{
    // A cancelled font dialog returns the initial font, so only the flag tells that from a real
    // choice.
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, m_parent);
    if (!ok)
        return std::nullopt;
    return font;
}

bool UiPrompt::openUrl(const QString& address)
{
    const QUrl url(address);
    if (launchUrl(url))
        return true;
    const QString shown = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    QMessageBox box(QMessageBox::Information, loadString(klvr::str::AppTitle),
                    formatString(loadString(klvr::str::NoUrlLauncher), shown), QMessageBox::Ok, m_parent);
    // The address is for copying: the text can be selected with the mouse and the keyboard.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setObjectName(QStringLiteral("noUrlLauncher"));
    exec(box);
    return false;
}

bool UiPrompt::launchUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace klvr

// The Save dialog of an image set: the parent folder (typed, or chosen with Browse), the folder
// name and the two paired sizes (before-and-after, combined). Each pair keeps the aspect of the
// size it was offered and never exceeds it; Save is offered only while no size is 0. The
// dialog starts in the parent folder used last and remembers the one it is saved with.
#pragma once

#include "common/Prompt.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class CSaveDialog : public QDialog {
    Q_OBJECT
public:
    // `prompt` runs the folder chooser of Browse.
    CSaveDialog(klvr::Prompt& prompt, const QString& folderName, QSize size, QSize combinedSize,
                QWidget* parent = nullptr);

    void accept() override;
    // What the dialog returns once accepted.
    klvr::ImageSetChoice choice() const;

    // The parent folder offered first: the one used last, else the desktop folder, else the
    // home folder.
    static QString defaultSavePath();

    QString m_strSavePath;
    QString m_strFolderName;
    int m_nMaxWidth = 0;
    int m_nMaxHeight = 0;
    int m_nMaxCombinedWidth = 0;
    int m_nMaxCombinedHeight = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nCombinedWidth = 0;
    int m_nCombinedHeight = 0;

private:
    class SizeEdit;

    void OnBrowse();
    // The typed parent folder as a clean full path, made when it does not exist yet; empty
    // (after telling the user why) when it cannot be used.
    QString usableSavePath();
    void updateSaveButton();
    // Sets a member and its edit, and the other member of its pair by the aspect rule.
    void sizeChanged(SizeEdit& edit, int value);

    klvr::Prompt& m_prompt;
    QLineEdit* m_editSavePath = nullptr;    // 1022
    QLineEdit* m_editFolderName = nullptr;  // 1031
    SizeEdit* m_width = nullptr;            // 1021 / 1024
    SizeEdit* m_height = nullptr;           // 1023 / 1025
    SizeEdit* m_combinedWidth = nullptr;    // 1026 / 1027
    SizeEdit* m_combinedHeight = nullptr;   // 1029 / 1028
    QPushButton* m_saveButton = nullptr;    // 1
};

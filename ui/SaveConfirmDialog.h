// The close question for a modified job, which it names by its title: "Yes quit" lets it
// close (accepted); "Go back", Escape and the close box keep it open (rejected). Nothing is
// saved either way.
#pragma once

#include <QDialog>

class CSaveConfirmDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSaveConfirmDlg(const QString& title, QWidget* parent = nullptr);
};

// The Watermarks dialog: the three texts drawn on combined and printed pictures. The caller
// fills the members before showing it and reads them back after OK.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

class CWatermarkDialog : public QDialog {
    Q_OBJECT
public:
    explicit CWatermarkDialog(QWidget* parent = nullptr);

    // The members reach the edits when the dialog is first shown.
    void setVisible(bool visible) override;
    void accept() override;

    QString m_strTopLeft;
    QString m_strTopRight;
    QString m_strBottomCenter;

private:
    void OnInitDialog();

    QLineEdit* m_editTopLeft = nullptr;     // 1018
    QLineEdit* m_editTopRight = nullptr;    // 1016
    QLineEdit* m_editBottomCenter = nullptr; // 1017
    bool m_initialised = false;
};

// The Text Tool dialog: a multi-line text box and a "Font..." button.
#pragma once

#include <QDialog>
#include <QFont>

class QPlainTextEdit;

class CTextToolDialog : public QDialog {
    Q_OBJECT
public:
    explicit CTextToolDialog(QWidget* parent = nullptr);

    // The typed text (lines separated by "\n") and the font the text box showed at OK.
    QString text() const;
    QFont textFont() const;
    QPlainTextEdit* textBox() const { return m_textBox; }

private:
    QPlainTextEdit* m_textBox = nullptr;
};

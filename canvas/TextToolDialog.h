// The Text Tool dialog: a multi-line text box and a "Font..." button.
#pragma once

#include <QDialog>
#include <QFont>

class QPlainTextEdit;
class QPushButton;

namespace klvr {
class UiPrompt;
}

class CTextToolDialog : public QDialog {
    Q_OBJECT
public:
    // The font chooser is asked through `prompt`.
    explicit CTextToolDialog(klvr::UiPrompt& prompt, QWidget* parent = nullptr);

    // The typed text (lines separated by "\n") and the font the text box showed at OK.
    QString text() const;
    QFont textFont() const;
    QPlainTextEdit* textBox() const { return m_textBox; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* fontButton() const { return m_fontButton; }

public slots:
    void accept() override;
    // "Font...": the chooser starts at the text box's font; its answer becomes that font.
    void onFont();

private:
    klvr::UiPrompt& m_prompt;
    QPlainTextEdit* m_textBox = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_fontButton = nullptr;
    QFont m_textFont;
};

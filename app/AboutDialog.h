// The about box: program name, maker, version, and a small greeting for two code words
// typed with Ctrl held down.
#pragma once

#include <QDialog>

class QLabel;

namespace klvr {
class Prompt;
}

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(klvr::Prompt& prompt, QWidget* parent = nullptr);
    QString versionText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    klvr::Prompt& m_prompt;
    QLabel* m_version = nullptr;
    QString m_typed;
};

// The start-choice dialog, shown before the main window when no file is named on the command
// line: how to begin (an image, a workspace, the webcam, or nothing). It only records the
// answer; the New command carries it out once the main window exists.
#pragma once

#include <QDialog>

class QRadioButton;

namespace klvr {
class DevMan;
class UiPrompt;
} // namespace klvr

class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    // Start choices: 0 open nothing, 1 an image file, 2 a workspace, 3 a webcam capture.
    // `startChoice` is written on OK and by "Just take me to the software"; Escape leaves it.
    COptionsDlg(int& startChoice, const klvr::DevMan& devices, QWidget* parent = nullptr);

private:
    void OnInitDialog(const klvr::DevMan& devices);
    void OnOK();
    void OnJustTheSoftware();

    int& m_nStartChoice;
    QRadioButton* m_image = nullptr;     // 1025
    QRadioButton* m_workspace = nullptr; // 1029
    QRadioButton* m_webcam = nullptr;    // 1026
};

namespace klvr {

// Runs the start-choice dialog through `prompt` and returns the choice, 0 when it was escaped.
int runStartChoice(UiPrompt& prompt, const DevMan& devices);

} // namespace klvr

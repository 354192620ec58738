// The capture dialog (155): pick a camera, watch it live, adjust it, and Grab one frame for a
// new job or Cancel. Opening stops whatever ran and starts the first camera; closing stops the
// camera and detaches the preview, so the frame buffer is still when the new job reads it.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace klvr {
class CapturePreview;
class Capturer;
class UiPrompt;
} // namespace klvr

class CPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    CPropertiesDlg(klvr::Capturer& capturer, klvr::UiPrompt& prompt, QWidget* parent = nullptr);
    ~CPropertiesDlg() override;

    void done(int result) override;

private:
    void OnInitDialog();
    void OnDeviceChange();
    void OnProperties();
    void OnVideoSettings();
    void OnOK();
    void OnClose();
    void updateControls();

    klvr::Capturer& m_capturer;
    klvr::UiPrompt& m_prompt;
    QComboBox* m_devices = nullptr;         // 1030
    QPushButton* m_properties = nullptr;    // 1031
    QPushButton* m_videoSettings = nullptr; // 1032
    QPushButton* m_grab = nullptr;          // 1
    klvr::CapturePreview* m_preview = nullptr; // 1047
};

namespace klvr {

// The webcam command's dialog: the grabbed frame (header and rows), or nothing when cancelled.
QByteArray runCaptureDialog(UiPrompt& prompt, Capturer& capturer);

} // namespace klvr

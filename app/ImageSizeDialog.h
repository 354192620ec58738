// The Max image size dialog: the largest side, in pixels, that a picture is scaled down to when
// it is loaded. The caller passes its value in and reads m_nMaxSize back after OK.
#pragma once

#include <QDialog>

class QLabel;
class QSlider;

class CImageSizeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CImageSizeDlg(int maxSize, QWidget* parent = nullptr);

    // Always what the slider shows (so a stored value outside its range reads back clamped).
    int m_nMaxSize;

private:
    void OnInitDialog();
    void OnSliderMoved();
    void OnResetToDefault();

    QSlider* m_slider = nullptr; // 1017
    QLabel* m_label = nullptr;   // 1035
};

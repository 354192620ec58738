// "Video Settings..." of the capture dialog: the camera's resolution, frame rate and pixel
// format, chosen among the modes the camera offers. Each list offers only what fits the
// choices above it, so every choice is a mode the camera has.
#pragma once

#include "capture/Camera.h"

#include <QDialog>

class QComboBox;

class CVideoSettingsDlg : public QDialog {
    Q_OBJECT
public:
    CVideoSettingsDlg(QList<klvr::VideoMode> modes, const klvr::VideoMode& current, QWidget* parent = nullptr);

    // The mode chosen.
    klvr::VideoMode mode() const;

private:
    void fillRates();
    void fillFormats();
    QList<klvr::VideoMode> matching(bool sameRate) const;

    QList<klvr::VideoMode> m_modes;
    QComboBox* m_resolution = nullptr;
    QComboBox* m_rate = nullptr;
    QComboBox* m_format = nullptr;
};

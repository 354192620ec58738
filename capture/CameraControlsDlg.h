// "Properties..." of the capture dialog: a slider for each setting the camera offers
// (exposure, white balance, focus, zoom, brightness), with "Auto" where the camera can set it
// itself. Changes apply at once, so the live picture shows them.
#pragma once

#include "capture/Camera.h"

#include <QDialog>

class QGridLayout;

class CCameraControlsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCameraControlsDlg(klvr::Camera& camera, QWidget* parent = nullptr);

    // The caption of a control, as its row shows it.
    static QString controlName(klvr::CameraControl::Kind kind);

private:
    void addRow(QGridLayout& grid, int row, const klvr::CameraControl& control);

    klvr::Camera& m_camera;
};

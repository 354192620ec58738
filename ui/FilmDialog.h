// The choices of File > "Export Film...": the film's length, its width (the height follows
// the picture's aspect), frames a second, and whether it goes there and back.
#pragma once

#include "film/FilmTiming.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace klvr {

class FilmDialog : public QDialog {
    Q_OBJECT
public:
    // `working`: the job's size, the largest the film can be.
    FilmDialog(QSize working, const film::FilmOptions& initial, QWidget* parent = nullptr);

    film::FilmOptions options() const;

private:
    void showHeight();

    QSize m_working;
    QDoubleSpinBox* m_seconds = nullptr;
    QSpinBox* m_width = nullptr;
    QLabel* m_height = nullptr;
    QSpinBox* m_fps = nullptr;
    QCheckBox* m_thereAndBack = nullptr;
};

} // namespace klvr

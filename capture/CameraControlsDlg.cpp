/*
 * Builds one row per control the camera lists and sends each change straight to the camera. The
 * rows are made once, in the constructor, from the values and ranges reported at that moment. In a
 * row, the slider's whole-number position is turned into a value in the control's own range, which
 * goes both to the label and to setControl. The dialog keeps only a reference to the camera, so
 * the camera must outlive it.
 */
#include "capture/CameraControlsDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Kind = klvr::CameraControl::Kind;

// Sliders hold whole numbers, so every range is cut into this many steps, whatever its unit.
constexpr int kSteps = 1000;

QString uiText(const char* source)
{
    return QCoreApplication::translate("klvr", source);
}

// The unit handling implies what the control values are: exposure comes in seconds, so 0.01 reads
// "10.0 ms", and focus as a fraction, so 0.5 reads "50 %".
QString valueText(Kind kind, double value)
{
    switch (kind) {
    case Kind::Exposure: return QStringLiteral("%1 ms").arg(value * 1000, 0, 'f', 1);
    case Kind::WhiteBalance: return QStringLiteral("%1 K").arg(std::lround(value));
    case Kind::Focus: return QStringLiteral("%1 %").arg(std::lround(value * 100));
    case Kind::Zoom: return QStringLiteral("%1\u00d7").arg(value, 0, 'f', 1);
    case Kind::Brightness: return QStringLiteral("%1 EV").arg(value, 0, 'f', 1);
    }
    return {};
}

// Untranslated keys for the widgets' object names, such as "sliderZoom", which stay the same in
// every language, unlike controlName().
const char* objectKey(Kind kind)
{
    switch (kind) {
    case Kind::Exposure: return "Exposure";
    case Kind::WhiteBalance: return "WhiteBalance";
    case Kind::Focus: return "Focus";
    case Kind::Zoom: return "Zoom";
    case Kind::Brightness: return "Brightness";
    }
    return "";
}

} // namespace

CCameraControlsDlg::CCameraControlsDlg(klvr::Camera& camera, QWidget* parent) : QDialog(parent), m_camera(camera)
{
    setWindowTitle(uiText(QT_TRANSLATE_NOOP("klvr", "Properties")));
    auto* grid = new QGridLayout;
    int row = 0;
    for (const klvr::CameraControl& control : camera.controls())
        addRow(*grid, row++, control);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Changes have already reached the camera, so closing takes nothing back.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

QString CCameraControlsDlg::controlName(Kind kind)
{
    switch (kind) {
    case Kind::Exposure: return uiText(QT_TRANSLATE_NOOP("klvr", "Exposure"));
    case Kind::WhiteBalance: return uiText(QT_TRANSLATE_NOOP("klvr", "White balance"));
    case Kind::Focus: return uiText(QT_TRANSLATE_NOOP("klvr", "Focus"));
    case Kind::Zoom: return uiText(QT_TRANSLATE_NOOP("klvr", "Zoom"));
    case Kind::Brightness: return uiText(QT_TRANSLATE_NOOP("klvr", "Brightness"));
    }
    return {};
}

void CCameraControlsDlg::addRow(QGridLayout& grid, int row, const klvr::CameraControl& control)
{
    const QString key = QLatin1String(objectKey(control.kind));
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("slider") + key);
    slider->setRange(0, kSteps);
    const double span = control.maximum - control.minimum;
    // An empty range would divide by zero; the slider then stays at 0. Otherwise a value of 2 in a
    // range of 1 to 5 gives (2 - 1) / 4 * 1000 = 250.
    if (span > 0)
        slider->setValue(static_cast<int>(std::lround((control.value - control.minimum) / span * kSteps)));
    auto* value = new QLabel(valueText(control.kind, control.value), this);
    value->setObjectName(QStringLiteral("value") + key);
    // Room for a long text, so that the column does not change width while a slider moves.
    value->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000.0 ms")));
    grid.addWidget(new QLabel(controlName(control.kind), this), row, 0);
    grid.addWidget(slider, row, 1);
    grid.addWidget(value, row, 2);

    // The inverse of the sum above: position 250 in a range of 1 to 5 gives 1 + 4 * 250 / 1000 =
    // 2. The control is captured by copy because the handlers below run long after the caller's
    // list is gone.
    const auto valueAt = [control, span](int position) { return control.minimum + span * position / kSteps; };
    QCheckBox* automatic = nullptr;
    if (control.canBeAutomatic) {
        automatic = new QCheckBox(uiText(QT_TRANSLATE_NOOP("klvr", "Auto")), this);
        automatic->setObjectName(QStringLiteral("auto") + key);
        automatic->setChecked(control.automatic);
        slider->setEnabled(!control.automatic);
        grid.addWidget(automatic, row, 3);
        // Connected after setChecked, so that filling in the row sends nothing to the camera.
        // Switching Auto off hands over the value at the slider's position, which may differ from
        // what the camera had picked for itself.
        connect(automatic, &QCheckBox::toggled, this, [this, kind = control.kind, slider, valueAt](bool on) {
            slider->setEnabled(!on);
            m_camera.setControl(kind, valueAt(slider->value()), on);
        });
    }
    // Also connected after the starting value is set. It can pass false for automatic because the
    // slider is disabled while Auto is on.
    connect(slider, &QSlider::valueChanged, this, [this, kind = control.kind, value, valueAt](int position) {
        value->setText(valueText(kind, valueAt(position)));
        m_camera.setControl(kind, valueAt(position), false);
    });
}

/*
 * Runs the capture dialog as a cycle of stop, change and run on a shared Capturer. The handlers
 * that switch the camera or its mode stop the capturer, make the change, attach the preview, run
 * it again and call updateControls() to match the buttons to the new state. Grab and Cancel both
 * end in done(), which stops the camera; runCaptureDialog() then reads the frame left in the
 * capturer.
 */
#include "capture/PropertiesDlg.h"

#include "ui/UiPrompt.h"
#include "capture/CameraControlsDlg.h"
#include "capture/CapturePreview.h"
#include "capture/Capturer.h"
#include "capture/DevMan.h"
#include "capture/VideoSettingsDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The literal must also be marked with QT_TRANSLATE_NOOP in this same context, or lupdate does not
// collect it.
QString uiText(const char* source)
{
    return QCoreApplication::translate("klvr", source);
}

QPushButton* button(const char* text, int id, QWidget* parent)
{
    auto* push = new QPushButton(uiText(text), parent);
    push->setObjectName(QStringLiteral("button%1").arg(id));
    // Push buttons in a QDialog are auto-default, so a focused one would take Enter. With that
    // off, Enter is left to Grab, which the constructor makes the default.
    push->setAutoDefault(false);
    return push;
}

} // namespace

CPropertiesDlg::CPropertiesDlg(klvr::Capturer& capturer, klvr::UiPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_capturer(capturer), m_prompt(prompt)
{
    setWindowTitle(uiText(QT_TRANSLATE_NOOP("klvr", "Kelvara Software - KLVR")));

    auto* group = new QGroupBox(uiText(QT_TRANSLATE_NOOP("klvr", "Video Device")), this);
    m_devices = new QComboBox(group);
    m_devices->setObjectName(QStringLiteral("combo1030"));
    m_devices->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_devices->setMinimumContentsLength(20);
    m_properties = button(QT_TRANSLATE_NOOP("klvr", "Properties..."), 1031, group);
    m_videoSettings = button(QT_TRANSLATE_NOOP("klvr", "Video Settings..."), 1032, group);
    m_preview = new klvr::CapturePreview(group);
    m_preview->setObjectName(QStringLiteral("static1047"));

    auto* deviceRow = new QHBoxLayout;
    deviceRow->addWidget(m_devices, 1);
    deviceRow->addWidget(m_properties);
    deviceRow->addWidget(m_videoSettings);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(deviceRow);
    groupLayout->addWidget(m_preview, 1);

    m_grab = button(QT_TRANSLATE_NOOP("klvr", "Grab"), 1, this);
    m_grab->setDefault(true);
    QPushButton* cancel = button(QT_TRANSLATE_NOOP("klvr", "Cancel"), 2, this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_grab);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    // The dialog is 346 x 262 dialog units (a quarter of the average character width across,
    // an eighth of the font height down), the preview 270 x 210 of them.
    const QFontMetrics metrics(font());
    // Multiplying before dividing keeps the precision: with characters 7 wide and a font 16 high,
    // the preview is 270 * 7 / 4 = 472 by 210 * 16 / 8 = 420 pixels.
    m_preview->setMinimumSize(270 * metrics.averageCharWidth() / 4, 210 * metrics.height() / 8);
    resize(QSize(346 * metrics.averageCharWidth() / 4, 262 * metrics.height() / 8).expandedTo(sizeHint()));

    connect(m_properties, &QPushButton::clicked, this, &CPropertiesDlg::OnProperties);
    connect(m_videoSettings, &QPushButton::clicked, this, &CPropertiesDlg::OnVideoSettings);
    connect(m_grab, &QPushButton::clicked, this, &CPropertiesDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CPropertiesDlg::reject);
    connect(&m_capturer, &klvr::Capturer::stateChanged, this, &CPropertiesDlg::updateControls);

    // The combo box is connected only after this first fill, since adding items changes its index
    // and would run OnDeviceChange() halfway through.
    OnInitDialog();
    connect(m_devices, &QComboBox::currentIndexChanged, this, &CPropertiesDlg::OnDeviceChange);
}

CPropertiesDlg::~CPropertiesDlg()
{
    // Cut off first, so a state change caused by OnClose() does not reach updateControls() during
    // destruction. The OnClose() call covers a dialog destroyed without passing through done().
    m_capturer.disconnect(this);
    OnClose();
}

void CPropertiesDlg::OnInitDialog()
{
    m_capturer.Stop();
    m_devices->addItems(m_capturer.devices().videoInputNames());
    m_devices->setCurrentIndex(0);
    if (m_devices->count() == 0) {
        m_prompt.message(klvr::Prompt::Icon::Error, uiText(QT_TRANSLATE_NOOP("klvr", "No video capture device found!")));
        m_devices->setEnabled(false);
    } else {
        m_capturer.SelectDevice(m_devices->currentText());
        m_capturer.AttachVideoWindow(m_preview);
    }
    m_capturer.Run();
    updateControls();
}

void CPropertiesDlg::OnDeviceChange()
{
    // The device is switched only while the capturer is stopped and has no preview attached.
    m_capturer.Stop();
    m_capturer.AttachVideoWindow(nullptr);
    m_capturer.SelectDevice(m_devices->currentText());
    m_capturer.AttachVideoWindow(m_preview);
    m_capturer.Run();
    updateControls();
}

void CPropertiesDlg::OnProperties()
{
    if (klvr::Camera* camera = m_capturer.camera()) {
        CCameraControlsDlg controls(*camera, this);
        m_prompt.exec(controls);
    }
}

void CPropertiesDlg::OnVideoSettings()
{
    klvr::Camera* camera = m_capturer.camera();
    if (!camera)
        return;
    // Stopped while the user chooses, so the mode is set on a capturer at rest. Cancel skips
    // SetVideoMode() and just starts the camera again.
    m_capturer.Stop();
    CVideoSettingsDlg settings(camera->modes(), camera->mode(), this);
    if (m_prompt.exec(settings) == QDialog::Accepted)
        m_capturer.SetVideoMode(settings.mode());
    m_capturer.AttachVideoWindow(m_preview);
    m_capturer.Run();
    updateControls();
}

void CPropertiesDlg::OnOK()
{
    // The buffer keeps the frame on screen now; nothing after it is copied.
    m_capturer.clearLiveFlag();
    accept();
}

void CPropertiesDlg::done(int result)
{
    // Closing the window arrives here too, through reject().
    QDialog::done(result);
    OnClose();
}

void CPropertiesDlg::OnClose()
{
    m_capturer.Stop();
    m_capturer.AttachVideoWindow(nullptr);
}

void CPropertiesDlg::updateControls()
{
    // Without a camera all three buttons are off. An empty list of controls or modes also disables
    // its button, as the dialog behind it would have nothing to offer.
    const klvr::Camera* camera = m_capturer.camera();
    m_properties->setEnabled(camera && !camera->controls().isEmpty());
    m_videoSettings->setEnabled(camera && !camera->modes().isEmpty());
    // Grab only what this dialog showed: an older frame in the buffer is not what the user sees.
    m_grab->setEnabled(camera && m_capturer.isLive() && m_capturer.framesCopiedSinceStart() > 0);
}

namespace klvr {

QByteArray runCaptureDialog(UiPrompt& prompt, Capturer& capturer)
{
    CPropertiesDlg dialog(capturer, prompt, prompt.parentWidget());
    if (prompt.exec(dialog) != QDialog::Accepted)
        return {};
    // An accept() has gone through done() by now, so the capturer is stopped. The result is built
    // before the dialog's destructor runs.
    return capturer.frame();
}

} // namespace klvr

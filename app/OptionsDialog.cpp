#include "app/OptionsDialog.h"

#include "ui/UiPrompt.h"
#include "capture/DevMan.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QRadioButton* choice(const char* text, const char* name, QWidget* parent, QButtonGroup* group)
{
    auto* radio = new QRadioButton(QCoreApplication::translate("klvr", text), parent);
    radio->setObjectName(QLatin1String(name));
    group->addButton(radio);
    return radio;
}

} // namespace

COptionsDlg::COptionsDlg(int& startChoice, const klvr::DevMan& devices, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), // no close box
      m_nStartChoice(startChoice)
{
    setWindowTitle(QCoreApplication::translate("klvr", "Kelvara Software - KLVR"));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto* justTheSoftware = new QPushButton(
        QCoreApplication::translate("klvr", "Just take me to the software"), this);
    justTheSoftware->setObjectName(QStringLiteral("button1030"));
    justTheSoftware->setMinimumHeight(justTheSoftware->sizeHint().height() * 3 / 2);
    layout->addWidget(justTheSoftware);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* group = new QButtonGroup(this);
    m_image = choice(QT_TRANSLATE_NOOP("klvr", "Upload an image from your computer"), "radio1025", this, group);
    m_workspace = choice(QT_TRANSLATE_NOOP("klvr", "Upload a workspace"), "radio1029", this, group);
    m_webcam = choice(QT_TRANSLATE_NOOP("klvr", "Go to your webcam to capture an image"), "radio1026", this, group);
    layout->addWidget(m_image);
    layout->addWidget(m_workspace);
    layout->addWidget(m_webcam);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    layout->addWidget(buttons);

    connect(ok, &QPushButton::clicked, this, &COptionsDlg::OnOK);
    connect(justTheSoftware, &QPushButton::clicked, this, &COptionsDlg::OnJustTheSoftware);
    OnInitDialog(devices);
}

void COptionsDlg::OnInitDialog(const klvr::DevMan& devices)
{
    m_image->setChecked(true);
    // Only whether a camera exists matters here; the capture dialog lists them later.
    m_webcam->setEnabled(!devices.videoInputNames().isEmpty());
}

void COptionsDlg::OnOK()
{
    if (m_image->isChecked())
        m_nStartChoice = 1;
    else if (m_workspace->isChecked())
        m_nStartChoice = 2;
    else if (m_webcam->isChecked())
        m_nStartChoice = 3;
    accept();
}

void COptionsDlg::OnJustTheSoftware()
{
    m_nStartChoice = 0;
    accept();
}

namespace klvr {

int runStartChoice(UiPrompt& prompt, const DevMan& devices)
{
    int startChoice = 0;
    COptionsDlg dialog(startChoice, devices);
    prompt.exec(dialog);
    return startChoice;
}

} // namespace klvr

/*
 * Builds the dialog in code and lets the user pick a size limit with a slider. The slider holds
 * the value: each change goes through OnSliderMoved, which copies it to m_nMaxSize and to the
 * label. Reset moves the slider too, so it takes the same path. Cancel does not put the old number
 * back into m_nMaxSize, so the caller must look at the dialog's result before using it.
 */
#include "app/ImageSizeDialog.h"

#include "common/Settings.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The parent owns the label. Word wrap lets the long texts fit the dialog's width instead of
// stretching it.
QLabel* paragraph(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // keeps the text's double blanks
    label->setWordWrap(true);
    return label;
}

QFrame* rule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

CImageSizeDlg::CImageSizeDlg(int maxSize, QWidget* parent) : QDialog(parent), m_nMaxSize(maxSize)
{
    setWindowTitle(QCoreApplication::translate("klvr", "Image size performance"));
    setMinimumWidth(460);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paragraph(QCoreApplication::translate("klvr",
        "Performance of the KLVR depends on image size. Smaller image will allow better performance, "
        "but larger image will put more strain on your computer."), this));
    layout->addWidget(paragraph(QCoreApplication::translate("klvr",
        "Large images loaded in the KLVR are automatically resized to the pixel length setting below, "
        "so largest dimension of your image, will equal  the setting below."), this));
    layout->addWidget(paragraph(QCoreApplication::translate("klvr",
        "You may want to increase or decrease this setting, depending on the power of your computer. "
        "We found that the default setting of 820 pixels is suitable for most computer."), this));
    layout->addWidget(paragraph(QCoreApplication::translate("klvr",
        "Laptop users may want to decrease this setting however. Saved changes will take effect, "
        "when next image is loaded in the KLVR."), this));
    layout->addWidget(rule(this));

    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel(QCoreApplication::translate("klvr", "Max image dimension:"), this));
    // This text is replaced before the dialog shows: the constructor ends in OnInitDialog, which
    // writes the real value.
    m_label = new QLabel(QCoreApplication::translate("klvr", "820 pixels"), this);
    m_label->setObjectName(QStringLiteral("label1035"));
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    valueRow->addWidget(m_label);
    valueRow->addStretch();
    auto* reset = new QPushButton(klvr::loadString(klvr::str::ResetToDefault), this);
    reset->setObjectName(QStringLiteral("button1034"));
    // An auto-default button takes over Enter while it has the focus; without that, Enter stays
    // with OK.
    reset->setAutoDefault(false);
    valueRow->addWidget(reset);
    layout->addLayout(valueRow);

    auto* sliderRow = new QHBoxLayout;
    // The texts at both ends of the slider are fixed, not read from the Settings limits, so a
    // change of the range must be made here as well.
    sliderRow->addWidget(new QLabel(QCoreApplication::translate("klvr", "100 pixels"), this));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider1017"));
    m_slider->setTickPosition(QSlider::TicksBelow);
    sliderRow->addWidget(m_slider, 1);
    sliderRow->addWidget(new QLabel(QCoreApplication::translate("klvr", "4000 pixels"), this));
    layout->addLayout(sliderRow);
    layout->addWidget(rule(this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, &CImageSizeDlg::OnResetToDefault);
    // Comes last because it uses both the slider and the label created above.
    OnInitDialog();
}

void CImageSizeDlg::OnInitDialog()
{
    using klvr::Settings;
    // The range goes in before the value, so QSlider clamps m_nMaxSize to the real limits and not
    // to its own default range of 0 to 99.
    m_slider->setRange(Settings::kMaxImageSizeMin, Settings::kMaxImageSizeMax);
    m_slider->setTickInterval(100);
    // The page keys move a fifth of the range, as a native trackbar does.
    m_slider->setPageStep((Settings::kMaxImageSizeMax - Settings::kMaxImageSizeMin) / 5);
    m_slider->setValue(m_nMaxSize);
    connect(m_slider, &QSlider::valueChanged, this, &CImageSizeDlg::OnSliderMoved);
    // The connection is made after setValue, so no signal has reached the label yet. This call
    // fills it and writes the clamped value back: a stored size under the minimum becomes the
    // minimum.
    OnSliderMoved();
}

// The member and the label follow the slider, whatever moved it.
void CImageSizeDlg::OnSliderMoved()
{
    m_nMaxSize = m_slider->value();
    m_label->setText(klvr::formatString(klvr::loadString(klvr::str::Pixels), m_nMaxSize));
}

void CImageSizeDlg::OnResetToDefault()
{
    m_nMaxSize = klvr::Settings::kMaxImageSizeDefault;
    // If this moves the slider, valueChanged updates the label. If the slider already stands at
    // the default, no signal comes and the label is right as it is.
    m_slider->setValue(m_nMaxSize);
}

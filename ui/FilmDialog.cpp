/*
 * Builds the form for a film's settings and turns its state back into FilmOptions. The constructor
 * fills the widgets from the initial options, showHeight keeps the height label in step with the
 * width, and options() reads the widgets when the caller asks. Accepting only closes the dialog;
 * no film is written here. A width of 0 in the options stands for the full working width, on the
 * way in and on the way out.
 */
#include "ui/FilmDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace klvr {

FilmDialog::FilmDialog(QSize working, const film::FilmOptions& initial, QWidget* parent)
    : QDialog(parent), m_working(working)
{
    setWindowTitle(QCoreApplication::translate("klvr", "Export Film"));
    // Has no parent yet; addLayout below hands it to the dialog's own layout.
    auto* form = new QFormLayout;

    m_seconds = new QDoubleSpinBox(this);
    m_seconds->setObjectName(QStringLiteral("seconds"));
    // Range and decimals are set before the value, because setValue clamps and rounds to whatever
    // is in force at that moment.
    m_seconds->setRange(film::kMinSeconds, film::kMaxSeconds);
    m_seconds->setDecimals(1);
    m_seconds->setSingleStep(0.5);
    m_seconds->setSuffix(QCoreApplication::translate("klvr", " s"));
    m_seconds->setValue(initial.seconds);
    form->addRow(QCoreApplication::translate("klvr", "Length:"), m_seconds);

    auto* sizeRow = new QHBoxLayout;
    m_width = new QSpinBox(this);
    m_width->setObjectName(QStringLiteral("width"));
    // The lower limit gives way for pictures narrower than kMinWidth, so minimum and maximum then
    // both equal the picture's width.
    m_width->setRange(std::min(film::kMinWidth, working.width()), working.width());
    // For a working width of 800, an initial 0 or 1200 shows 800 and 400 shows 400.
    m_width->setValue(initial.width > 0 ? std::min(initial.width, working.width()) : working.width());
    m_height = new QLabel(this);
    m_height->setObjectName(QStringLiteral("height"));
    sizeRow->addWidget(m_width);
    sizeRow->addWidget(m_height);
    sizeRow->addStretch();
    form->addRow(QCoreApplication::translate("klvr", "Width:"), sizeRow);
    // Connected after the first setValue and after m_height exists, since showHeight writes to
    // that label. The call at the end of the constructor fills it for the first time.
    connect(m_width, &QSpinBox::valueChanged, this, &FilmDialog::showHeight);

    m_fps = new QSpinBox(this);
    m_fps->setObjectName(QStringLiteral("fps"));
    m_fps->setRange(film::kMinFramesPerSecond, film::kMaxFramesPerSecond);
    m_fps->setValue(initial.framesPerSecond);
    form->addRow(QCoreApplication::translate("klvr", "Frames per second:"), m_fps);

    m_thereAndBack = new QCheckBox(QCoreApplication::translate("klvr", "There and back (loops without a jump)"), this);
    m_thereAndBack->setObjectName(QStringLiteral("thereAndBack"));
    m_thereAndBack->setChecked(initial.thereAndBack);

    auto* buttons = new QDialogButtonBox(this);
    // Added with a role instead of as a standard button to carry its own label; the role is what
    // makes the box emit accepted().
    QPushButton* ok = buttons->addButton(QCoreApplication::translate("klvr", "Export..."), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("export"));
    ok->setDefault(true);
    buttons->addButton(QCoreApplication::translate("klvr", "Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_thereAndBack);
    layout->addWidget(buttons);
    showHeight();
}

void FilmDialog::showHeight()
{
    // Asks filmSize for the height instead of scaling here, so the label follows the film code's
    // own rule.
    const QSize size = film::filmSize(m_working, m_width->value());
    m_height->setText(QCoreApplication::translate("klvr", "× %1 pixels").arg(size.height()));
}

film::FilmOptions FilmDialog::options() const
{
    film::FilmOptions options;
    options.seconds = m_seconds->value();
    options.framesPerSecond = m_fps->value();
    // The reverse of the constructor's rule: with a working width of 800, 800 becomes 0 and 640
    // stays 640. Passed in again as initial options, 0 opens at full width for a picture of any
    // size.
    options.width = m_width->value() >= m_working.width() ? 0 : m_width->value();
    options.thereAndBack = m_thereAndBack->isChecked();
    return options;
}

} // namespace klvr

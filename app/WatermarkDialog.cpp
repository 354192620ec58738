#include "app/WatermarkDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

QLineEdit* textEdit(const QString& label, const char* name, QWidget* parent, QVBoxLayout* layout)
{
    layout->addWidget(new QLabel(label, parent));
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(std::numeric_limits<int>::max()); // a watermark may be of any length
    layout->addWidget(edit);
    return edit;
}

} // namespace

CWatermarkDialog::CWatermarkDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("klvr", "Watermarks"));
    setMinimumWidth(340);

    auto* layout = new QVBoxLayout(this);
    m_editTopLeft = textEdit(QCoreApplication::translate("klvr", "Left-top:"), "edit1018", this, layout);
    m_editTopRight = textEdit(QCoreApplication::translate("klvr", "Right-top:"), "edit1016", this, layout);
    m_editBottomCenter = textEdit(QCoreApplication::translate("klvr", "Center-bottom:"), "edit1017", this, layout);
    layout->addSpacing(6);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CWatermarkDialog::setVisible(bool visible)
{
    if (visible)
        OnInitDialog();
    QDialog::setVisible(visible);
}

// Once only: showing the dialog again keeps what the user typed.
void CWatermarkDialog::OnInitDialog()
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_editTopLeft->setText(m_strTopLeft);
    m_editTopRight->setText(m_strTopRight);
    m_editBottomCenter->setText(m_strBottomCenter);
}

// Cancel leaves the members as the caller set them. Accepting a dialog that was never shown
// reads back the members' own texts, never blank edits.
void CWatermarkDialog::accept()
{
    OnInitDialog();
    m_strTopLeft = m_editTopLeft->text();
    m_strTopRight = m_editTopRight->text();
    m_strBottomCenter = m_editBottomCenter->text();
    QDialog::accept();
}

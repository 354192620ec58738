#include "canvas/TextToolDialog.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

// Minimal form; the full dialog comes with the drawing-tools work.
CTextToolDialog::CTextToolDialog(QWidget* parent) : QDialog(parent)
{
    m_textBox = new QPlainTextEdit(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_textBox);
}

QString CTextToolDialog::text() const
{
    return m_textBox->toPlainText();
}

QFont CTextToolDialog::textFont() const
{
    return m_textBox->font();
}

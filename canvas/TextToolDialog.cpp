/*
 * Asks for a text and the font to draw it in. The constructor builds and sizes the whole form from
 * the metrics of the dialog's own font, so it scales with that font. A chosen font shows in the
 * text box at once but reaches textFont() only through accept(); the caller reads text() and
 * textFont() after the dialog has closed with OK.
 */
#include "canvas/TextToolDialog.h"

#include "ui/UiPrompt.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The form is 164 × 90 dialog units: a quarter of the average character width across and an
// eighth of the font height down.
QSize dialogUnitsToPixels(const QFontMetrics& metrics, int across, int down)
{
    // At 6 x 16 pixels a character, 164 x 90 units become 246 x 180 pixels, and 27 across become
    // 40, rounded down.
    return QSize(across * metrics.averageCharWidth() / 4, down * metrics.height() / 8);
}

} // namespace

CTextToolDialog::CTextToolDialog(klvr::UiPrompt& prompt, QWidget* parent) : QDialog(parent), m_prompt(prompt)
{
    setWindowTitle(QCoreApplication::translate("klvr", "Text Tool"));

    m_textBox = new QPlainTextEdit(this);
    m_textBox->setObjectName(QStringLiteral("edit1015"));
    m_textBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves between the controls, as in any dialog; Enter stays in the text as a new line.
    m_textBox->setTabChangesFocus(true);
    m_textBox->setFont(font());

    m_okButton = new QPushButton(QCoreApplication::translate("klvr", "OK"), this);
    m_okButton->setObjectName(QStringLiteral("button1"));
    m_okButton->setDefault(true);
    m_fontButton = new QPushButton(QCoreApplication::translate("klvr", "Font..."), this);
    m_fontButton->setObjectName(QStringLiteral("button1010"));
    // Keeps OK the default button even while this one has the focus.
    m_fontButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, &CTextToolDialog::accept);
    connect(m_fontButton, &QPushButton::clicked, this, &CTextToolDialog::onFont);

    const QFontMetrics metrics(font());
    // 4 x 8 units are one average character by one font height, the measure for the padding,
    // spacing and margins below.
    const QSize unit = dialogUnitsToPixels(metrics, 4, 8);
    // Buttons as narrow as the form's 27 units allow, but never cutting their captions.
    const int buttonWidth = std::max({dialogUnitsToPixels(metrics, 27, 0).width(),
                                      metrics.horizontalAdvance(m_okButton->text()) + 2 * unit.width(),
                                      metrics.horizontalAdvance(m_fontButton->text()) + 2 * unit.width()});
    m_okButton->setFixedWidth(buttonWidth);
    m_fontButton->setFixedWidth(buttonWidth);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(unit.height() / 8);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_fontButton);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(unit.width() / 2, unit.height() * 3 / 8, unit.width() / 2, unit.height() * 2 / 8);
    layout->setSpacing(unit.width() / 2);
    layout->addWidget(m_textBox, 1);
    layout->addLayout(buttons);
    // Comes after the layout is filled, so that minimumSizeHint() counts the controls and the form
    // does not open too small for them.
    resize(dialogUnitsToPixels(metrics, 164, 90).expandedTo(minimumSizeHint()));

    m_textFont = m_textBox->font();
    m_textBox->setFocus();
}

QString CTextToolDialog::text() const
{
    return m_textBox->toPlainText();
}

QFont CTextToolDialog::textFont() const
{
    return m_textFont;
}

void CTextToolDialog::accept()
{
    // The base call ends exec(), so the font is stored first.
    m_textFont = m_textBox->font();
    QDialog::accept();
}

void CTextToolDialog::onFont()
{
    // No answer from the chooser leaves the box's font alone.
    if (const std::optional<QFont> chosen = m_prompt.chooseFont(m_textBox->font()))
        m_textBox->setFont(*chosen);
}

/*
 * Builds the about box as one column of labels over an OK button, and watches the keyboard for two
 * code words typed with Ctrl held. The constructor fills in the version label last, and
 * versionText() later reads that same label back. Letters gather in m_typed, whose last six are
 * compared with both code words; a match shows the greeting through the prompt given to the
 * constructor, which is held by reference and so must outlive the dialog.
 */
#include "app/AboutDialog.h"

#include "common/Prompt.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The greeting and its code words are kept scrambled so they do not show in the binary.
constexpr unsigned char kKey = 0x5A;

// XOR with the same key both scrambles and restores, so a new text is prepared by applying kKey to
// its bytes. Only Latin-1 characters fit, one per byte.
QString unscramble(std::initializer_list<unsigned char> bytes)
{
    QByteArray plain;
    for (unsigned char b : bytes)
        plain.append(static_cast<char>(b ^ kKey));
    return QString::fromLatin1(plain);
}

QString codeWord(int which)
{
    return which == 0 ? unscramble({0x31, 0x3f, 0x36, 0x2c, 0x3b, 0x28})  // kelvar
                      : unscramble({0x2d, 0x3b, 0x28, 0x2a, 0x33, 0x2e}); // warpit
}

QString greeting()
{
    // "Made with care by the KLVR team."
    return unscramble({0x17, 0x3b, 0x3e, 0x3f, 0x7a, 0x2d, 0x33, 0x2e, 0x32, 0x7a, 0x39, 0x3b, 0x28,
                       0x3f, 0x7a, 0x38, 0x23, 0x7a, 0x2e, 0x32, 0x3f, 0x7a, 0x11, 0x16, 0x0c, 0x08,
                       0x7a, 0x2e, 0x3f, 0x3b, 0x37, 0x74});
}

} // namespace

CAboutDlg::CAboutDlg(klvr::Prompt& prompt, QWidget* parent) : QDialog(parent), m_prompt(prompt)
{
    setWindowTitle(QCoreApplication::translate("klvr", "About Kelvara Software - KLVR"));
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/klvr.svg")).scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(klvr::loadString(klvr::str::AppTitle), this), 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QCoreApplication::translate("klvr", "Made by Kelvara Software"), this), 0, Qt::AlignHCenter);
    m_version = new QLabel(QCoreApplication::translate("klvr", "Version %s"), this);
    m_version->setObjectName(QStringLiteral("label1033"));
    m_version->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_version);
    // The face model's terms travel with the program that uses it.
    auto* faceModel = new QLabel(QCoreApplication::translate(
        "klvr", "Faces are found with dlib's 68-point face model (package libdlib-data). The data it was "
                "trained on allows non-commercial use only."), this);
    faceModel->setObjectName(QStringLiteral("faceModelTerms"));
    faceModel->setWordWrap(true);
    faceModel->setAlignment(Qt::AlignCenter);
    layout->addWidget(faceModel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    // The label's own text carries the placeholder, so a translation may word it differently.
    const QString version = QStringLiteral("%1.%2").arg(1).arg(0);
    m_version->setText(klvr::formatString(m_version->text(), version));
}

QString CAboutDlg::versionText() const
{
    return m_version->text();
}

void CAboutDlg::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    if (control && key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Key codes carry no case, so letters are stored in lower case: Ctrl+K is 10 past Key_A
        // and appends 'a' + 10 = 'k'.
        m_typed.append(QChar(u'a' + (key - Qt::Key_A)));
        // Both code words have six letters, so shorter input cannot match. Earlier letters stay in
        // m_typed, and a word also counts at the end of a longer run.
        if (m_typed.size() > 5) {
            const QString last = m_typed.right(6);
            if (last == codeWord(0) || last == codeWord(1))
                m_prompt.message(klvr::Prompt::Icon::Information, greeting());
        }
        return;
    }
    // Pressing Ctrl alone yields no text and must not clear the letters, or releasing it between
    // two of them would lose the word. A key that does yield text starts the word over.
    if (!event->text().isEmpty())
        m_typed.clear();
    QDialog::keyPressEvent(event);
}

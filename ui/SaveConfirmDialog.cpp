#include "ui/SaveConfirmDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CSaveConfirmDlg::CSaveConfirmDlg(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("klvr", "Warning"));
    auto* layout = new QVBoxLayout(this);
    // Several jobs may ask in turn: each question names its job.
    // The sentence wraps between its words, never inside the job's name or path: the name is
    // joined into one unbreakable word, and the dialog is wide enough for it (up to most of the
    // screen; a longer one loses its middle).
    const QFontMetrics metrics(font());
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int widest = screen ? screen->availableGeometry().width() * 8 / 10 : 1000;
    const QString shown = metrics.elidedText(title, Qt::ElideMiddle, widest);
    QString joined;
    for (const QChar c : shown) {
        if (!joined.isEmpty())
            joined += QChar(0x2060); // word joiner: no line break here
        joined += c == QLatin1Char(' ') ? QChar(0x00A0) : c;
    }
    auto* text = new QLabel(QCoreApplication::translate(
                                "klvr", "You are about to close the workspace \"%1\". Your image isn't saved. Please confirm:")
                                .arg(joined),
                            this);
    text->setObjectName(QStringLiteral("question"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setMinimumWidth(std::min(widest, metrics.horizontalAdvance(QLatin1Char('"') + shown + QStringLiteral("\". ")) + 8));
    layout->addWidget(text);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* quit = buttons->addButton(QCoreApplication::translate("klvr", "Yes quit"), QDialogButtonBox::AcceptRole);
    quit->setObjectName(QStringLiteral("button1"));
    quit->setDefault(true);
    QPushButton* back = buttons->addButton(QCoreApplication::translate("klvr", "Go back"), QDialogButtonBox::RejectRole);
    back->setObjectName(QStringLiteral("button2"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

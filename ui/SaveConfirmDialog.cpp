#include "ui/SaveConfirmDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSaveConfirmDlg::CSaveConfirmDlg(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("klvr", "Warning"));
    auto* layout = new QVBoxLayout(this);
    // Several jobs may ask in turn: each question names its job.
    auto* text = new QLabel(QCoreApplication::translate(
                                "klvr", "You are about to close the workspace \"%1\". Your image isn't saved. Please confirm:")
                                .arg(title),
                            this);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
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

#include "ui/SaveConfirmDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSaveConfirmDlg::CSaveConfirmDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("klvr", "Warning"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QCoreApplication::translate(
                                "klvr", "You are about to close this workspace. Your image isn't saved. Please confirm:"),
                            this);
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

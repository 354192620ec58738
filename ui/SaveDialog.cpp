/*
 * Runs the form for saving an image set and keeps its values in the dialog's own members. Each
 * SizeEdit writes into one size member through a reference; a change by the user is clamped,
 * stored and handed to onChange, which rewrites the partner edit in proportion and refreshes the
 * Save button. The folder name and a typed path are read back only when accept() runs, which
 * checks the folder, makes it if needed and records it as the next default. Call choice() after an
 * accepted run, when its members are up to date.
 */
#include "ui/SaveDialog.h"
#include "ui/UiPrompt.h"

#include "common/Settings.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <tuple>

// A number-only edit with its up-down buttons, bound to one size member of the dialog.
class CSaveDialog::SizeEdit : public QWidget {
public:
    // The edit starts with the text of the maximum but does not write it to the member, so the
    // caller must have set the member to the maximum already. The member must outlive this widget,
    // which keeps only a reference.
    SizeEdit(int& member, int maximum, int editId, int upDownId, QWidget* parent)
        : QWidget(parent), value(member), maximum(maximum)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        edit = new QLineEdit(QString::number(maximum), this);
        edit->setObjectName(QStringLiteral("edit%1").arg(editId));
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        // As many digits as the offered size has.
        edit->setMaxLength(int(QString::number(maximum).size()));
        layout->addWidget(edit);
        auto* arrows = new QVBoxLayout;
        arrows->setSpacing(0);
        for (const auto& [arrow, step, suffix] : {std::tuple{Qt::UpArrow, 1, "up"}, std::tuple{Qt::DownArrow, -1, "down"}}) {
            auto* button = new QToolButton(this);
            button->setObjectName(QStringLiteral("spin%1%2").arg(upDownId).arg(QLatin1String(suffix)));
            button->setArrowType(arrow);
            button->setAutoRepeat(true);
            button->setFixedSize(18, 11);
            arrows->addWidget(button);
            // The lambda reads value at the click, so a held button, which repeats its clicks,
            // counts on from the last result. At 0 or at the maximum a further step is clamped
            // away in changed().
            connect(button, &QToolButton::clicked, this, [this, step = step] { changed(value + step); });
        }
        layout->addLayout(arrows);
        // Only the user's typing counts; text the dialog sets itself does not come back here.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            // With a maximum of 640, typing 999 stores 640 and the text becomes 640. Emptied text
            // counts as 0: changed() leaves an empty edit alone, so the show() below is what puts
            // the 0 there.
            const int typed = text.isEmpty() ? 0 : text.toInt();
            changed(typed);
            if (text.isEmpty() || typed > this->maximum)
                show(value);
        });
    }

    // Shows a value the dialog chose.
    void show(int v)
    {
        // Does not call onChange. That keeps a pair from looping, since each edit's onChange ends
        // in show() on the other.
        value = v;
        edit->setText(QString::number(v));
    }

    // A value the user asked for, clamped into 0..maximum.
    void changed(int v)
    {
        // The maximum must not be negative, as std::clamp needs its lower bound to be no higher
        // than the upper one.
        value = std::clamp(v, 0, maximum);
        // Rewriting only when the text differs leaves the cursor where the user is typing; it also
        // turns 05 into 5.
        if (edit->text() != QString::number(value) && !edit->text().isEmpty())
            edit->setText(QString::number(value));
        if (onChange)
            onChange(value);
    }

    int& value;
    const int maximum;
    QLineEdit* edit = nullptr;
    std::function<void(int)> onChange;
};

CSaveDialog::CSaveDialog(klvr::Prompt& prompt, const QString& folderName, QSize size, QSize combinedSize,
                         QWidget* parent)
    : QDialog(parent),
      m_strSavePath(defaultSavePath()),
      m_strFolderName(folderName),
      m_nMaxWidth(size.width()),
      m_nMaxHeight(size.height()),
      m_nMaxCombinedWidth(combinedSize.width()),
      m_nMaxCombinedHeight(combinedSize.height()),
      m_nWidth(size.width()),
      m_nHeight(size.height()),
      m_nCombinedWidth(combinedSize.width()),
      m_nCombinedHeight(combinedSize.height()),
      m_prompt(prompt)
{
    setWindowTitle(QCoreApplication::translate("klvr", "Save"));
    auto* layout = new QVBoxLayout(this);

    auto* paths = new QFormLayout;
    auto* pathRow = new QHBoxLayout;
    m_editSavePath = new QLineEdit(m_strSavePath, this);
    m_editSavePath->setObjectName(QStringLiteral("edit1022"));
    m_editSavePath->setMinimumWidth(320);
    pathRow->addWidget(m_editSavePath);
    auto* browse = new QPushButton(QCoreApplication::translate("klvr", "Browse"), this);
    browse->setObjectName(QStringLiteral("button1020"));
    // Without this, Enter pressed while Browse has the focus would open the chooser instead of
    // pressing Save.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CSaveDialog::OnBrowse);
    pathRow->addWidget(browse);
    paths->addRow(QCoreApplication::translate("klvr", "Save path:"), pathRow);
    m_editFolderName = new QLineEdit(m_strFolderName, this);
    m_editFolderName->setObjectName(QStringLiteral("edit1031"));
    paths->addRow(QCoreApplication::translate("klvr", "Folder name:"), m_editFolderName);
    layout->addLayout(paths);

    const auto group = [this, layout](const char* title, SizeEdit*& width, SizeEdit*& height) {
        auto* box = new QGroupBox(QCoreApplication::translate("klvr", title), this);
        auto* row = new QHBoxLayout(box);
        row->addWidget(new QLabel(QCoreApplication::translate("klvr", "Width:"), box));
        row->addWidget(width);
        row->addWidget(new QLabel(QCoreApplication::translate("klvr", "Height:"), box));
        row->addWidget(height);
        layout->addWidget(box);
        width->setParent(box);
        height->setParent(box);
    };
    m_width = new SizeEdit(m_nWidth, m_nMaxWidth, 1021, 1024, this);
    m_height = new SizeEdit(m_nHeight, m_nMaxHeight, 1023, 1025, this);
    m_combinedWidth = new SizeEdit(m_nCombinedWidth, m_nMaxCombinedWidth, 1026, 1027, this);
    m_combinedHeight = new SizeEdit(m_nCombinedHeight, m_nMaxCombinedHeight, 1029, 1028, this);
    group(QT_TRANSLATE_NOOP("klvr", "Before && After size:"), m_width, m_height);
    group(QT_TRANSLATE_NOOP("klvr", "Combined size:"), m_combinedWidth, m_combinedHeight);
    // Each member of a pair follows the other in the offered aspect; the pairs are independent.
    const auto pair = [this](SizeEdit* a, SizeEdit* b) {
        // Offered 1200 x 800, a width of 600 gives 600 * 800 / 1200 = 400. The product is 64-bit
        // so that large sides cannot overflow an int. The division rounds down: a width of 1 gives
        // a height of 0, which disables Save. As v is at most a->maximum, the result stays within
        // b's maximum.
        a->onChange = [this, a, b](int v) {
            b->show(a->maximum > 0 ? int(qint64(v) * b->maximum / a->maximum) : 0);
            updateSaveButton();
        };
        b->onChange = [this, a, b](int v) {
            a->show(b->maximum > 0 ? int(qint64(v) * a->maximum / b->maximum) : 0);
            updateSaveButton();
        };
    };
    pair(m_width, m_height);
    pair(m_combinedWidth, m_combinedHeight);

    auto* buttons = new QDialogButtonBox(this);
    m_saveButton = buttons->addButton(QCoreApplication::translate("klvr", "Save"), QDialogButtonBox::AcceptRole);
    m_saveButton->setObjectName(QStringLiteral("button1"));
    m_saveButton->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    // accept() is virtual, so this connection reaches CSaveDialog::accept() and its checks, not
    // the plain QDialog one.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    updateSaveButton();
}

QString CSaveDialog::defaultSavePath()
{
    const QString used = klvr::Settings().savePath();
    if (!used.isEmpty() && QFileInfo(used).isDir())
        return used;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    return QDir::homePath();
}

void CSaveDialog::OnBrowse()
{
    // The chooser shows the save path as it stands, selected.
    if (auto* ui = dynamic_cast<klvr::UiPrompt*>(&m_prompt); ui && !m_editSavePath->text().isEmpty())
        ui->setChooserStart(m_editSavePath->text());
    const QString folder = m_prompt.existingFolder(klvr::loadString(klvr::str::SelectFolder));
    if (folder.isEmpty())
        return;
    m_strSavePath = folder;
    m_editSavePath->setText(folder);
}

void CSaveDialog::updateSaveButton()
{
    // A picture with a side of 0 cannot be made, so such a size cannot be saved.
    m_saveButton->setEnabled(m_nWidth > 0 && m_nHeight > 0 && m_nCombinedWidth > 0 && m_nCombinedHeight > 0);
}

QString CSaveDialog::usableSavePath()
{
    QString typed = m_editSavePath->text().trimmed();
    // With a home of /home/u, ~/pics becomes /home/u/pics, as mid(1) drops only the tilde. A form
    // such as ~name is not expanded and is refused below as a relative path.
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        typed = QDir::homePath() + typed.mid(1);
    // Returns an empty string, which accept() takes as a sign to keep the dialog open. The text is
    // selected so that typing replaces it.
    const auto refuse = [this](const QString& text) {
        m_prompt.message(klvr::Prompt::Icon::Warning, text);
        m_editSavePath->setFocus();
        m_editSavePath->selectAll();
        return QString();
    };
    if (typed.isEmpty() || QDir::isRelativePath(typed))
        return refuse(QCoreApplication::translate("klvr", "Please type the full path of the folder to save in, "
                                                          "such as '%1'.").arg(QDir::toNativeSeparators(QDir::homePath())));
    // Folds doubled slashes and dot steps: /a//b/../c/ becomes /a/c.
    const QString path = QDir::cleanPath(typed);
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return refuse(QCoreApplication::translate("klvr", "'%1' is a file, not a folder.").arg(QDir::toNativeSeparators(path)));
    if (!info.exists() && !QDir().mkpath(path))
        return refuse(QCoreApplication::translate("klvr", "The folder '%1' does not exist and cannot be created.")
                          .arg(QDir::toNativeSeparators(path)));
    return path;
}

void CSaveDialog::accept()
{
    // accept() can be called without a click on the button, so the size rule is tested here too.
    if (!m_saveButton->isEnabled())
        return;
    const QString path = usableSavePath();
    if (path.isEmpty())
        return;
    // A refusal above returns before any member or setting is changed. QDialog::accept() comes
    // last because it ends the modal run.
    m_strSavePath = path;
    m_editSavePath->setText(path);
    m_strFolderName = m_editFolderName->text();
    klvr::Settings().setSavePath(path);
    QDialog::accept();
}

klvr::ImageSetChoice CSaveDialog::choice() const
{
    return {m_strSavePath, m_strFolderName, {m_nWidth, m_nHeight}, {m_nCombinedWidth, m_nCombinedHeight}};
}

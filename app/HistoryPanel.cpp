/*
 * Shows a document's history as a list and sends the user's clicks and budget changes back to that
 * document. setDocument subscribes to the document's signals, and refresh rebuilds the whole list
 * from its History at each one. List rows and history positions share one numbering, which the
 * marking, the greying and the clicks all rest on. The click and budget handlers do not touch the
 * list themselves; they leave that to historyChanged.
 */
#include "app/HistoryPanel.h"

#include "common/CommandIds.h"
#include "common/Settings.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "document/KelvaraDoc.h"
#include "resources/Icons.h"

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QSpinBox>
#include <QVBoxLayout>

namespace klvr {

namespace {

// A command's short name: the part of its prompt string after the line break.
QString commandName(int id)
{
    const QString prompt = loadString(id);
    // Section -1 is the last one, so a prompt without a line break comes back whole.
    return prompt.section(QLatin1Char('\n'), -1);
}

QString megabytes(std::size_t bytes)
{
    // Counts 1 MB as 1 << 20 bytes: 1572864 bytes read as 1.5 MB, with the locale's decimal sign.
    return QLocale().toString(double(bytes) / double(1 << 20), 'f', 1) + QStringLiteral(" MB");
}

} // namespace

HistoryPanel::HistoryPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HistoryPanel"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("HistoryList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(16, 16));
    m_memory = new QLabel(this);
    m_memory->setObjectName(QStringLiteral("HistoryMemory"));
    m_budget = new QSpinBox(this);
    m_budget->setObjectName(QStringLiteral("HistoryBudget"));
    m_budget->setRange(Settings::kHistoryBudgetMin, Settings::kHistoryBudgetMax);
    m_budget->setSuffix(QStringLiteral(" MB"));
    // Set before valueChanged is connected below, so loading the stored budget does not write it
    // straight back to the settings.
    m_budget->setValue(Settings().historyBudgetMB());
    auto* budgetRow = new QFormLayout;
    budgetRow->addRow(loadString(str::HistoryBudget), m_budget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_memory);
    layout->addLayout(budgetRow);
    // A click, not a change of the current row: the list's own keyboard moves and the
    // refresh's selection must not walk the history.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { onRowClicked(m_list->row(item)); });
    connect(m_budget, &QSpinBox::valueChanged, this, &HistoryPanel::onBudgetChanged);
    refresh();
}

// A kind that is not a tool has no brush, so its text goes from the name straight to the time.
QString HistoryPanel::stepText(int kind, int brushSize, const QDateTime& time)
{
    QString text = commandName(kind);
    if (tool::isTool(kind))
        text += QStringLiteral(" · ") + formatString(loadString(str::HistoryBrushSize), brushSize);
    return text + QStringLiteral(" · ") + QLocale().toString(time.time(), QLocale::ShortFormat);
}

CKelvaraDoc* HistoryPanel::document() const
{
    return m_doc;
}

void HistoryPanel::setDocument(CKelvaraDoc* doc)
{
    // Connecting the same document again would run refresh twice for each change.
    if (m_doc == doc)
        return;
    if (m_doc)
        disconnect(m_doc, nullptr, this, nullptr);
    m_doc = doc;
    if (m_doc) {
        connect(m_doc, &CKelvaraDoc::historyChanged, this, &HistoryPanel::refresh);
        // Queued, so refresh runs after the document's destructor has finished; m_doc then reads
        // null and the list empties.
        connect(m_doc, &QObject::destroyed, this, &HistoryPanel::refresh, Qt::QueuedConnection);
    }
    refresh();
}

void HistoryPanel::refresh()
{
    m_list->clear();
    if (!m_doc || !m_doc->isLoaded()) {
        m_memory->clear();
        return;
    }
    const History& history = m_doc->history();
    // Row 0 is the state before the first listed step, so step i stands in row i + 1. Once old
    // steps have been dropped, that state is no longer the job's first and gets another label.
    m_list->addItem(loadString(history.dropped() > 0 ? str::HistoryEarliestState : str::HistoryFirstState));
    for (int i = 0; i < history.count(); ++i) {
        const History::Label& label = history.label(i);
        auto* item = new QListWidgetItem(commandIcon(label.kind), stepText(label.kind, label.brushSize, label.time));
        m_list->addItem(item);
    }
    // The steps ahead of the user stay listed, greyed, until an edit drops them.
    for (int row = history.position() + 1; row < m_list->count(); ++row)
        m_list->item(row)->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    m_list->setCurrentRow(history.position());
    m_list->scrollToItem(m_list->currentItem());
    m_memory->setText(formatString(formatString(loadString(str::HistoryMemory), megabytes(history.memoryBytes())),
                                   megabytes(history.budget())));
}

void HistoryPanel::onRowClicked(int row)
{
    // The row needs no conversion, since row 0 is the state before any listed step.
    if (m_doc)
        m_doc->historyMoveTo(row);
}

void HistoryPanel::onBudgetChanged(int megabytes)
{
    Settings().setHistoryBudgetMB(megabytes);
    // Widened before the shift: 2048 MB is 2^31 bytes, too many for a 32-bit int.
    if (m_doc)
        m_doc->setHistoryBudget(std::size_t(megabytes) << 20);
}

} // namespace klvr

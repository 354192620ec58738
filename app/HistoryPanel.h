// The History dock's content: the active job's steps (tool icon and name, brush size, time),
// the newest last, with the state the job is in marked; a click shows the job as it was after
// that step. Below the list, the memory the history holds and its budget (a setting).
#pragma once

#include <QPointer>
#include <QWidget>

class CKelvaraDoc;
class QLabel;
class QListWidget;
class QSpinBox;

namespace klvr {

class HistoryPanel : public QWidget {
    Q_OBJECT
public:
    explicit HistoryPanel(QWidget* parent = nullptr);

    // The job whose history shows; null shows none.
    void setDocument(CKelvaraDoc* doc);
    CKelvaraDoc* document() const;
    QListWidget* list() const { return m_list; }
    QLabel* memoryLabel() const { return m_memory; }
    QSpinBox* budgetBox() const { return m_budget; }

    // "Drag · 120 px · 14:03:12": a step's row text.
    static QString stepText(int kind, int brushSize, const QDateTime& time);

private:
    void refresh();
    void onRowClicked(int row);
    void onBudgetChanged(int megabytes);

    QPointer<CKelvaraDoc> m_doc;
    QListWidget* m_list = nullptr;
    QLabel* m_memory = nullptr;
    QSpinBox* m_budget = nullptr;
};

} // namespace klvr

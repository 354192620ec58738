// The open documents and their windows: opens paths and grabbed frames into documents,
// gives each a window in the document area, and tracks the active view.
#pragma once

#include "common/CommandTable.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class CKelvaraDoc;
class CKelvaraView;
class QMdiArea;
class QMdiSubWindow;

namespace klvr {

class FrameState;
class UiPrompt;

class DocumentManager : public QObject, public CommandTarget {
    Q_OBJECT
public:
    DocumentManager(QMdiArea& area, FrameState& frame, UiPrompt& prompt, QObject* parent = nullptr);
    ~DocumentManager() override;

    // Opens `path` as a new document with its window; null when the open failed.
    CKelvaraDoc* openDocument(const QString& path);
    // A new document from a grabbed frame; null when the frame could not be used.
    CKelvaraDoc* newDocumentFromFrame(const QByteArray& frame);
    // Another window on the same document.
    CKelvaraView* newWindow(CKelvaraDoc& doc);

    CKelvaraView* activeView() const;
    CKelvaraDoc* activeDocument() const;
    // The main window's title: `programTitle`, then " - " and the current document's title,
    // or " - [window title]" while its window is maximised.
    QString frameTitle(const QString& programTitle) const;
    std::size_t documentCount() const { return m_documents.size(); }
    // The windows showing `doc`.
    int windowCount(const CKelvaraDoc& doc) const;
    // Asks the close question of each modified document in turn; false as soon as one
    // answer keeps its document (the later ones are not asked).
    bool SaveAllModified();
    const std::vector<std::unique_ptr<CKelvaraDoc>>& documents() const { return m_documents; }

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CommandState& state) override;

signals:
    void documentCountChanged(int count);
    void activeViewChanged(CKelvaraView* view);
    // The current window, its state or its title changed: frameTitle() may read differently.
    void frameTitleChanged();

private:
    std::unique_ptr<CKelvaraDoc> makeDocument();
    CKelvaraDoc* adopt(std::unique_ptr<CKelvaraDoc> doc);
    void viewClosed(CKelvaraDoc* doc);
    void onSubWindowActivated(QMdiSubWindow* window);

    QMdiArea& m_area;
    FrameState& m_frame;
    UiPrompt& m_prompt;
    CommandTable m_commands;
    std::vector<std::unique_ptr<CKelvaraDoc>> m_documents;
    QPointer<CKelvaraView> m_activeView;
    int m_newCount = 0;
};

} // namespace klvr

// The open documents and their windows: opens paths and grabbed frames into documents,
// gives each a window in the document area, and tracks the active view.
#pragma once

#include "common/CommandTable.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class CKelvaraDoc;
class CKelvaraView;
class QMdiArea;
class QMdiSubWindow;
class QPrinter;

namespace klvr {

class FrameState;
class UiPrompt;

class DocumentManager : public QObject, public CommandTarget {
    Q_OBJECT
public:
    // Views print on `printer`, the application's.
    DocumentManager(QMdiArea& area, FrameState& frame, UiPrompt& prompt, QPrinter* printer = nullptr,
                    QObject* parent = nullptr);
    ~DocumentManager() override;

    // Opens `path` as a new document with its window; null when the open failed. The file
    // joins the recent-file list unless that is switched off (a run that only prints).
    CKelvaraDoc* openDocument(const QString& path);
    void setRecentFilesKept(bool kept) { m_recentFilesKept = kept; }
    // A new document from a grabbed frame; null when the frame could not be used.
    CKelvaraDoc* newDocumentFromFrame(const QByteArray& frame);
    // Another window on the same document.
    CKelvaraView* newWindow(CKelvaraDoc& doc);

    // Closes every window of `doc`, and so the document.
    void closeDocument(CKelvaraDoc& doc);

    // The document windows' titles in the order they were opened, for the Window menu; the
    // current window's place in that list (-1 without one); activating one by its place.
    QStringList windowTitles() const;
    int currentWindowIndex() const;
    void activateWindow(int index);

    CKelvaraView* activeView() const;
    // The first window's view of `doc`; null when it has none.
    CKelvaraView* firstView(const CKelvaraDoc& doc) const;
    CKelvaraDoc* activeDocument() const;
    // The main window's title: `programTitle`, then " - " and the current document's title,
    // or " - [window title]" while its window is maximised.
    QString frameTitle(const QString& programTitle) const;
    std::size_t documentCount() const { return m_documents.size(); }
    // The windows showing `doc`.
    int windowCount(const CKelvaraDoc& doc) const { return int(windowsOf(doc).size()); }
    // Asks the close question of each modified document in turn; false as soon as one
    // answer keeps its document (the later ones are not asked).
    bool SaveAllModified();
    const std::vector<std::unique_ptr<CKelvaraDoc>>& documents() const { return m_documents; }
    // Renders every window afresh (the captions changed).
    void redrawViews();
    // Another tool was chosen: every view renders its canvases again where the protection
    // tint depends on it.
    void showToolChange();
    // "Show points" was turned on or off: every view repaints the face's points.
    void showFacePointsChange();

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
    // `window` is being destroyed: it is no longer asked anything.
    void viewClosed(CKelvaraDoc* doc, const QObject* window);
    // The windows of `doc` in the order they were opened, without `dying`.
    std::vector<QMdiSubWindow*> windowsOf(const CKelvaraDoc& doc, const QObject* dying = nullptr) const;
    void setWindowTitles(const CKelvaraDoc& doc, const QObject* dying = nullptr);
    // The open document read from `path`, or null.
    CKelvaraDoc* documentAt(const QString& path) const;
    // The document File > Close has asked the close question for, while its windows close.
    const CKelvaraDoc* m_closeConfirmed = nullptr;
    void onSubWindowActivated(QMdiSubWindow* window);

    QMdiArea& m_area;
    FrameState& m_frame;
    UiPrompt& m_prompt;
    QPrinter* m_printer;
    CommandTable m_commands;
    std::vector<std::unique_ptr<CKelvaraDoc>> m_documents;
    QPointer<CKelvaraView> m_activeView;
    int m_newCount = 0;
    bool m_recentFilesKept = true;
};

} // namespace klvr

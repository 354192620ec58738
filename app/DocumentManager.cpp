#include "app/DocumentManager.h"

#include "common/CommandIds.h"
#include "common/FrameState.h"
#include "common/Settings.h"
#include "ui/UiPrompt.h"
#include "document/KelvaraDoc.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "view/KelvaraView.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>

namespace klvr {
namespace {

// A view lays out its canvases itself and so prefers no size; without one, cascading and
// placing a new window would shrink the window to its title bar.
class DocumentWindow : public QMdiSubWindow {
public:
    QSize sizeHint() const override
    {
        const QMdiArea* area = mdiArea();
        return area ? area->viewport()->size() * 3 / 4 : QMdiSubWindow::sizeHint();
    }

    // Asked before the window closes (close box, File > Close); false keeps it open.
    std::function<bool()> mayClose;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (mayClose && !mayClose()) {
            event->ignore();
            return;
        }
        QMdiSubWindow::closeEvent(event);
    }
};

} // namespace

DocumentManager::DocumentManager(QMdiArea& area, FrameState& frame, UiPrompt& prompt, QPrinter* printer,
                                 QObject* parent)
    : QObject(parent), m_area(area), m_frame(frame), m_prompt(prompt), m_printer(printer)
{
    connect(&m_area, &QMdiArea::subWindowActivated, this, &DocumentManager::onSubWindowActivated);
    const auto hasWindow = [this] { return m_area.activeSubWindow() != nullptr; };
    m_commands = {
        {cmd::NewWindow, [this](int) { if (CKelvaraDoc* doc = activeDocument()) newWindow(*doc); }, hasWindow},
        {cmd::Cascade, [this](int) { m_area.cascadeSubWindows(); }, hasWindow},
        {cmd::Tile, [this](int) { m_area.tileSubWindows(); }, hasWindow},
        {cmd::ArrangeIcons, [](int) {}, hasWindow},
        {cmd::Close, [this](int) { if (CKelvaraDoc* doc = activeDocument()) closeDocument(*doc); }, hasWindow},
    };
}

DocumentManager::~DocumentManager()
{
    // Windows go first: views refer to their documents.
    disconnect(&m_area, nullptr, this, nullptr);
    for (QMdiSubWindow* window : m_area.subWindowList()) {
        window->disconnect(this);
        delete window;
    }
}

std::unique_ptr<CKelvaraDoc> DocumentManager::makeDocument()
{
    return std::make_unique<CKelvaraDoc>(m_frame, m_prompt);
}

CKelvaraDoc* DocumentManager::openDocument(const QString& path)
{
    // Documents and the recent-file list hold full paths, whatever the command line gave.
    const QString fullPath = path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // A file already open is not opened a second time as an independent job: its window comes up.
    if (CKelvaraDoc* open = documentAt(fullPath)) {
        if (const auto windows = windowsOf(*open); !windows.empty())
            m_area.setActiveSubWindow(windows.front());
        return open;
    }
    auto doc = makeDocument();
    if (!doc->OnOpenDocument(fullPath))
        return nullptr;
    if (m_recentFilesKept)
        Settings().addRecentFile(fullPath);
    return adopt(std::move(doc));
}

CKelvaraView* DocumentManager::firstView(const CKelvaraDoc& doc) const
{
    const auto windows = windowsOf(doc);
    return windows.empty() ? nullptr : qobject_cast<CKelvaraView*>(windows.front()->widget());
}

CKelvaraDoc* DocumentManager::newDocumentFromFrame(const QByteArray& frame)
{
    auto doc = makeDocument();
    // The document name from the document template string and the running count of new documents.
    const QString base = loadString(klvr::str::DocumentTemplate).section(QLatin1Char('\n'), 1, 1);
    if (!doc->OnNewDocument(frame, base + QString::number(m_newCount + 1)))
        return nullptr;
    ++m_newCount;
    return adopt(std::move(doc));
}

CKelvaraDoc* DocumentManager::adopt(std::unique_ptr<CKelvaraDoc> doc)
{
    CKelvaraDoc* raw = doc.get();
    m_documents.push_back(std::move(doc));
    newWindow(*raw);
    emit documentCountChanged(static_cast<int>(m_documents.size()));
    return raw;
}

CKelvaraView* DocumentManager::newWindow(CKelvaraDoc& doc)
{
    auto* view = new CKelvaraView(doc, m_frame, m_prompt, m_printer);
    auto* window = new DocumentWindow;
    window->setWidget(view);
    m_area.addSubWindow(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(QIcon(QStringLiteral(":/icons/klvr.svg")));
    // The job's last window asks the close question before it takes the job with it, unless
    // File > Close asked it for all of the job's windows already.
    window->mayClose = [this, docPtr = &doc] {
        return docPtr == m_closeConfirmed || windowsOf(*docPtr).size() > 1 || docPtr->SaveModified();
    };
    const auto retitle = [this, &doc] { setWindowTitles(doc); };
    connect(&doc, &CKelvaraDoc::titleChanged, window, retitle);
    connect(&doc, &CKelvaraDoc::modifiedChanged, window, retitle);
    connect(window, &QObject::destroyed, this, [this, docPtr = &doc, window] { viewClosed(docPtr, window); });
    connect(window, &QMdiSubWindow::windowStateChanged, this, &DocumentManager::frameTitleChanged);
    connect(window, &QWidget::windowTitleChanged, this, &DocumentManager::frameTitleChanged);
    // A job deserves the room: the first window fills the area, later ones cascade.
    if (m_area.subWindowList().size() == 1)
        window->showMaximized();
    else
        window->show();
    setWindowTitles(doc);
    m_area.setActiveSubWindow(window);
    return view;
}

void DocumentManager::redrawViews()
{
    for (QMdiSubWindow* window : m_area.subWindowList()) {
        if (auto* view = qobject_cast<CKelvaraView*>(window->widget()))
            view->Redraw();
    }
}

void DocumentManager::showToolChange()
{
    for (QMdiSubWindow* window : m_area.subWindowList()) {
        if (auto* view = qobject_cast<CKelvaraView*>(window->widget()))
            view->showToolChange();
    }
}

void DocumentManager::showFacePointsChange()
{
    for (QMdiSubWindow* window : m_area.subWindowList()) {
        if (auto* view = qobject_cast<CKelvaraView*>(window->widget()))
            view->showFacePointsChange();
    }
}

std::vector<QMdiSubWindow*> DocumentManager::windowsOf(const CKelvaraDoc& doc, const QObject* dying) const
{
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : m_area.subWindowList()) {
        if (window == dying)
            continue;
        auto* view = qobject_cast<CKelvaraView*>(window->widget());
        if (view && &view->document() == &doc)
            windows.push_back(window);
    }
    return windows;
}

void DocumentManager::setWindowTitles(const CKelvaraDoc& doc, const QObject* dying)
{
    // A document with several windows numbers them in the order they were opened: "name:1".
    const auto windows = windowsOf(doc, dying);
    const QString modified = doc.IsModified() ? QStringLiteral("*") : QString();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const QString number = windows.size() > 1 ? QStringLiteral(":%1").arg(i + 1) : QString();
        windows[i]->setWindowTitle(doc.title() + number + modified);
    }
}

CKelvaraDoc* DocumentManager::documentAt(const QString& path) const
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return nullptr;
    for (const auto& doc : m_documents) {
        if (!doc->pathName().isEmpty() && QFileInfo(doc->pathName()).canonicalFilePath() == wanted)
            return doc.get();
    }
    return nullptr;
}

void DocumentManager::closeDocument(CKelvaraDoc& doc)
{
    // One question for the whole document, then its windows close one by one.
    if (!doc.SaveModified())
        return;
    m_closeConfirmed = &doc;
    for (QMdiSubWindow* window : windowsOf(doc)) {
        if (!window->close())
            break;
    }
    m_closeConfirmed = nullptr;
}

bool DocumentManager::SaveAllModified()
{
    for (const auto& doc : m_documents) {
        // The job that asks is the one in front, so the user sees what the question is about.
        if (doc->IsModified()) {
            if (const auto windows = windowsOf(*doc); !windows.empty())
                m_area.setActiveSubWindow(windows.front());
        }
        if (!doc->SaveModified())
            return false;
    }
    return true;
}

void DocumentManager::viewClosed(CKelvaraDoc* doc, const QObject* window)
{
    const auto it = std::find_if(m_documents.begin(), m_documents.end(),
                                 [doc](const auto& d) { return d.get() == doc; });
    if (it == m_documents.end())
        return;
    if (!windowsOf(*doc, window).empty()) {
        setWindowTitles(*doc, window); // the windows left are numbered afresh
        return;
    }
    m_documents.erase(it);
    emit documentCountChanged(static_cast<int>(m_documents.size()));
}

QStringList DocumentManager::windowTitles() const
{
    QStringList titles;
    for (const QMdiSubWindow* window : m_area.subWindowList())
        titles << window->windowTitle();
    return titles;
}

int DocumentManager::currentWindowIndex() const
{
    return int(m_area.subWindowList().indexOf(m_area.currentSubWindow()));
}

void DocumentManager::activateWindow(int index)
{
    const auto windows = m_area.subWindowList();
    if (index < 0 || index >= windows.size())
        return;
    QMdiSubWindow* window = windows.at(index);
    if (window->isMinimized())
        window->showNormal();
    m_area.setActiveSubWindow(window);
}

void DocumentManager::onSubWindowActivated(QMdiSubWindow* window)
{
    emit frameTitleChanged();
    CKelvaraView* view = window ? qobject_cast<CKelvaraView*>(window->widget()) : nullptr;
    if (view == m_activeView)
        return;
    if (m_activeView)
        m_activeView->activate(false);
    m_activeView = view;
    if (view)
        view->activate(true);
    emit activeViewChanged(view);
}

CKelvaraView* DocumentManager::activeView() const
{
    return m_activeView;
}

CKelvaraDoc* DocumentManager::activeDocument() const
{
    return m_activeView ? &m_activeView->document() : nullptr;
}

QString DocumentManager::frameTitle(const QString& programTitle) const
{
    // The current window stays current while a dialog has the focus, unlike the active one.
    const QMdiSubWindow* window = m_area.currentSubWindow();
    const auto* view = window ? qobject_cast<const CKelvaraView*>(window->widget()) : nullptr;
    if (!view)
        return programTitle;
    // A maximised window lends its own title, in brackets, as the document area does itself.
    if (window->isMaximized())
        return QStringLiteral("%1 - [%2]").arg(programTitle, window->windowTitle());
    return QStringLiteral("%1 - %2").arg(programTitle, view->document().title());
}

bool DocumentManager::onCommand(int id)
{
    return m_commands.run(id);
}

bool DocumentManager::onUpdateCommand(int id, CommandState& state)
{
    return m_commands.update(id, state);
}

} // namespace klvr

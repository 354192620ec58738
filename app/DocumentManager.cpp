#include "app/DocumentManager.h"

#include "common/CommandIds.h"
#include "common/FrameState.h"
#include "common/Settings.h"
#include "app/UiPrompt.h"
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

DocumentManager::DocumentManager(QMdiArea& area, FrameState& frame, UiPrompt& prompt, QObject* parent)
    : QObject(parent), m_area(area), m_frame(frame), m_prompt(prompt)
{
    connect(&m_area, &QMdiArea::subWindowActivated, this, &DocumentManager::onSubWindowActivated);
    const auto hasWindow = [this] { return m_area.activeSubWindow() != nullptr; };
    m_commands = {
        {cmd::NewWindow, [this](int) { if (CKelvaraDoc* doc = activeDocument()) newWindow(*doc); }, hasWindow},
        {cmd::Cascade, [this](int) { m_area.cascadeSubWindows(); }, hasWindow},
        {cmd::Tile, [this](int) { m_area.tileSubWindows(); }, hasWindow},
        {cmd::ArrangeIcons, [](int) {}, hasWindow},
        {cmd::Close, [this](int) { if (QMdiSubWindow* window = m_area.activeSubWindow()) window->close(); }, hasWindow},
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
    auto doc = makeDocument();
    if (!doc->OnOpenDocument(fullPath))
        return nullptr;
    Settings().addRecentFile(fullPath);
    return adopt(std::move(doc));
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
    auto* view = new CKelvaraView(doc, m_frame, m_prompt);
    auto* window = new DocumentWindow;
    window->setWidget(view);
    m_area.addSubWindow(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(QIcon(QStringLiteral(":/icons/klvr.svg")));
    // The job's last window asks the close question before it takes the job with it.
    window->mayClose = [this, docPtr = &doc] { return windowCount(*docPtr) > 1 || docPtr->SaveModified(); };
    auto setTitle = [window, &doc] {
        window->setWindowTitle(doc.title() + (doc.IsModified() ? QStringLiteral("*") : QString()));
    };
    setTitle();
    connect(&doc, &CKelvaraDoc::titleChanged, window, setTitle);
    connect(&doc, &CKelvaraDoc::modifiedChanged, window, setTitle);
    connect(window, &QObject::destroyed, this, [this, docPtr = &doc] { viewClosed(docPtr); });
    connect(window, &QMdiSubWindow::windowStateChanged, this, &DocumentManager::frameTitleChanged);
    connect(window, &QWidget::windowTitleChanged, this, &DocumentManager::frameTitleChanged);
    // A job deserves the room: the first window fills the area, later ones cascade.
    if (m_area.subWindowList().size() == 1)
        window->showMaximized();
    else
        window->show();
    m_area.setActiveSubWindow(window);
    return view;
}

int DocumentManager::windowCount(const CKelvaraDoc& doc) const
{
    int count = 0;
    for (QMdiSubWindow* window : m_area.subWindowList()) {
        auto* view = qobject_cast<CKelvaraView*>(window->widget());
        if (view && &view->document() == &doc)
            ++count;
    }
    return count;
}

bool DocumentManager::SaveAllModified()
{
    for (const auto& doc : m_documents) {
        if (!doc->SaveModified())
            return false;
    }
    return true;
}

void DocumentManager::viewClosed(CKelvaraDoc* doc)
{
    if (windowCount(*doc) > 0)
        return; // the document still has a window
    const auto it = std::find_if(m_documents.begin(), m_documents.end(),
                                 [doc](const auto& d) { return d.get() == doc; });
    if (it == m_documents.end())
        return;
    m_documents.erase(it);
    emit documentCountChanged(static_cast<int>(m_documents.size()));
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

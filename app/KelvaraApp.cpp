/*
 * Starts the program, connects its parts and carries out the commands that need no open document.
 * The constructor makes what needs no window: the printer, the face service and the command table.
 * InitInstance then builds the frame, the document manager and the router, each step using the
 * ones before it, and either prints one file or shows the main window. Commands come in through
 * the router's chain of targets, where this object answers from m_commands. Files, folders, drops
 * and recent entries open through OpenDocumentFile, while a webcam frame goes to the document
 * manager as a new document.
 */
#include "app/KelvaraApp.h"
#include "ui/ConsolePrompt.h"

#include "app/AboutDialog.h"
#include "app/CommandLine.h"
#include "common/CommandIds.h"
#include "common/DataFolders.h"
#include "app/CommandRouter.h"
#include "app/DocumentManager.h"
#include "app/FaceAxis.h"
#include "app/HistoryPanel.h"
#include "app/FacePanel.h"
#include "app/FaceSearch.h"
#include "app/MainFrame.h"
#include "app/Menus.h"
#include "common/Settings.h"
#include "app/SettingsCommands.h"
#include "ui/UiPrompt.h"
#include "capture/DevMan.h"
#include "document/KelvaraDoc.h"
#include "document/PictureLoader.h"
#include "face/FaceService.h"
#include "resources/Resources.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "view/KelvaraView.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSessionManager>
#include <QUrl>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrinter>

#include <cstdio>

#ifndef KLVR_COMMUNITY_URL
// A build that defines this macro itself replaces the default address; the same goes for the one
// below.
#define KLVR_COMMUNITY_URL "https://www.example.org/en/klvr/community"
#endif
#ifndef KLVR_SUGGESTIONS_URL
#define KLVR_SUGGESTIONS_URL "https://www.example.org/en/klvr/suggestions"
#endif

namespace {

// Files dropped on the main window open as documents.
class DropFilter : public QObject {
public:
    // The filter is a child of the frame, which the application owns, so the reference stays valid
    // for the filter's whole life.
    DropFilter(CKelvaraApp& app, QObject* parent) : QObject(parent), m_app(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DragEnter) {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // Qt sends a Drop only to a widget that accepted the drag. Any URL is accepted at this
            // point; which ones are local files is sorted out at the drop.
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // Each local file opens separately, and other URLs are passed over, so a mixed drop
            // opens just its files.
            for (const QUrl& url : drop->mimeData()->urls()) {
                if (url.isLocalFile())
                    m_app.OpenDocumentFile(url.toLocalFile());
            }
            drop->acceptProposedAction();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CKelvaraApp& m_app;
};

// Closing the main window (its close box or Exit) asks about every modified job first.
class CloseFilter : public QObject {
public:
    CloseFilter(CKelvaraApp& app, QObject* parent) : QObject(parent), m_app(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // When queryExit says no, the event is ignored and swallowed, so the frame never sees it
        // and stays open. Otherwise it goes on to the frame's normal closing.
        if (event->type() == QEvent::Close && !m_app.queryExit()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CKelvaraApp& m_app;
};

} // namespace

CKelvaraApp::CKelvaraApp(klvr::UiPrompt& prompt, klvr::DevMan& devices, Hooks hooks)
    : m_prompt(prompt), m_devices(devices), m_hooks(std::move(hooks)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // Making the service costs nothing: no thread starts and no model loads until a job asks.
    if (m_hooks.faceFinder)
        m_faces = std::make_unique<klvr::face::FaceService>(m_hooks.faceFinder);
    klvr::initResources();
    // The handlers read the members when they run, not here, so they can name the frame and the
    // dock that InitInstance makes later. Until then m_historyDock is null, which the history
    // entry's last two functions test for. They ask isHidden and not isVisible, because isVisible
    // is also false while the frame itself is not shown.
    m_commands = {
        {klvr::cmd::New, [this](int) { OnNew(); }},
        {klvr::cmd::OpenImageFolder, [this](int) { OnOpenImageFolder(); }},
        {klvr::cmd::OpenWorkspace, [this](int) { OnOpenWorkspace(); }},
        {klvr::cmd::WebcamCapture, [this](int) { OnWebcamCapture(); }},
        {klvr::cmd::About, [this](int) { OnAppAbout(); }},
        {klvr::cmd::PrintSetup, [this](int) { OnFilePrintSetup(); }},
        {klvr::cmd::Community, [this](int) { m_prompt.openUrl(QStringLiteral(KLVR_COMMUNITY_URL)); }},
        {klvr::cmd::Documentation, [this](int) { OnDocumentation(); }},
        {klvr::cmd::Suggestions, [this](int) { m_prompt.openUrl(QStringLiteral(KLVR_SUGGESTIONS_URL)); }},
        {klvr::cmd::Exit, [this](int) { m_frame->close(); }},
        {klvr::cmd::ToggleHistory, [this](int) { m_historyDock->setVisible(m_historyDock->isHidden()); },
         [this] { return m_historyDock != nullptr; }, [this](int) { return m_historyDock && !m_historyDock->isHidden(); }},
        {{klvr::cmd::LanguageFirst, klvr::cmd::LanguageLast}, [this](int id) { OnLanguage(id); }},
    };
    // A settings file that cannot be written is named to the user once a run, not at every write.
    klvr::Settings::setWriteFailureHandler([this](const QString& fileName) {
        if (m_settingsWarned)
            return;
        // Set before the message, so that another write failing while the message is up does not
        // bring a second one.
        m_settingsWarned = true;
        m_prompt.message(klvr::Prompt::Icon::Warning,
                         klvr::formatString(klvr::loadString(klvr::str::SettingsNotSaved),
                                            QDir::toNativeSeparators(fileName)));
    });
}

CKelvaraApp::~CKelvaraApp()
{
    // The handler is static and captures this object, so it must not outlive it.
    klvr::Settings::setWriteFailureHandler({});
}

bool CKelvaraApp::InitInstance(const QStringList& arguments)
{
    // Comes first because widgets read their texts once, when they are built; a module loaded
    // later would not change them.
    m_languages.LoadLanguageModule(programFolder());
    const klvr::CommandLine line = klvr::parseCommandLine(arguments);
    const QString fileToOpen = line.file;

    // Asked only when no file was named. The answer waits in m_nStartChoice until the New command
    // at the end of this method acts on it.
    if (fileToOpen.isEmpty() && m_hooks.startChoice)
        m_nStartChoice = m_hooks.startChoice(m_prompt);

    m_frame = std::make_unique<CMainFrame>();
    m_prompt.setParentWidget(m_frame.get());
    // A print from the command line shows no window: the documents tell what fails on
    // standard error, and the file does not join the recent files.
    if (line.print)
        m_consolePrompt = std::make_unique<klvr::ConsolePrompt>();
    // The prompt is chosen here by reference, so the console prompt must already exist when
    // printing.
    m_documents = std::make_unique<klvr::DocumentManager>(*m_frame->mdiArea(), *m_frame,
                                                          line.print ? *m_consolePrompt : m_prompt, m_printer.get());
    m_documents->setRecentFilesKept(!line.print);
    m_settingsCommands = std::make_unique<klvr::SettingsCommands>(*m_frame, m_prompt, m_frame.get(),
                                                                  [this] { m_documents->redrawViews(); });
    connect(m_frame.get(), &CMainFrame::toolChanged, this, [this] { m_documents->showToolChange(); });
    // The chain is built anew at every call, so it follows the active view. It runs from the view
    // and its document, when there are any, through the program-wide targets to the frame. Without
    // a face finder m_faceAxis goes in as null, so whatever walks the chain must expect a null
    // entry.
    m_router = new klvr::CommandRouter(
        [this] {
            std::vector<klvr::CommandTarget*> chain;
            if (CKelvaraView* view = m_documents ? m_documents->activeView() : nullptr) {
                chain.push_back(view);
                chain.push_back(&view->document());
            }
            chain.push_back(m_documents.get());
            chain.push_back(this);
            chain.push_back(m_settingsCommands.get());
            chain.push_back(m_faceAxis.get());
            chain.push_back(m_frame.get());
            return chain;
        },
        m_frame.get());
    // Made after the router, which its callback uses to update the actions.
    if (m_faces) {
        m_faceAxis = std::make_unique<klvr::FaceAxis>(*m_faces, *m_frame, *m_documents,
                                                      [this] { m_router->updateActions(); });
    }
    m_frame->createBars(*m_router, m_prompt);
    // Needs the frame, the document manager and the router, as it connects to all three.
    createHistoryDock();
    connect(m_documents.get(), &klvr::DocumentManager::documentCountChanged, this, &CKelvaraApp::refreshMenus);
    connect(m_documents.get(), &klvr::DocumentManager::activeViewChanged, m_router, &klvr::CommandRouter::updateActions);
    // The Face panel acts on the active job; while it is open, the job's faces are searched for.
    QDockWidget* faceDock = m_frame->faceDock();
    // Made even without a face finder, when the service passed in is null. The function lets the
    // search ask at any time whether the panel is open.
    m_faceSearch = std::make_unique<klvr::FaceSearch>(m_faces.get(), *m_documents, *m_frame->facePanel(),
                                                      [faceDock] { return !faceDock->isHidden(); });
    connect(m_documents.get(), &klvr::DocumentManager::activeViewChanged, m_faceSearch.get(), &klvr::FaceSearch::update);
    // m_faceSearch is the connection's context object. It is declared last of the owned parts and
    // so destroyed first, which cuts this connection before the documents and the dock go.
    connect(faceDock, &QDockWidget::visibilityChanged, m_faceSearch.get(), [this] {
        m_faceSearch->update();
        m_documents->showFacePointsChange();
    });
    connect(m_frame->facePanel(), &klvr::FacePanel::showPointsChanged, m_documents.get(),
            &klvr::DocumentManager::showFacePointsChange);
    connect(m_documents.get(), &klvr::DocumentManager::frameTitleChanged, m_frame.get(),
            [this] { m_frame->setWindowTitle(m_documents->frameTitle(klvr::loadString(klvr::str::AppTitle))); });
    // The menu bar is still empty, so this first call builds it.
    refreshMenus();

    m_frame->setAcceptDrops(true);
    m_frame->installEventFilter(new DropFilter(*this, m_frame.get()));
    m_frame->installEventFilter(new CloseFilter(*this, m_frame.get()));
    // Logging out of the desktop asks the same question; keeping a job cancels the logout.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
        // Dialogs may be shown during a logout only once the session manager has agreed. release
        // gives the turn to the next program as soon as the question is answered.
        if (session.allowsInteraction()) {
            const bool mayEnd = queryExit();
            session.release();
            if (!mayEnd)
                session.cancel();
        }
    });

    if (line.print && !fileToOpen.isEmpty()) {
        // Nothing is shown: the page goes to the printer and the program ends.
        m_exitAtStart = printDirect(fileToOpen);
        return true;
    }
    if (!fileToOpen.isEmpty()) {
        // The frame is not shown until the end, so a file that fails to open ends the program
        // before a main window appears.
        if (!OpenDocumentFile(fileToOpen))
            return false;
    } else {
        // Runs OnNew by way of the command chain, which uses up the start choice. With choice 0 it
        // opens nothing and the window comes up empty.
        m_router->execute(klvr::cmd::New);
    }
    m_frame->showMaximized();
    return true;
}

void CKelvaraApp::createHistoryDock()
{
    auto* panel = new klvr::HistoryPanel;
    m_historyDock = new QDockWidget(klvr::loadString(klvr::str::HistoryTitle), m_frame.get());
    m_historyDock->setObjectName(QStringLiteral("HistoryBar"));
    // The dock takes over the panel, which was made without a parent.
    m_historyDock->setWidget(panel);
    m_frame->addDockWidget(Qt::RightDockWidgetArea, m_historyDock);
    m_historyDock->hide();
    // The panel follows the active view and is emptied when the last one goes. As the context
    // object, it also ends the connection when it is destroyed.
    connect(m_documents.get(), &klvr::DocumentManager::activeViewChanged, panel,
            [panel](CKelvaraView* view) { panel->setDocument(view ? &view->document() : nullptr); });
    // The dock can also be closed by its own button, so the menu's check mark follows the dock and
    // not the command.
    connect(m_historyDock, &QDockWidget::visibilityChanged, m_router, &klvr::CommandRouter::updateActions);
}

// Opens the file like any other document and prints it through its first view. An empty place
// returned by the view means failure, with the reason added if there is one. Failures go to
// standard error with exit code 1, success to standard output with 0.
int CKelvaraApp::printDirect(const QString& path)
{
    CKelvaraDoc* doc = OpenDocumentFile(path);
    CKelvaraView* view = doc ? m_documents->firstView(*doc) : nullptr;
    if (!view) {
        std::fprintf(stderr, "klvr: %s\n", qPrintable(QCoreApplication::translate("klvr", "'%1' could not be opened.").arg(path)));
        return 1;
    }
    QString reason;
    const QString where = view->OnFilePrintDirect({}, &reason);
    if (where.isEmpty()) {
        QString message = QCoreApplication::translate("klvr", "'%1' could not be printed.").arg(path);
        if (!reason.isEmpty())
            message += QLatin1Char(' ') + reason;
        std::fprintf(stderr, "klvr: %s\n", qPrintable(message));
        return 1;
    }
    std::fprintf(stdout, "klvr: %s\n", qPrintable(QCoreApplication::translate("klvr", "'%1' printed to '%2'.").arg(path, where)));
    return 0;
}

void CKelvaraApp::refreshMenus()
{
    // The bar has two forms, with and without a document, and is rebuilt only when the form
    // changes. Going from 0 to 1 documents rebuilds it; going from 1 to 2 just updates the
    // actions.
    const bool documentOpen = m_documents->documentCount() > 0;
    if (m_frame->menuBar()->actions().isEmpty() || documentOpen != m_menusForDocument) {
        m_menusForDocument = documentOpen;
        klvr::buildMenuBar(*m_frame->menuBar(), *m_router, documentOpen,
                           {[] { return klvr::Settings().recentFiles(); },
                            [this](const QString& path) {
                                // An entry that no longer opens leaves the list.
                                if (!OpenDocumentFile(path))
                                    klvr::Settings().removeRecentFile(path);
                            }},
                           {[this] { return m_documents->windowTitles(); },
                            [this] { return m_documents->currentWindowIndex(); },
                            [this](int index) { m_documents->activateWindow(index); }},
                           {[this] { return m_languages.currentName(); },
                            [this] {
                                // Taking kCodeToCommand off a language code gives the command id
                                // for its menu entry, the kind of id OnLanguage receives.
                                std::vector<std::pair<int, QString>> items;
                                for (const auto& [code, name] : m_languages.m_mapLangNames)
                                    items.emplace_back(code - klvr::LanguageModules::kCodeToCommand, name);
                                return items;
                            }});
    }
    m_router->updateActions();
}

bool CKelvaraApp::queryExit()
{
    // Before InitInstance has made the document manager there are no jobs to ask about, so the
    // program may end.
    return !m_documents || m_documents->SaveAllModified();
}

CKelvaraDoc* CKelvaraApp::OpenDocumentFile(const QString& path)
{
    // Needs the document manager, so it must not be called before InitInstance has made it.
    return m_documents->openDocument(path);
}

void CKelvaraApp::OnNew()
{
    // 1 asks for a file, 2 for a workspace and 3 for a webcam picture; any other value opens
    // nothing. The choice counts once: with 3 the first New goes to the webcam, and the reset to 1
    // below makes the next one ask for a file.
    switch (m_nStartChoice) {
    case 1: {
        const QString path = m_prompt.openFileName(QCoreApplication::translate("klvr", "Open"), openFilter());
        if (!path.isEmpty())
            OpenDocumentFile(path);
        break;
    }
    case 2:
        OnOpenWorkspace();
        break;
    case 3:
        OnWebcamCapture();
        break;
    default:
        break;
    }
    m_nStartChoice = 1;
}

QString CKelvaraApp::openFilter()
{
    // Suffixes png and jpg would give "*.png *.jpg *.klvr" inside the first filter's brackets. Qt
    // splits the filters at the double semicolon.
    QStringList patterns;
    for (const QString& suffix : klvr::pictureFileSuffixes())
        patterns << QStringLiteral("*.") + suffix;
    patterns << QStringLiteral("*.klvr");
    return QCoreApplication::translate("klvr", "Pictures and workspaces (%1)").arg(patterns.join(QLatin1Char(' ')))
           + QStringLiteral(";;") + QCoreApplication::translate("klvr", "All Files (*)");
}

void CKelvaraApp::OnOpenImageFolder()
{
    const QString folder = m_prompt.existingFolder(klvr::loadString(klvr::str::SelectFolder));
    // An empty path means the user cancelled. A folder takes the same way in as a file, so
    // openDocument has to tell them apart.
    if (!folder.isEmpty())
        OpenDocumentFile(folder);
}

void CKelvaraApp::OnOpenWorkspace()
{
    // The standard open dialog's own title, as for image files.
    const QString path = m_prompt.openFileName(QCoreApplication::translate("klvr", "Open"),
                                               QCoreApplication::translate("klvr", "Workspace (*.klvr)"));
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void CKelvaraApp::OnWebcamCapture()
{
    // The devices are checked before the hook, so a missing camera is reported even in a program
    // without a capture dialog.
    const QStringList devices = m_devices.videoInputNames();
    if (devices.isEmpty()) {
        m_prompt.message(klvr::Prompt::Icon::Warning, klvr::loadString(klvr::str::NoVideoDevice));
        return;
    }
    if (!m_hooks.capture)
        return;
    const QByteArray frame = m_hooks.capture(m_prompt, devices);
    // A cancelled capture returns an empty frame and makes no document.
    if (!frame.isEmpty())
        m_documents->newDocumentFromFrame(frame);
}

void CKelvaraApp::OnAppAbout()
{
    CAboutDlg about(m_prompt, m_frame.get());
    m_prompt.exec(about);
}

void CKelvaraApp::OnFilePrintSetup()
{
    // The dialog changes the kept printer only on OK.
    QPageSetupDialog dialog(m_printer.get(), m_frame.get());
    m_prompt.exec(dialog);
}

QString CKelvaraApp::programFolder() const
{
    // The hook's folder, when given, replaces the program's own for both the language modules and
    // the manual.
    return m_hooks.programFolder.isEmpty() ? klvr::LanguageModules::programFolder() : m_hooks.programFolder;
}

void CKelvaraApp::OnDocumentation()
{
    // Looked up at each use, so the manual matches the language set at that moment. A manual on
    // disk becomes a file URL, so openUrl gets the same kind of text in both cases.
    const QString manual = klvr::manualPage(programFolder(), m_languages.language());
    // The web address is read at the moment of use, so a language module can give its own.
    m_prompt.openUrl(manual.isEmpty() ? klvr::loadString(klvr::str::DocumentationUrl)
                                      : QUrl::fromLocalFile(manual).toString());
}

void CKelvaraApp::OnLanguage(int id)
{
    // The open windows already hold their texts, so the message tells the user that the new
    // language shows after a restart.
    m_languages.OnLanguage(id);
    m_prompt.message(klvr::Prompt::Icon::Information, klvr::loadString(klvr::str::LanguageAfterRestart));
}

bool CKelvaraApp::onCommand(int id)
{
    // Running and updating use the same table, so a command added to m_commands in the constructor
    // needs no change here or in onUpdateCommand.
    return m_commands.run(id);
}

bool CKelvaraApp::onUpdateCommand(int id, klvr::CommandState& state)
{
    return m_commands.update(id, state);
}

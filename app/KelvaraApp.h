// The application: start-up, the commands that need no document, and the program-wide
// state that belongs to no window (the start choice, the grabbed frame).
#pragma once

#include "common/CommandTable.h"
#include "common/LanguageModules.h"
#include "face/FaceModel.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CMainFrame;
class CKelvaraDoc;
class QPrinter;

namespace klvr::face {
class FaceService;
} // namespace klvr::face

namespace klvr {
class CommandRouter;
class DevMan;
class DocumentManager;
class FaceAxis;
class FaceSearch;
class SettingsCommands;
class UiPrompt;
} // namespace klvr

class QDockWidget;

class CKelvaraApp : public QObject, public klvr::CommandTarget {
    Q_OBJECT
public:
    // Hooks that later parts of the program (start-choice dialog, capture dialog) fill in.
    struct Hooks {
        // Shows the start-choice dialog and returns the choice 0..3.
        std::function<int(klvr::UiPrompt&)> startChoice;
        // Shows the capture dialog; returns the grabbed frame, or nothing when cancelled.
        std::function<QByteArray(klvr::UiPrompt&, const QStringList& devices)> capture;
        // The folder the language modules and the manual are looked for from (its "lang" and
        // "manual", then share/klvr beside it); empty: the program's own folder.
        QString programFolder;
        // Makes the face finder (loads its model): run off the GUI thread when a job first
        // needs faces. Empty: the program finds no faces.
        std::function<klvr::face::FinderLoad()> faceFinder;
    };

    CKelvaraApp(klvr::UiPrompt& prompt, klvr::DevMan& devices, Hooks hooks = {});
    ~CKelvaraApp() override;

    // The start sequence over the process's arguments (see CommandLine.h); false ends the
    // program (a file named on the command line failed). With --print the file is printed
    // and the program ends at once with exitAtStart().
    bool InitInstance(const QStringList& arguments);
    // Set when the start sequence did all there was to do (--print): the exit code.
    std::optional<int> exitAtStart() const { return m_exitAtStart; }

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, klvr::CommandState& state) override;

    void OnNew();
    void OnOpenImageFolder();
    void OnOpenWorkspace();
    void OnWebcamCapture();
    void OnAppAbout();
    void OnFilePrintSetup();
    void OnLanguage(int id);
    // Opens the shipped manual in the current interface language (installed, or in the build
    // folder); the maker's manual page only when no manual is found.
    void OnDocumentation();

    // Before the program ends (Exit, the main window's close box, the session ending):
    // false when a modified job was kept.
    bool queryExit();

    // The New dialog's filters: first every format a job opens from (matched regardless of
    // case), then all files.
    static QString openFilter();

    // Every open path ends here.
    CKelvaraDoc* OpenDocumentFile(const QString& path);

    int m_nStartChoice = 0;

    CMainFrame* mainFrame() const { return m_frame.get(); }
    klvr::CommandRouter* router() const { return m_router; }
    klvr::DocumentManager* documents() const { return m_documents.get(); }
    klvr::UiPrompt& prompt() const { return m_prompt; }
    const klvr::LanguageModules& languages() const { return m_languages; }
    // The printer Print Setup edits and every print and preview starts from.
    QPrinter& printer() const { return *m_printer; }
    // Finds the faces of pictures for every job; null when the program has no face finder.
    klvr::face::FaceService* faceService() const { return m_faces.get(); }
    // The History dock (View > History), showing the active job's steps.
    QDockWidget* historyDock() const { return m_historyDock; }

private:
    void refreshMenus();
    void createHistoryDock();
    QString programFolder() const;
    // --print: the file printed without a dialog; the exit code (0 printed).
    int printDirect(const QString& path);

    // First in, last out: every window's texts come through the module's translation.
    klvr::LanguageModules m_languages;
    klvr::UiPrompt& m_prompt;
    klvr::CommandTable m_commands;
    klvr::DevMan& m_devices;
    Hooks m_hooks;
    std::unique_ptr<QPrinter> m_printer;
    // Before the frame and the documents, so it goes after them: they may ask it for faces.
    std::unique_ptr<klvr::face::FaceService> m_faces;
    // Stands in for m_prompt while `--print` runs without windows; outlives the documents.
    std::unique_ptr<klvr::UiPrompt> m_consolePrompt;
    // Declared after the frame so they go first: documents and their windows draw their
    // state from the frame.
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<klvr::SettingsCommands> m_settingsCommands;
    std::unique_ptr<klvr::DocumentManager> m_documents;
    // Null without a face finder.
    std::unique_ptr<klvr::FaceAxis> m_faceAxis;
    // Finds the active job's faces for the Face panel.
    std::unique_ptr<klvr::FaceSearch> m_faceSearch;
    klvr::CommandRouter* m_router = nullptr; // owned by the frame
    QDockWidget* m_historyDock = nullptr;     // owned by the frame; hidden at start
    bool m_menusForDocument = false;
    bool m_settingsWarned = false;
    std::optional<int> m_exitAtStart;
};

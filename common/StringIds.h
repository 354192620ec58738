// Numbers of the program's own strings in the string table, by name. Commands have no entry
// here: a command's id is the number of its prompt string (see CommandIds.h).
#pragma once

namespace klvr::str {

constexpr int OleInitFailed = 100;
constexpr int LanguageAfterRestart = 101;
constexpr int Pixels = 102;                 // "%d pixels"
constexpr int AppTitle = 128;               // the main window's caption
constexpr int DocumentTemplate = 129;       // "\nCapturedPicture\n...": the new documents' name
constexpr int BrushSizeControl = 1017;      // prompt and tooltip of the brush-size slider
constexpr int ResetToDefault = 1034;
constexpr int InterfaceLanguage = 4464;
constexpr int Default = 16959;
constexpr int AppName = 57344;
constexpr int Ready = 57345;                // the status bar's idle message
constexpr int IndicatorCaps = 59137;        // "CAP"
constexpr int IndicatorNum = 59138;         // "NUM"
constexpr int IndicatorScroll = 59139;      // "SCRL"

// Bar captions.
constexpr int FileBar = 60001;
constexpr int ZoomBar = 60002;
constexpr int ColorBar = 60003;
constexpr int PreviewBar = 60004;
constexpr int ToolsBar = 60005;
constexpr int SizeBar = 60006;
constexpr int CustomSizeBar = 60007;
constexpr int CaptureBar = 60019;
constexpr int FaceBar = 60300;

// Tabs of the document view.
constexpr int BeforeTab = 60008;
constexpr int AfterTab = 60009;
constexpr int CombinedTab = 60010;

constexpr int SelectFolder = 60011;
constexpr int WatermarkBefore = 60012;      // "BEFORE"
constexpr int WatermarkAfter = 60013;       // "AFTER"
constexpr int BrushSizeWidth = 60014;       // "%d pix brush size width"
constexpr int NoBeforeImage = 60015;        // "%s": the folder
constexpr int NoAfterImage = 60016;         // "%s": the folder
constexpr int LoadFailed = 60017;           // "%s": the file or folder
constexpr int FilesSaved = 60018;           // "%s": the folder
constexpr int NoVideoDevice = 60020;
constexpr int UnsupportedFormat = 60022;
constexpr int PathNotFound = 60023;         // "%s": the path
constexpr int FolderExists = 60027;         // "%s": the folder
constexpr int CannotCreateFolder = 60028;   // "%s": the folder
constexpr int DocumentationUrl = 60030;
constexpr int PictureTooLarge = 60031;      // "%s": the file; "%d × %d": its size
constexpr int FileUnreadable = 60032;       // "%s": the file
constexpr int SettingsNotSaved = 60033;     // "%s": the settings file
constexpr int NotEnoughMemory = 60034;      // "%s": the file
constexpr int PrintFailed = 60035;          // "%s": the printer
// The History dock.
constexpr int HistoryTitle = 60400;         // "History"
constexpr int HistoryFirstState = 60401;    // the row of the state the job was opened in
constexpr int HistoryEarliestState = 60402; // the same row once older steps were dropped
constexpr int HistoryMemory = 60403;        // "%s of %s": memory used, the budget
constexpr int HistoryBudget = 60404;        // the budget field's caption
constexpr int HistoryBrushSize = 60405;     // "%d px": a step's brush size
constexpr int WorkspaceOpenFailed = 60101; // "%s": the workspace file; the reason follows
constexpr int WorkspaceSaveFailed = 60102; // "%s": the workspace file
constexpr int FileSaveFailed = 60110;      // "%s": the file; the reason follows
// The film (File > "Export Film...").
constexpr int FilmTitle = 60450;
constexpr int FilmFilter = 60451;          // the file chooser's filter
constexpr int FilmProgress = 60452;
constexpr int FilmSaveFailed = 60453;      // "%s": the film file; the reason follows
constexpr int FilmWrongExtension = 60454;  // "%s": the chosen file

// Finding faces.
constexpr int FaceModelMissing = 60250;    // "%s": the model file
constexpr int FaceModelUnreadable = 60251; // "%s": the model file
constexpr int NoUrlLauncher = 60500;       // "%s": the address or file that did not open

} // namespace klvr::str

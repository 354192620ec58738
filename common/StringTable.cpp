/*
 * Keeps the program's own texts in one constant table, ordered by number, and turns a number into
 * text for the interface. sourceTextOf finds the untranslated entry by binary search, and
 * loadString passes it through Qt's translation. promptOf and tooltipOf both start from loadString
 * and cut the translated text at its first newline, because one entry can hold a prompt and a
 * tooltip together. The formatString overloads work on text that is already loaded and fill one
 * placeholder per call. The table never changes at run time, so the language of a result depends
 * on the translators installed when loadString is called.
 */
#include "common/StringTable.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <iterator>

namespace klvr {
namespace {

// One row of the table. It owns nothing: the text is a string literal, so the pointer stays valid
// for the whole run of the program.
struct Entry {
    // Numbers from str, cmd, tool and brush share this one number space, so a value used in one of
    // them cannot be used again for a row from another.
    int id;
    // The source text doubles as the key under which Qt looks up the translation, together with
    // the context "klvr". Changing even one character here detaches the existing translations
    // until they are updated too. QT_TRANSLATE_NOOP leaves the literal as it is and marks it for
    // Qt's extraction tool. A translation has to keep the newlines and the %s and %d marks, since
    // the functions below look for them after translating.
    const char* text;
};

// Sorted by number.
constexpr Entry kStrings[] = {
    {str::OleInitFailed, QT_TRANSLATE_NOOP("klvr", "OLE initialization failed.  Make sure that the OLE libraries are the correct version.")},
    {str::LanguageAfterRestart, QT_TRANSLATE_NOOP("klvr", "Language will change only after restarting.")},
    {str::Pixels, QT_TRANSLATE_NOOP("klvr", "%d pixels")},
    {str::AppTitle, QT_TRANSLATE_NOOP("klvr", "Kelvara Software - KLVR")},
    {str::DocumentTemplate, QT_TRANSLATE_NOOP("klvr", "\nCapturedPicture\nKelvara Software - KLVR\nJPEG (*.jpg)\n.jpg\nKelvara.Document\nKelvara.Document")},
    {str::BrushSizeControl, QT_TRANSLATE_NOOP("klvr", "Brush size\nBrush size")},
    {str::ResetToDefault, QT_TRANSLATE_NOOP("klvr", "Reset to default")},
    {str::InterfaceLanguage, QT_TRANSLATE_NOOP("klvr", "Current interface language\nLanguage")},
    {str::Default, QT_TRANSLATE_NOOP("klvr", "Default")},
    {cmd::ZoomIn, QT_TRANSLATE_NOOP("klvr", "Zoom in\nZoom in")},
    {cmd::ZoomOut, QT_TRANSLATE_NOOP("klvr", "Zoom out\nZoom out")},
    {cmd::ToggleToolsBar, QT_TRANSLATE_NOOP("klvr", "Show or hide the toolsbar\nToggle ToolBar")},
    {cmd::TogglePreviewBar, QT_TRANSLATE_NOOP("klvr", "Show or hide the previewbar\nToggle ToolBar")},
    {cmd::ToggleZoomBar, QT_TRANSLATE_NOOP("klvr", "Show or hide the zoombar\nToggle ToolBar")},
    {cmd::ToggleSizeBar, QT_TRANSLATE_NOOP("klvr", "Show or hide the sizebar\nToggle ToolBar")},
    {cmd::Color, QT_TRANSLATE_NOOP("klvr", "Choose the drawing color\nColor")},
    {cmd::ToggleColorBar, QT_TRANSLATE_NOOP("klvr", "Show or hide the colorbar\nToggle ToolBar")},
    {cmd::Reset, QT_TRANSLATE_NOOP("klvr", "Revert image to original state\nReset")},
    {cmd::ToggleCustomSizeBar, QT_TRANSLATE_NOOP("klvr", "Show or hide the custom sizebar\nToggle ToolBar")},
    {cmd::Watermarks, QT_TRANSLATE_NOOP("klvr", "Dispaly watermarks settings\nWatermarks")},
    {cmd::OpenWorkspace, QT_TRANSLATE_NOOP("klvr", "Open a saved workspace\nOpen workspace")},
    {cmd::SaveWorkspace, QT_TRANSLATE_NOOP("klvr", "Save the selected workspace\nSave selected workspace")},
    {cmd::WebcamCapture, QT_TRANSLATE_NOOP("klvr", "Webcam capture\nWebcam capture")},
    {cmd::ToggleCaptureBar, QT_TRANSLATE_NOOP("klvr", "Show or hide the capture bar\nToggle CaptureBar")},
    {cmd::Community, QT_TRANSLATE_NOOP("klvr", "Visit the community site\nCommunity")},
    {cmd::Documentation, QT_TRANSLATE_NOOP("klvr", "Open the documentation\nDocumentation")},
    {cmd::Suggestions, QT_TRANSLATE_NOOP("klvr", "Send us your suggestions\nMake suggestions")},
    {cmd::MirrorStrokes, QT_TRANSLATE_NOOP("klvr", "Warp strokes act at the pointer and at its mirror image across the axis\nMirror strokes")},
    {cmd::PlaceAxisOnFace, QT_TRANSLATE_NOOP("klvr", "Put the mirror axis on the middle of the face found in the picture\nPlace the axis on the face")},
    {cmd::ToggleFaceBar, QT_TRANSLATE_NOOP("klvr", "Show or hide the face's sliders\nFace panel")},
    {cmd::StepBackward, QT_TRANSLATE_NOOP("klvr", "Show the job as it was one step earlier\nStep Backward")},
    {cmd::StepForward, QT_TRANSLATE_NOOP("klvr", "Show the job as it was one step later\nStep Forward")},
    {cmd::ToggleHistory, QT_TRANSLATE_NOOP("klvr", "Show or hide the list of every step since the job was opened\nHistory")},
    {cmd::BeforeAfterDivider, QT_TRANSLATE_NOOP("klvr", "Show the Before picture left of a line you drag and the After picture right of it\nBefore/After Divider")},
    {cmd::ExportFilm, QT_TRANSLATE_NOOP("klvr", "Write a film that goes from the original to the edited picture\nExport Film")},
    {tool::Drag, QT_TRANSLATE_NOOP("klvr", "Drag\nDrag")},
    {tool::Grow, QT_TRANSLATE_NOOP("klvr", "Grow\nGrow")},
    {tool::Shrink, QT_TRANSLATE_NOOP("klvr", "Shrink\nShrink")},
    {tool::Protect, QT_TRANSLATE_NOOP("klvr", "Protect\nProtect")},
    {tool::Unprotect, QT_TRANSLATE_NOOP("klvr", "Delete protected area\nDelete protected area")},
    {tool::Reconstruct, QT_TRANSLATE_NOOP("klvr", "Reconstruct\nReconstruct")},
    {tool::Brush, QT_TRANSLATE_NOOP("klvr", "Brush\nBrush")},
    {tool::Line, QT_TRANSLATE_NOOP("klvr", "Line\nLine")},
    {tool::Rectangle, QT_TRANSLATE_NOOP("klvr", "Rectangle\nRectangle")},
    {tool::FilledRectangle, QT_TRANSLATE_NOOP("klvr", "Filled Rectangle\nFilled Rectangle")},
    {tool::Ellipse, QT_TRANSLATE_NOOP("klvr", "Ellipse\nEllipse")},
    {tool::FilledEllipse, QT_TRANSLATE_NOOP("klvr", "Filled Ellipse\nFilled Ellipse")},
    {tool::Pick, QT_TRANSLATE_NOOP("klvr", "Pick\nPick")},
    {tool::Text, QT_TRANSLATE_NOOP("klvr", "Text\nText")},
    {tool::Eraser, QT_TRANSLATE_NOOP("klvr", "Eraser\nEraser")},
    {tool::Hand, QT_TRANSLATE_NOOP("klvr", "Hand\nHand")},
    {brush::VerySmall, QT_TRANSLATE_NOOP("klvr", "Very Small\nVery Small")},
    {brush::Small, QT_TRANSLATE_NOOP("klvr", "Small\nSmall")},
    {brush::Normal, QT_TRANSLATE_NOOP("klvr", "Normal\nNormal")},
    {brush::Large, QT_TRANSLATE_NOOP("klvr", "Large\nLarge")},
    {brush::VeryLarge, QT_TRANSLATE_NOOP("klvr", "Very Large\nVery Large")},
    {str::AppName, QT_TRANSLATE_NOOP("klvr", "Kelvara Software - KLVR")},
    {str::Ready, QT_TRANSLATE_NOOP("klvr", "Ready")},
    {cmd::New, QT_TRANSLATE_NOOP("klvr", "Create a new document\nNew")},
    {cmd::OpenImageFolder, QT_TRANSLATE_NOOP("klvr", "Open image folder\nOpen")},
    {cmd::Close, QT_TRANSLATE_NOOP("klvr", "Close the active document\nClose")},
    {cmd::SaveImage, QT_TRANSLATE_NOOP("klvr", "Save the image set\nSave image")},
    {cmd::SaveImageAs, QT_TRANSLATE_NOOP("klvr", "Save the image set with a new name\nSave image as")},
    {cmd::PrintSetup, QT_TRANSLATE_NOOP("klvr", "Change the printer and printing options\nPrint Setup")},
    {cmd::Print, QT_TRANSLATE_NOOP("klvr", "Print the active document\nPrint")},
    {cmd::PrintPreview, QT_TRANSLATE_NOOP("klvr", "Display full pages\nPrint Preview")},
    {cmd::UndoRedo, QT_TRANSLATE_NOOP("klvr", "Undo or redo the last action\nUndo/Redo")},
    {cmd::NewWindow, QT_TRANSLATE_NOOP("klvr", "Open another window for the active document\nNew Window")},
    {cmd::ArrangeIcons, QT_TRANSLATE_NOOP("klvr", "Arrange icons at the bottom of the window\nArrange Icons")},
    {cmd::Cascade, QT_TRANSLATE_NOOP("klvr", "Arrange windows so they overlap\nCascade Windows")},
    {cmd::Tile, QT_TRANSLATE_NOOP("klvr", "Arrange windows as non-overlapping tiles\nTile Windows")},
    {cmd::About, QT_TRANSLATE_NOOP("klvr", "Display program information, version number and copyright\nAbout")},
    {cmd::Exit, QT_TRANSLATE_NOOP("klvr", "Quit the application; prompts to save documents\nExit")},
    {str::IndicatorCaps, QT_TRANSLATE_NOOP("klvr", "CAP")},
    {str::IndicatorNum, QT_TRANSLATE_NOOP("klvr", "NUM")},
    {str::IndicatorScroll, QT_TRANSLATE_NOOP("klvr", "SCRL")},
    {cmd::ToggleFileBar, QT_TRANSLATE_NOOP("klvr", "Show or hide the filebar\nToggle ToolBar")},
    {cmd::ToggleStatusBar, QT_TRANSLATE_NOOP("klvr", "Show or hide the status bar\nToggle StatusBar")},
    {str::FileBar, QT_TRANSLATE_NOOP("klvr", "File")},
    {str::ZoomBar, QT_TRANSLATE_NOOP("klvr", "Zoom")},
    {str::ColorBar, QT_TRANSLATE_NOOP("klvr", "Color")},
    {str::PreviewBar, QT_TRANSLATE_NOOP("klvr", "Preview")},
    {str::ToolsBar, QT_TRANSLATE_NOOP("klvr", "Tools")},
    {str::SizeBar, QT_TRANSLATE_NOOP("klvr", "Size")},
    {str::CustomSizeBar, QT_TRANSLATE_NOOP("klvr", "Custom size")},
    {str::BeforeTab, QT_TRANSLATE_NOOP("klvr", "Before")},
    {str::AfterTab, QT_TRANSLATE_NOOP("klvr", "After")},
    {str::CombinedTab, QT_TRANSLATE_NOOP("klvr", "Combined")},
    {str::SelectFolder, QT_TRANSLATE_NOOP("klvr", "Select folder")},
    {str::WatermarkBefore, QT_TRANSLATE_NOOP("klvr", "BEFORE")},
    {str::WatermarkAfter, QT_TRANSLATE_NOOP("klvr", "AFTER")},
    {str::BrushSizeWidth, QT_TRANSLATE_NOOP("klvr", "%d pix brush size width")},
    {str::NoBeforeImage, QT_TRANSLATE_NOOP("klvr", "Unable to find BEFORE image in '%s'")},
    {str::NoAfterImage, QT_TRANSLATE_NOOP("klvr", "Unable to find AFTER image in '%s'")},
    {str::LoadFailed, QT_TRANSLATE_NOOP("klvr", "Error while loading files from '%s'")},
    {str::FilesSaved, QT_TRANSLATE_NOOP("klvr", "Files successfully saved in '%s'")},
    {str::CaptureBar, QT_TRANSLATE_NOOP("klvr", "Capture bar")},
    {str::NoVideoDevice, QT_TRANSLATE_NOOP("klvr", "Unable to find any video device!")},
    {str::UnsupportedFormat, QT_TRANSLATE_NOOP("klvr", "Unsupported picture format!")},
    {str::PathNotFound, QT_TRANSLATE_NOOP("klvr", "File or directory '%s' doesn't exist!")},
    {str::FolderExists, QT_TRANSLATE_NOOP("klvr", "Specified folder '%s' already exists! Do you want to overwrite it?")},
    {str::CannotCreateFolder, QT_TRANSLATE_NOOP("klvr", "Unable to create folder '%s'!")},
    {str::DocumentationUrl, QT_TRANSLATE_NOOP("klvr", "https://www.example.org/en/klvr/manual")},
    {str::PictureTooLarge, QT_TRANSLATE_NOOP("klvr", "The picture '%s' is too large to open (%d × %d pixels).")},
    {str::FileUnreadable, QT_TRANSLATE_NOOP("klvr", "Unable to read the file '%s'!")},
    {str::SettingsNotSaved, QT_TRANSLATE_NOOP("klvr", "Unable to save the settings in '%s'!")},
    {str::NotEnoughMemory, QT_TRANSLATE_NOOP("klvr", "There is not enough memory to open the picture '%s'.")},
    {str::PrintFailed, QT_TRANSLATE_NOOP("klvr", "Unable to print on the printer '%s'.")},
    {str::WorkspaceOpenFailed, QT_TRANSLATE_NOOP("klvr", "Unable to open the workspace '%s':")},
    {str::WorkspaceSaveFailed, QT_TRANSLATE_NOOP("klvr", "Unable to save the workspace '%s'. Any earlier file of that name is unchanged.")},
    {str::FileSaveFailed, QT_TRANSLATE_NOOP("klvr", "Unable to save the file '%s':")},
    {str::FaceModelMissing, QT_TRANSLATE_NOOP("klvr", "Faces cannot be found: the face model '%s' is missing. Install the package libdlib-data.")},
    {str::FaceModelUnreadable, QT_TRANSLATE_NOOP("klvr", "Faces cannot be found: the face model '%s' could not be read. Reinstall the package libdlib-data.")},
    {str::FaceBar, QT_TRANSLATE_NOOP("klvr", "Face")},
    {str::HistoryTitle, QT_TRANSLATE_NOOP("klvr", "History")},
    {str::HistoryFirstState, QT_TRANSLATE_NOOP("klvr", "Opened")},
    {str::HistoryEarliestState, QT_TRANSLATE_NOOP("klvr", "Earliest state kept")},
    {str::HistoryMemory, QT_TRANSLATE_NOOP("klvr", "Memory: %s of %s")},
    {str::HistoryBudget, QT_TRANSLATE_NOOP("klvr", "Budget:")},
    {str::HistoryBrushSize, QT_TRANSLATE_NOOP("klvr", "%d px")},
    {str::FilmTitle, QT_TRANSLATE_NOOP("klvr", "Export Film")},
    {str::FilmFilter, QT_TRANSLATE_NOOP("klvr", "WebM video (*.webm);;Animated GIF (*.gif)")},
    {str::FilmProgress, QT_TRANSLATE_NOOP("klvr", "Writing the film...")},
    {str::FilmSaveFailed, QT_TRANSLATE_NOOP("klvr", "Unable to write the film '%s'. Any earlier file of that name is unchanged.")},
    {str::FilmWrongExtension, QT_TRANSLATE_NOOP("klvr", "'%s' is no film file: a film is written as .webm (video) or .gif (animated picture).")},
    {str::NoUrlLauncher, QT_TRANSLATE_NOOP("klvr", "No program to open web pages and documents is set up on this computer. "
                                                   "Copy the address below and open it in your browser:\n\n%s")},
};

// Runs at compile time for the static_assert below. It compares each row with the one before it
// and demands a strictly larger number, so a duplicate is refused just like a wrong order. This
// also reveals a clash between a number in CommandIds.h and one in StringIds.h once both have rows
// here.
constexpr bool sortedByNumber()
{
    // Starts at 1 because each step looks back at row i - 1; a table with a single row passes
    // without a comparison.
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    return true;
}
// A new row goes where its number belongs, not beside rows of the same kind: FaceBar (60300)
// stands after FaceModelUnreadable (60251), far from the other bar captions that start at 60001. A
// misplaced row stops the build here, where otherwise the search could miss rows that exist.
static_assert(sortedByNumber(), "the string table is searched by halving and must stay sorted");

} // namespace

// Returns the untranslated text, or null when no row has this number. The pointer refers to the
// constant table's literal, so the caller must not free it.
const char* sourceTextOf(int id)
{
    // Finds the first row whose number is not less than id, which is the wanted row only if the
    // number exists. For 102 it stops at Pixels; for 103 it stops at AppTitle (128), the next
    // larger number.
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const Entry& e, int key) { return e.id < key; });
    // The end test has to come first: for a number above the last row's 60500 there is no row to
    // read an id from. The second test turns away a neighbour, such as row 128 found for 103.
    return it == std::end(kStrings) || it->id != id ? nullptr : it->text;
}

// Gives the whole entry in the current language, newlines included, or a null QString for an
// unknown number. Messages that contain newlines of their own, such as NoUrlLauncher, have to be
// fetched here, because promptOf would drop the part with the address.
QString loadString(int id)
{
    const char* text = sourceTextOf(id);
    // The context must be the same "klvr" as in the table's QT_TRANSLATE_NOOP marks, or no
    // translation is found. Without a translation Qt hands back the source text, so a known number
    // still gives readable words.
    return text ? QCoreApplication::translate("klvr", text) : QString();
}

// The part before the first newline: "Zoom in\nZoom out" would give "Zoom in". A text without a
// newline comes back whole, and DocumentTemplate, which begins with a newline, gives an empty
// string.
QString promptOf(int id)
{
    return loadString(id).section(QLatin1Char('\n'), 0, 0);
}

// The part after the first newline, so cmd::Color gives "Color". Later newlines stay in the
// result: for DocumentTemplate it is everything from "CapturedPicture" on.
QString tooltipOf(int id)
{
    const QString text = loadString(id);
    const int newline = text.indexOf(QLatin1Char('\n'));
    // An entry without a newline serves as its own tooltip, so Pixels gives the same text here as
    // from promptOf. An unknown number also takes this way and gives an empty string.
    return newline < 0 ? text : text.mid(newline + 1);
}

// Fills the first %s and leaves the others, so a text with several is filled by nested calls from
// left to right: "Memory: %s of %s" with "12 MB" becomes "Memory: 12 MB of %s", ready for the
// budget. Each call searches the whole text again, including what was inserted before. For
// PictureTooLarge the two numbers should therefore go in before the file name, since a name
// containing %d would otherwise take a number.
QString formatString(const QString& text, const QString& arg)
{
    QString result = text;
    const int at = result.indexOf(QLatin1String("%s"));
    if (at >= 0)
        result.replace(at, 2, arg);
    // Without a %s the text comes back unchanged and the argument is dropped silently.
    return result;
}

// Does the same for the first %d and passes over any %s. Two calls with 640 and then 480 turn "%d
// × %d" into "640 × 480". The digits inserted cannot form a new placeholder, so the numbers can be
// filled safely before any names.
QString formatString(const QString& text, int arg)
{
    QString result = text;
    const int at = result.indexOf(QLatin1String("%d"));
    // Position 0 is a real match, as in "%d px", where the mark opens the text; a missing mark
    // gives -1. The number is written in plain decimal without the locale's group separators, so
    // 1200 appears as "1200".
    if (at >= 0)
        result.replace(at, 2, QString::number(arg));
    return result;
}

} // namespace klvr

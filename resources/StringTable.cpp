/*
 * Holds the program's interface texts in one constant table and turns a number into a translated
 * string. A lookup runs a binary search over the table, then hands the English text it finds to Qt
 * for translation. The prompt and tooltip functions both start from that lookup and cut its result
 * at the first newline, since many rows pack a description and a short label into one string. The
 * two formatting functions take text already looked up and fill in one placeholder. An unknown
 * number yields an empty string rather than an error.
 */
#include "resources/StringTable.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <iterator>

namespace klvr {
namespace {

// One row of the table. Numbers must be unique as well as ordered, because of two rows with the
// same number the search would reach just the first. A new row goes between its numeric
// neighbours: 60021 would stand between 60020 and 60022.
struct Entry {
    int id;
    // English text that is also the key of its translation, so rewording a row detaches it from
    // translations made for the old wording.
    const char* text;
};

// Sorted by number.
constexpr Entry kStrings[] = {
    {100, QT_TRANSLATE_NOOP("klvr", "OLE initialization failed.  Make sure that the OLE libraries are the correct version.")},
    {101, QT_TRANSLATE_NOOP("klvr", "Language will change only after restarting.")},
    {102, QT_TRANSLATE_NOOP("klvr", "%d pixels")},
    {128, QT_TRANSLATE_NOOP("klvr", "Kelvara Software - KLVR")},
    {129, QT_TRANSLATE_NOOP("klvr", "\nCapturedPicture\nKelvara Software - KLVR\nJPEG (*.jpg)\n.jpg\nKelvara.Document\nKelvara.Document")},
    {1017, QT_TRANSLATE_NOOP("klvr", "Brush size\nBrush size")},
    {1034, QT_TRANSLATE_NOOP("klvr", "Reset to default")},
    {4464, QT_TRANSLATE_NOOP("klvr", "Current interface language\nLanguage")},
    {16959, QT_TRANSLATE_NOOP("klvr", "Default")},
    {32771, QT_TRANSLATE_NOOP("klvr", "Zoom in\nZoom in")},
    {32772, QT_TRANSLATE_NOOP("klvr", "Zoom out\nZoom out")},
    {32789, QT_TRANSLATE_NOOP("klvr", "Show or hide the toolsbar\nToggle ToolBar")},
    {32790, QT_TRANSLATE_NOOP("klvr", "Show or hide the previewbar\nToggle ToolBar")},
    {32791, QT_TRANSLATE_NOOP("klvr", "Show or hide the zoombar\nToggle ToolBar")},
    {32792, QT_TRANSLATE_NOOP("klvr", "Show or hide the sizebar\nToggle ToolBar")},
    {32795, QT_TRANSLATE_NOOP("klvr", "Choose the drawing color\nColor")},
    {32797, QT_TRANSLATE_NOOP("klvr", "Show or hide the colorbar\nToggle ToolBar")},
    {32804, QT_TRANSLATE_NOOP("klvr", "Revert image to original state\nReset")},
    {32814, QT_TRANSLATE_NOOP("klvr", "Show or hide the custom sizebar\nToggle ToolBar")},
    {32816, QT_TRANSLATE_NOOP("klvr", "Dispaly watermarks settings\nWatermarks")},
    {32821, QT_TRANSLATE_NOOP("klvr", "Open a saved workspace\nOpen workspace")},
    {32822, QT_TRANSLATE_NOOP("klvr", "Save the selected workspace\nSave selected workspace")},
    {32823, QT_TRANSLATE_NOOP("klvr", "Webcam capture\nWebcam capture")},
    {32824, QT_TRANSLATE_NOOP("klvr", "Show or hide the capture bar\nToggle CaptureBar")},
    {32833, QT_TRANSLATE_NOOP("klvr", "Visit the community site\nCommunity")},
    {32837, QT_TRANSLATE_NOOP("klvr", "Open the documentation\nDocumentation")},
    {32838, QT_TRANSLATE_NOOP("klvr", "Send us your suggestions\nMake suggestions")},
    {40000, QT_TRANSLATE_NOOP("klvr", "Drag\nDrag")},
    {40001, QT_TRANSLATE_NOOP("klvr", "Grow\nGrow")},
    {40002, QT_TRANSLATE_NOOP("klvr", "Shrink\nShrink")},
    {40003, QT_TRANSLATE_NOOP("klvr", "Protect\nProtect")},
    {40004, QT_TRANSLATE_NOOP("klvr", "Delete protected area\nDelete protected area")},
    {40005, QT_TRANSLATE_NOOP("klvr", "Recontruct\nReconstruct")},
    {40006, QT_TRANSLATE_NOOP("klvr", "Brush\nBrush")},
    {40007, QT_TRANSLATE_NOOP("klvr", "Line\nLine")},
    {40008, QT_TRANSLATE_NOOP("klvr", "Rectangle\nRectangle")},
    {40009, QT_TRANSLATE_NOOP("klvr", "Filled Rectangle\nFilled Rectangle")},
    {40010, QT_TRANSLATE_NOOP("klvr", "Ellipse\nEllipse")},
    {40011, QT_TRANSLATE_NOOP("klvr", "Filled Ellipse\nFilled Ellipse")},
    {40012, QT_TRANSLATE_NOOP("klvr", "Pick\nPick")},
    {40013, QT_TRANSLATE_NOOP("klvr", "Text\nText")},
    {40014, QT_TRANSLATE_NOOP("klvr", "Eraser\nEraser")},
    {40015, QT_TRANSLATE_NOOP("klvr", "Hand\nHand")},
    {50000, QT_TRANSLATE_NOOP("klvr", "Very Small\nVery Small")},
    {50001, QT_TRANSLATE_NOOP("klvr", "Small\nSmall")},
    {50002, QT_TRANSLATE_NOOP("klvr", "Normal\nNormal")},
    {50003, QT_TRANSLATE_NOOP("klvr", "Large\nLarge")},
    {50004, QT_TRANSLATE_NOOP("klvr", "Very Large\nVery Large")},
    {57344, QT_TRANSLATE_NOOP("klvr", "Kelvara Software - KLVR")},
    {57345, QT_TRANSLATE_NOOP("klvr", "Ready")},
    {57600, QT_TRANSLATE_NOOP("klvr", "Create a new document\nNew")},
    {57601, QT_TRANSLATE_NOOP("klvr", "Open image folder\nOpen")},
    {57602, QT_TRANSLATE_NOOP("klvr", "Close the active document\nClose")},
    {57603, QT_TRANSLATE_NOOP("klvr", "Save the image set\nSave image")},
    {57604, QT_TRANSLATE_NOOP("klvr", "Save the image set with a new name\nSave image as")},
    {57606, QT_TRANSLATE_NOOP("klvr", "Change the printer and printing options\nPrint Setup")},
    {57607, QT_TRANSLATE_NOOP("klvr", "Print the active document\nPrint")},
    {57609, QT_TRANSLATE_NOOP("klvr", "Display full pages\nPrint Preview")},
    {57643, QT_TRANSLATE_NOOP("klvr", "Undo or redo the last action\nUndo/Redo")},
    {57648, QT_TRANSLATE_NOOP("klvr", "Open another window for the active document\nNew Window")},
    {57649, QT_TRANSLATE_NOOP("klvr", "Arrange icons at the bottom of the window\nArrange Icons")},
    {57650, QT_TRANSLATE_NOOP("klvr", "Arrange windows so they overlap\nCascade Windows")},
    {57651, QT_TRANSLATE_NOOP("klvr", "Arrange windows as non-overlapping tiles\nTile Windows")},
    {57664, QT_TRANSLATE_NOOP("klvr", "Display program information, version number and copyright\nAbout")},
    {57665, QT_TRANSLATE_NOOP("klvr", "Quit the application; prompts to save documents\nExit")},
    {59137, QT_TRANSLATE_NOOP("klvr", "CAP")},
    {59138, QT_TRANSLATE_NOOP("klvr", "NUM")},
    {59139, QT_TRANSLATE_NOOP("klvr", "SCRL")},
    {59392, QT_TRANSLATE_NOOP("klvr", "Show or hide the filebar\nToggle ToolBar")},
    {59393, QT_TRANSLATE_NOOP("klvr", "Show or hide the status bar\nToggle StatusBar")},
    {60001, QT_TRANSLATE_NOOP("klvr", "File")},
    {60002, QT_TRANSLATE_NOOP("klvr", "Zoom")},
    {60003, QT_TRANSLATE_NOOP("klvr", "Color")},
    {60004, QT_TRANSLATE_NOOP("klvr", "Preview")},
    {60005, QT_TRANSLATE_NOOP("klvr", "Tools")},
    {60006, QT_TRANSLATE_NOOP("klvr", "Size")},
    {60007, QT_TRANSLATE_NOOP("klvr", "Custom size")},
    {60008, QT_TRANSLATE_NOOP("klvr", "Before")},
    {60009, QT_TRANSLATE_NOOP("klvr", "After")},
    {60010, QT_TRANSLATE_NOOP("klvr", "Combined")},
    {60011, QT_TRANSLATE_NOOP("klvr", "Select folder")},
    {60012, QT_TRANSLATE_NOOP("klvr", "BEFORE")},
    {60013, QT_TRANSLATE_NOOP("klvr", "AFTER")},
    {60014, QT_TRANSLATE_NOOP("klvr", "%d pix brush size width")},
    {60015, QT_TRANSLATE_NOOP("klvr", "Unable find BEFORE image in '%s'")},
    {60016, QT_TRANSLATE_NOOP("klvr", "Unable find AFTER image in '%s'")},
    {60017, QT_TRANSLATE_NOOP("klvr", "Error while loading files from '%s'")},
    {60018, QT_TRANSLATE_NOOP("klvr", "Files successfully saved in '%s'")},
    {60019, QT_TRANSLATE_NOOP("klvr", "Capture bar")},
    {60020, QT_TRANSLATE_NOOP("klvr", "Unable to find any video device!")},
    {60022, QT_TRANSLATE_NOOP("klvr", "Unsupported picture format!")},
    {60023, QT_TRANSLATE_NOOP("klvr", "File or directory '%s' doesn't exist!")},
    {60027, QT_TRANSLATE_NOOP("klvr", "Specified folder '%s' already exists! Do you want to overwrite it?")},
    {60028, QT_TRANSLATE_NOOP("klvr", "Unable to create folder '%s'!")},
    {60030, QT_TRANSLATE_NOOP("klvr", "https://www.example.org/en/klvr/manual")},
    {60101, QT_TRANSLATE_NOOP("klvr", "Unable to open the workspace '%s':")},
    {60102, QT_TRANSLATE_NOOP("klvr", "Unable to save the workspace '%s'. Any earlier file of that name is unchanged.")},
};

} // namespace

// The result keeps its newlines and is in the language of the translators installed at the time of
// the call; a string the caller has stored does not follow a later language change.
QString loadString(int id)
{
    // Finds the first row whose number is not below id, which is the wanted row only if that
    // number exists.
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const Entry& e, int key) { return e.id < key; });
    // The end test comes first because an id above 60102 leaves no row to read. The second test
    // catches gaps: id 103 lands on row 128 and must give an empty string.
    if (it == std::end(kStrings) || it->id != id)
        return {};
    // The context has to equal the one in the QT_TRANSLATE_NOOP markers for a translation to be
    // found; without one Qt returns the English text.
    return QCoreApplication::translate("klvr", it->text);
}

// Takes what stands before the first newline: 32795 gives "Choose the drawing color". A text
// without a newline comes back whole, and row 129, which begins with one, gives an empty prompt.
QString promptOf(int id)
{
    return loadString(id).section(QLatin1Char('\n'), 0, 0);
}

// Takes what follows the first newline: 32795 gives "Color". Later newlines stay in the result, so
// row 129 returns all its remaining lines.
QString tooltipOf(int id)
{
    const QString text = loadString(id);
    const int newline = text.indexOf(QLatin1Char('\n'));
    // A text without a newline serves as both prompt and tooltip, as "File" does for 60001. The +
    // 1 steps over the newline itself.
    return newline < 0 ? text : text.mid(newline + 1);
}

// Replaces the first "%s" and leaves later ones alone. The argument is inserted as it is and not
// scanned again, so a folder name that contains "%s" survives intact. Text without the placeholder
// is returned unchanged.
QString formatString(const QString& text, const QString& arg)
{
    QString result = text;
    const int at = result.indexOf(QLatin1String("%s"));
    if (at >= 0)
        result.replace(at, 2, arg);
    return result;
}

// The argument's type selects the overload, so it must fit the placeholder: a number given with a
// "%s" text changes nothing.
QString formatString(const QString& text, int arg)
{
    QString result = text;
    const int at = result.indexOf(QLatin1String("%d"));
    // Index 0 is a valid match: row 102, "%d pixels", has its placeholder there, and 12 turns it
    // into "12 pixels". The 2 is the placeholder's length.
    if (at >= 0)
        result.replace(at, 2, QString::number(arg));
    return result;
}

} // namespace klvr

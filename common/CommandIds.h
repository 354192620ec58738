// Command ids; a command's id doubles as the number of its prompt string.
#pragma once

namespace klvr::cmd {

// Application
constexpr int New = 57600;
constexpr int OpenImageFolder = 57601;
constexpr int Close = 57602;
constexpr int SaveImage = 57603;
constexpr int SaveImageAs = 57604;
constexpr int PrintSetup = 57606;
constexpr int Print = 57607;
constexpr int PrintDirect = 57608; // no menu item: the desktop's Print action and klvr --print
constexpr int PrintPreview = 57609;
constexpr int RecentFile = 57616;
constexpr int UndoRedo = 57643;
constexpr int NewWindow = 57648;
constexpr int ArrangeIcons = 57649;
constexpr int Cascade = 57650;
constexpr int Tile = 57651;
constexpr int About = 57664;
constexpr int Exit = 57665;
constexpr int Copy = 57634;
constexpr int Cut = 57635;
constexpr int Paste = 57637;
constexpr int NextPane = 57680;
constexpr int PrevPane = 57681;

constexpr int ZoomIn = 32771;
constexpr int ZoomOut = 32772;
constexpr int ToggleToolsBar = 32789;
constexpr int TogglePreviewBar = 32790;
constexpr int ToggleZoomBar = 32791;
constexpr int ToggleSizeBar = 32792;
constexpr int Color = 32795;
constexpr int ToggleColorBar = 32797;
constexpr int Reset = 32804;
constexpr int ToggleCustomSizeBar = 32814;
constexpr int Watermarks = 32816;
constexpr int LanguageList = 32820;
constexpr int OpenWorkspace = 32821;
constexpr int SaveWorkspace = 32822;
constexpr int WebcamCapture = 32823;
constexpr int ToggleCaptureBar = 32824;
constexpr int Community = 32833;
constexpr int MaxImageSize = 32835;
constexpr int Documentation = 32837;
constexpr int Suggestions = 32838;
constexpr int ExportFilm = 32880; // File > "Export Film...": the film from the original to the edited picture
constexpr int MirrorStrokes = 32840; // Edit > "Mirror strokes": warp strokes act on both sides
constexpr int PlaceAxisOnFace = 32850; // Edit > "Place the axis on the face": the mirror axis on the face's midline
constexpr int ToggleFaceBar = 32860; // View > "Face panel": shows or hides the face's sliders
constexpr int StepBackward = 32870;       // Edit > "Step Backward": one step back in the history
constexpr int StepForward = 32871;        // Edit > "Step Forward"
constexpr int ToggleHistory = 32872;      // View > "History": the History dock
constexpr int BeforeAfterDivider = 32873; // View > "Before/After Divider" on the After tab
constexpr int ToggleFileBar = 59392;
constexpr int ToggleStatusBar = 59393;

constexpr int LanguageFirst = 14464;
constexpr int LanguageLast = 24464;

} // namespace klvr::cmd

namespace klvr::tool {

constexpr int Drag = 40000;
constexpr int Grow = 40001;
constexpr int Shrink = 40002;
constexpr int Protect = 40003;
constexpr int Unprotect = 40004; // "Delete protected area"
constexpr int Reconstruct = 40005;
constexpr int Brush = 40006;
constexpr int Line = 40007;
constexpr int Rectangle = 40008;
constexpr int FilledRectangle = 40009;
constexpr int Ellipse = 40010;
constexpr int FilledEllipse = 40011;
constexpr int Pick = 40012;
constexpr int Text = 40013;
constexpr int Eraser = 40014;
constexpr int Hand = 40015;

constexpr bool isWarpTool(int id) { return id >= Drag && id <= Reconstruct; }
constexpr bool isTool(int id) { return id >= Drag && id <= Hand; }

} // namespace klvr::tool

namespace klvr::brush {

constexpr int VerySmall = 50000;
constexpr int Small = 50001;
constexpr int Normal = 50002;
constexpr int Large = 50003;
constexpr int VeryLarge = 50004;

} // namespace klvr::brush

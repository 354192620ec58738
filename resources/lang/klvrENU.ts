<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
<context>
    <name>klvr</name>
    <message>
        <source>About Kelvara Software - KLVR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Made by Kelvara Software</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image size performance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Performance of the KLVR depends on image size. Smaller image will allow better performance, but larger image will put more strain on your computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Large images loaded in the KLVR are automatically resized to the pixel length setting below, so largest dimension of your image, will equal  the setting below.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You may want to increase or decrease this setting, depending on the power of your computer. We found that the default setting of 820 pixels is suitable for most computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Laptop users may want to decrease this setting however. Saved changes will take effect, when next image is loaded in the KLVR.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max image dimension:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>820 pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>100 pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4000 pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Workspace (*.klvr)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open image folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open workspace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;rint Setup...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save image &amp;as...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save selected workspace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Pre&amp;view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo/Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tools Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Zoom Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Si&amp;ze Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom &amp;Size Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Color Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;review Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Status Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ca&amp;pture Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Watermarks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Performance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max image size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Arrange Icons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Community</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kelvara &amp;community site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Kelvara Software - KLVR...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Kelvara...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Documentation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Make suggestions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kelvara Software - KLVR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Just take me to the software</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload an image from your computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload a workspace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to your webcam to capture an image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watermarks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left-top:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right-top:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center-bottom:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OLE initialization failed.  Make sure that the OLE libraries are the correct version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language will change only after restarting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
CapturedPicture
Kelvara Software - KLVR
JPEG (*.jpg)
.jpg
Kelvara.Document
Kelvara.Document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brush size
Brush size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset to default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current interface language
Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Zoom in
Zoom in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom out
Zoom out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the toolsbar
Toggle ToolBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the previewbar
Toggle ToolBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the zoombar
Toggle ToolBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the sizebar
Toggle ToolBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the drawing color
Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the colorbar
Toggle ToolBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revert image to original state
Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the custom sizebar
Toggle ToolBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dispaly watermarks settings
Watermarks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a saved workspace
Open workspace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the selected workspace
Save selected workspace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Webcam capture
Webcam capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the capture bar
Toggle CaptureBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Visit the community site
Community</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the documentation
Documentation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send us your suggestions
Make suggestions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag
Drag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grow
Grow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shrink
Shrink</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protect
Protect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete protected area
Delete protected area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconstruct
Reconstruct</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brush
Brush</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line
Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rectangle
Rectangle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filled Rectangle
Filled Rectangle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ellipse
Ellipse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filled Ellipse
Filled Ellipse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pick
Pick</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text
Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Eraser
Eraser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hand
Hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Very Small
Very Small</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Small
Small</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal
Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Large
Large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Very Large
Very Large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new document
New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open image folder
Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the active document
Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the image set
Save image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the image set with a new name
Save image as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the printer and printing options
Print Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the active document
Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display full pages
Print Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo or redo the last action
Undo/Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open another window for the active document
New Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrange icons at the bottom of the window
Arrange Icons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrange windows so they overlap
Cascade Windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrange windows as non-overlapping tiles
Tile Windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display program information, version number and copyright
About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit the application; prompts to save documents
Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CAP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NUM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SCRL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the filebar
Toggle ToolBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the status bar
Toggle StatusBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Before</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>After</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Combined</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BEFORE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AFTER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d pix brush size width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to find BEFORE image in &apos;%s&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to find AFTER image in &apos;%s&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error while loading files from &apos;%s&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files successfully saved in &apos;%s&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to find any video device!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported picture format!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File or directory &apos;%s&apos; doesn&apos;t exist!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specified folder &apos;%s&apos; already exists! Do you want to overwrite it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to create folder &apos;%s&apos;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>https://www.example.org/en/klvr/manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>White balance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t find Video capture device!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t find RGB compatible camera mode!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check the device connection
and make sure that the device is not being used by another application or user.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Properties...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Settings...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No video capture device found!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The camera does not offer this video mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pixel format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to open the workspace &apos;%s&apos;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to save the workspace &apos;%s&apos;. Any earlier file of that name is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is not enough memory to read it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only one file can be opened: &apos;%1&apos; is one too many.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture &apos;%s&apos; is too large to open (%d × %d pixels).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to read the file &apos;%s&apos;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to save the settings in &apos;%s&apos;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You are about to close the workspace &quot;%1&quot;. Your image isn&apos;t saved. Please confirm:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save path:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Before &amp;&amp; After size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Combined size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to save the file &apos;%s&apos;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only %1 of %2 bytes could be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a regular file (but a device, pipe or socket)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the disk quota is used up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the disk reported an input/output error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no such file or folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a part of the path is not a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a folder has that name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is larger than the system allows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is not enough memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an earlier file could not be put back and is kept as &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to open the picture &apos;%s&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to print on the printer &apos;%s&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a picture of %1 x %2 pixels cannot be made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a JPEG file holds at most %1 x %1 pixels, not %2 x %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is not enough memory for a picture of %1 x %2 pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not replaced, since another file of the set failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the page could not be started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No interface language modules were found.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interface languages in %1:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--print needs the file to print.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: klvr [options] [--] [file]
Kelvara Software - KLVR, the portrait editor.

Arguments:
  file           A picture, an image folder or a workspace (.klvr) to open.
                 Without it the program asks what to start with.

Options:
  -h, --help     Shows this text.
  --print        Prints the file on the default printer without a dialog
                 (into a PDF file when there is no printer) and ends.
  -v, --version  Shows the version.
  --languages    Lists the interface languages found and the folder they are in.
  --             Ends the options: a file name that begins with &quot;-&quot; follows it.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; could not be printed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; printed to &apos;%2&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures and workspaces (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please type the full path of the folder to save in, such as &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a file, not a folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder &apos;%1&apos; does not exist and cannot be created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mirror strokes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warp strokes act at the pointer and at its mirror image across the axis
Mirror strokes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Faces are found with dlib&apos;s 68-point face model (package libdlib-data). The data it was trained on allows non-commercial use only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Faces cannot be found: the face model &apos;%s&apos; is missing. Install the package libdlib-data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Faces cannot be found: the face model &apos;%s&apos; could not be read. Reinstall the package libdlib-data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place the axis on the &amp;face</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put the mirror axis on the middle of the face found in the picture
Place the axis on the face</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export &amp;Film...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write a film that goes from the original to the edited picture
Export Film</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Film</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WebM video (*.webm);;Animated GIF (*.gif)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing the film...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to write the film &apos;%s&apos;. Any earlier file of that name is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%s&apos; is no film file: a film is written as .webm (video) or .gif (animated picture).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frames per second:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There and back (loops without a jump)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>× %1 pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step &amp;Backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step &amp;Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Before/After &amp;Divider</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the job as it was one step earlier
Step Backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the job as it was one step later
Step Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the list of every step since the job was opened
History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the Before picture left of a line you drag and the After picture right of it
Before/After Divider</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Earliest state kept</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory: %s of %s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Budget:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d px</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Eyes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tilt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nose</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mouth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper lip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower lip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Face shape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Face width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jawline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chin height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forehead</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Linked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show points</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset sliders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a picture to edit its face.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking for a face...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The face model is missing: install the package libdlib-data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No face was found in this picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Several faces: choose one in the list, or hold Ctrl and click it in the After picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Face 1 (the largest)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Face %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F&amp;ace Panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the face&apos;s sliders
Face panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Face</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>klvr::Reader</name>
    <message>
        <source>job name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>original picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>edited picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warp source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mesh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>undo picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>undo mesh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file ends inside the %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a workspace file (it does not start with &quot;.KLV&quot; and version 595)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 is %2 x %3 pixels; a side must be 1 to %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 is %2 x %3 pixels, the original picture %4 x %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not enough memory for the %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 has %2 x %3 vertices; a %4 x %5 picture needs %6 x %7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>frame state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the tool %1 is not a tool id (40000 to 40015)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the colour %1 is not opaque</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the brush size %1 of 1 to %2 is out of range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a bar&apos;s visibility is %1, not 0 or 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected data after the frame state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the pixel trailer holds %1 bytes; the pictures leave out %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pixel trailer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected data after the pixel trailer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an extension record of the trailer is cut off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the trailer&apos;s record %1 holds %2 bytes, more than the trailer has left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the trailer holds the record %1 twice</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>klvr</name>
    <message>
        <source>About Kelvara Software - KLVR</source>
        <translation>Info über Kelvara Software - KLVR</translation>
    </message>
    <message>
        <source>Made by Kelvara Software</source>
        <translation>Hergestellt von Kelvara Software</translation>
    </message>
    <message>
        <source>Version %s</source>
        <translation>Version %s</translation>
    </message>
    <message>
        <source>Image size performance</source>
        <translation>Bildgröße und Leistung</translation>
    </message>
    <message>
        <source>Performance of the KLVR depends on image size. Smaller image will allow better performance, but larger image will put more strain on your computer.</source>
        <translation>Die Leistung von KLVR hängt von der Bildgröße ab. Kleinere Bilder ermöglichen eine bessere Leistung, größere Bilder belasten Ihren Computer stärker.</translation>
    </message>
    <message>
        <source>Large images loaded in the KLVR are automatically resized to the pixel length setting below, so largest dimension of your image, will equal  the setting below.</source>
        <translation>Große Bilder werden beim Laden in KLVR automatisch auf die unten eingestellte Pixelzahl verkleinert, sodass die größte Abmessung Ihres Bildes dieser Einstellung entspricht.</translation>
    </message>
    <message>
        <source>You may want to increase or decrease this setting, depending on the power of your computer. We found that the default setting of 820 pixels is suitable for most computer.</source>
        <translation>Je nach Leistung Ihres Computers können Sie diesen Wert erhöhen oder verringern. Nach unserer Erfahrung eignet sich die Standardeinstellung von 820 Pixeln für die meisten Computer.</translation>
    </message>
    <message>
        <source>Laptop users may want to decrease this setting however. Saved changes will take effect, when next image is loaded in the KLVR.</source>
        <translation>Auf Laptops empfiehlt es sich jedoch, diesen Wert zu verringern. Gespeicherte Änderungen werden wirksam, sobald das nächste Bild in KLVR geladen wird.</translation>
    </message>
    <message>
        <source>Max image dimension:</source>
        <translation>Maximale Bildabmessung:</translation>
    </message>
    <message>
        <source>820 pixels</source>
        <translation>820 Pixel</translation>
    </message>
    <message>
        <source>100 pixels</source>
        <translation>100 Pixel</translation>
    </message>
    <message>
        <source>4000 pixels</source>
        <translation>4000 Pixel</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Workspace (*.klvr)</source>
        <translation>Arbeitsbereich (*.klvr)</translation>
    </message>
    <message>
        <source>Recent File</source>
        <translation>Zuletzt verwendete Datei</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open image folder</source>
        <translation>Bild&amp;ordner öffnen</translation>
    </message>
    <message>
        <source>Open workspace</source>
        <translation>Arbeitsbereich öffnen</translation>
    </message>
    <message>
        <source>P&amp;rint Setup...</source>
        <translation>Druck&amp;einrichtung...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Save image</source>
        <translation>Bild s&amp;peichern</translation>
    </message>
    <message>
        <source>Save image &amp;as...</source>
        <translation>Bild speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Save selected workspace</source>
        <translation>Ausgewählten Arbeitsbereich speichern</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <source>Print Pre&amp;view</source>
        <translation>Seiten&amp;ansicht</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo/Redo</source>
        <translation>&amp;Rückgängig/Wiederholen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;File Bar</source>
        <translation>&amp;Dateileiste</translation>
    </message>
    <message>
        <source>&amp;Tools Bar</source>
        <translation>&amp;Werkzeugleiste</translation>
    </message>
    <message>
        <source>&amp;Zoom Bar</source>
        <translation>&amp;Zoomleiste</translation>
    </message>
    <message>
        <source>Si&amp;ze Bar</source>
        <translation>&amp;Größenleiste</translation>
    </message>
    <message>
        <source>Custom &amp;Size Bar</source>
        <translation>Leiste &amp;Eigene Größe</translation>
    </message>
    <message>
        <source>&amp;Color Bar</source>
        <translation>&amp;Farbleiste</translation>
    </message>
    <message>
        <source>P&amp;review Bar</source>
        <translation>&amp;Vorschauleiste</translation>
    </message>
    <message>
        <source>&amp;Status Bar</source>
        <translation>&amp;Statusleiste</translation>
    </message>
    <message>
        <source>Ca&amp;pture Bar</source>
        <translation>&amp;Aufnahmeleiste</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Watermarks</source>
        <translation>&amp;Wasserzeichen</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Sprache</translation>
    </message>
    <message>
        <source>&amp;Performance</source>
        <translation>&amp;Leistung</translation>
    </message>
    <message>
        <source>Max image size</source>
        <translation>Maximale Bildgröße</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;New Window</source>
        <translation>&amp;Neues Fenster</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>Über&amp;lappend</translation>
    </message>
    <message>
        <source>&amp;Tile</source>
        <translation>Neben&amp;einander</translation>
    </message>
    <message>
        <source>&amp;Arrange Icons</source>
        <translation>&amp;Symbole anordnen</translation>
    </message>
    <message>
        <source>&amp;Community</source>
        <translation>&amp;Community</translation>
    </message>
    <message>
        <source>Kelvara &amp;community site</source>
        <translation>Kelvara-&amp;Community-Website</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About Kelvara Software - KLVR...</source>
        <translation>&amp;Info über Kelvara Software - KLVR...</translation>
    </message>
    <message>
        <source>&amp;About Kelvara...</source>
        <translation>&amp;Info über Kelvara...</translation>
    </message>
    <message>
        <source>&amp;Documentation</source>
        <translation>&amp;Dokumentation</translation>
    </message>
    <message>
        <source>&amp;Make suggestions</source>
        <translation>&amp;Vorschläge machen</translation>
    </message>
    <message>
        <source>Kelvara Software - KLVR</source>
        <translation>Kelvara Software - KLVR</translation>
    </message>
    <message>
        <source>Just take me to the software</source>
        <translation>Direkt zur Software</translation>
    </message>
    <message>
        <source>Upload an image from your computer</source>
        <translation>Ein Bild von Ihrem Computer laden</translation>
    </message>
    <message>
        <source>Upload a workspace</source>
        <translation>Einen Arbeitsbereich laden</translation>
    </message>
    <message>
        <source>Go to your webcam to capture an image</source>
        <translation>Mit Ihrer Webcam ein Bild aufnehmen</translation>
    </message>
    <message>
        <source>Watermarks</source>
        <translation>Wasserzeichen</translation>
    </message>
    <message>
        <source>Left-top:</source>
        <translation>Links oben:</translation>
    </message>
    <message>
        <source>Right-top:</source>
        <translation>Rechts oben:</translation>
    </message>
    <message>
        <source>Center-bottom:</source>
        <translation>Mitte unten:</translation>
    </message>
    <message>
        <source>Text Tool</source>
        <translation>Textwerkzeug</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Font...</source>
        <translation>Schriftart...</translation>
    </message>
    <message>
        <source>OLE initialization failed.  Make sure that the OLE libraries are the correct version.</source>
        <translation>Die OLE-Initialisierung ist fehlgeschlagen. Stellen Sie sicher, dass die OLE-Bibliotheken in der richtigen Version vorliegen.</translation>
    </message>
    <message>
        <source>Language will change only after restarting.</source>
        <translation>Die Sprache wechselt erst nach einem Neustart.</translation>
    </message>
    <message>
        <source>%d pixels</source>
        <translation>%d Pixel</translation>
    </message>
    <message>
        <source>
CapturedPicture
Kelvara Software - KLVR
JPEG (*.jpg)
.jpg
Kelvara.Document
Kelvara.Document</source>
        <translation>
AufgenommenesBild
Kelvara Software - KLVR
JPEG (*.jpg)
.jpg
Kelvara.Document
Kelvara.Document</translation>
    </message>
    <message>
        <source>Brush size
Brush size</source>
        <translation>Pinselgröße
Pinselgröße</translation>
    </message>
    <message>
        <source>Reset to default</source>
        <translation>Auf Standard zurücksetzen</translation>
    </message>
    <message>
        <source>Current interface language
Language</source>
        <translation>Aktuelle Sprache der Oberfläche
Sprache</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Zoom in
Zoom in</source>
        <translation>Vergrößert die Ansicht
Vergrößern</translation>
    </message>
    <message>
        <source>Zoom out
Zoom out</source>
        <translation>Verkleinert die Ansicht
Verkleinern</translation>
    </message>
    <message>
        <source>Show or hide the toolsbar
Toggle ToolBar</source>
        <translation>Blendet die Werkzeugleiste ein oder aus
Symbolleiste ein/aus</translation>
    </message>
    <message>
        <source>Show or hide the previewbar
Toggle ToolBar</source>
        <translation>Blendet die Vorschauleiste ein oder aus
Symbolleiste ein/aus</translation>
    </message>
    <message>
        <source>Show or hide the zoombar
Toggle ToolBar</source>
        <translation>Blendet die Zoomleiste ein oder aus
Symbolleiste ein/aus</translation>
    </message>
    <message>
        <source>Show or hide the sizebar
Toggle ToolBar</source>
        <translation>Blendet die Größenleiste ein oder aus
Symbolleiste ein/aus</translation>
    </message>
    <message>
        <source>Choose the drawing color
Color</source>
        <translation>Wählt die Zeichenfarbe
Farbe</translation>
    </message>
    <message>
        <source>Show or hide the colorbar
Toggle ToolBar</source>
        <translation>Blendet die Farbleiste ein oder aus
Symbolleiste ein/aus</translation>
    </message>
    <message>
        <source>Revert image to original state
Reset</source>
        <translation>Setzt das Bild auf den Originalzustand zurück
Zurücksetzen</translation>
    </message>
    <message>
        <source>Show or hide the custom sizebar
Toggle ToolBar</source>
        <translation>Blendet die Leiste „Eigene Größe“ ein oder aus
Symbolleiste ein/aus</translation>
    </message>
    <message>
        <source>Dispaly watermarks settings
Watermarks</source>
        <translation>Zeigt die Einstellungen der Wasserzeichen an
Wasserzeichen</translation>
    </message>
    <message>
        <source>Open a saved workspace
Open workspace</source>
        <translation>Öffnet einen gespeicherten Arbeitsbereich
Arbeitsbereich öffnen</translation>
    </message>
    <message>
        <source>Save the selected workspace
Save selected workspace</source>
        <translation>Speichert den ausgewählten Arbeitsbereich
Ausgewählten Arbeitsbereich speichern</translation>
    </message>
    <message>
        <source>Webcam capture
Webcam capture</source>
        <translation>Nimmt ein Bild mit der Webcam auf
Webcam-Aufnahme</translation>
    </message>
    <message>
        <source>Show or hide the capture bar
Toggle CaptureBar</source>
        <translation>Blendet die Aufnahmeleiste ein oder aus
Aufnahmeleiste ein/aus</translation>
    </message>
    <message>
        <source>Visit the community site
Community</source>
        <translation>Besucht die Community-Website
Community</translation>
    </message>
    <message>
        <source>Open the documentation
Documentation</source>
        <translation>Öffnet die Dokumentation
Dokumentation</translation>
    </message>
    <message>
        <source>Send us your suggestions
Make suggestions</source>
        <translation>Senden Sie uns Ihre Vorschläge
Vorschläge machen</translation>
    </message>
    <message>
        <source>Drag
Drag</source>
        <translation>Ziehen
Ziehen</translation>
    </message>
    <message>
        <source>Grow
Grow</source>
        <translation>Aufblasen
Aufblasen</translation>
    </message>
    <message>
        <source>Shrink
Shrink</source>
        <translation>Zusammenziehen
Zusammenziehen</translation>
    </message>
    <message>
        <source>Protect
Protect</source>
        <translation>Schützen
Schützen</translation>
    </message>
    <message>
        <source>Delete protected area
Delete protected area</source>
        <translation>Geschützten Bereich löschen
Geschützten Bereich löschen</translation>
    </message>
    <message>
        <source>Reconstruct
Reconstruct</source>
        <translation>Rekonstruieren
Rekonstruieren</translation>
    </message>
    <message>
        <source>Brush
Brush</source>
        <translation>Pinsel
Pinsel</translation>
    </message>
    <message>
        <source>Line
Line</source>
        <translation>Linie
Linie</translation>
    </message>
    <message>
        <source>Rectangle
Rectangle</source>
        <translation>Rechteck
Rechteck</translation>
    </message>
    <message>
        <source>Filled Rectangle
Filled Rectangle</source>
        <translation>Gefülltes Rechteck
Gefülltes Rechteck</translation>
    </message>
    <message>
        <source>Ellipse
Ellipse</source>
        <translation>Ellipse
Ellipse</translation>
    </message>
    <message>
        <source>Filled Ellipse
Filled Ellipse</source>
        <translation>Gefüllte Ellipse
Gefüllte Ellipse</translation>
    </message>
    <message>
        <source>Pick
Pick</source>
        <translation>Farbe aufnehmen
Pipette</translation>
    </message>
    <message>
        <source>Text
Text</source>
        <translation>Text
Text</translation>
    </message>
    <message>
        <source>Eraser
Eraser</source>
        <translation>Radiergummi
Radiergummi</translation>
    </message>
    <message>
        <source>Hand
Hand</source>
        <translation>Hand
Hand</translation>
    </message>
    <message>
        <source>Very Small
Very Small</source>
        <translation>Sehr klein
Sehr klein</translation>
    </message>
    <message>
        <source>Small
Small</source>
        <translation>Klein
Klein</translation>
    </message>
    <message>
        <source>Normal
Normal</source>
        <translation>Normal
Normal</translation>
    </message>
    <message>
        <source>Large
Large</source>
        <translation>Groß
Groß</translation>
    </message>
    <message>
        <source>Very Large
Very Large</source>
        <translation>Sehr groß
Sehr groß</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Create a new document
New</source>
        <translation>Erstellt ein neues Dokument
Neu</translation>
    </message>
    <message>
        <source>Open image folder
Open</source>
        <translation>Öffnet einen Bildordner
Öffnen</translation>
    </message>
    <message>
        <source>Close the active document
Close</source>
        <translation>Schließt das aktive Dokument
Schließen</translation>
    </message>
    <message>
        <source>Save the image set
Save image</source>
        <translation>Speichert den Bildsatz
Bild speichern</translation>
    </message>
    <message>
        <source>Save the image set with a new name
Save image as</source>
        <translation>Speichert den Bildsatz unter einem neuen Namen
Bild speichern unter</translation>
    </message>
    <message>
        <source>Change the printer and printing options
Print Setup</source>
        <translation>Ändert den Drucker und die Druckoptionen
Druckeinrichtung</translation>
    </message>
    <message>
        <source>Print the active document
Print</source>
        <translation>Druckt das aktive Dokument
Drucken</translation>
    </message>
    <message>
        <source>Display full pages
Print Preview</source>
        <translation>Zeigt ganze Seiten an
Seitenansicht</translation>
    </message>
    <message>
        <source>Undo or redo the last action
Undo/Redo</source>
        <translation>Macht die letzte Aktion rückgängig oder stellt sie wieder her
Rückgängig/Wiederholen</translation>
    </message>
    <message>
        <source>Open another window for the active document
New Window</source>
        <translation>Öffnet ein weiteres Fenster für das aktive Dokument
Neues Fenster</translation>
    </message>
    <message>
        <source>Arrange icons at the bottom of the window
Arrange Icons</source>
        <translation>Ordnet die Symbole am unteren Fensterrand an
Symbole anordnen</translation>
    </message>
    <message>
        <source>Arrange windows so they overlap
Cascade Windows</source>
        <translation>Ordnet die Fenster überlappend an
Überlappend</translation>
    </message>
    <message>
        <source>Arrange windows as non-overlapping tiles
Tile Windows</source>
        <translation>Ordnet die Fenster nebeneinander an, ohne dass sie sich überlappen
Nebeneinander</translation>
    </message>
    <message>
        <source>Display program information, version number and copyright
About</source>
        <translation>Zeigt Programminformationen, Versionsnummer und Copyright an
Info</translation>
    </message>
    <message>
        <source>Quit the application; prompts to save documents
Exit</source>
        <translation>Beendet die Anwendung und fragt, ob Dokumente gespeichert werden sollen
Beenden</translation>
    </message>
    <message>
        <source>CAP</source>
        <translation>UF</translation>
    </message>
    <message>
        <source>NUM</source>
        <translation>NUM</translation>
    </message>
    <message>
        <source>SCRL</source>
        <translation>RF</translation>
    </message>
    <message>
        <source>Show or hide the filebar
Toggle ToolBar</source>
        <translation>Blendet die Dateileiste ein oder aus
Symbolleiste ein/aus</translation>
    </message>
    <message>
        <source>Show or hide the status bar
Toggle StatusBar</source>
        <translation>Blendet die Statusleiste ein oder aus
Statusleiste ein/aus</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Custom size</source>
        <translation>Eigene Größe</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Vorher</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Nachher</translation>
    </message>
    <message>
        <source>Combined</source>
        <translation>Kombiniert</translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>BEFORE</source>
        <translation>VORHER</translation>
    </message>
    <message>
        <source>AFTER</source>
        <translation>NACHHER</translation>
    </message>
    <message>
        <source>%d pix brush size width</source>
        <translation>%d Pixel Pinselbreite</translation>
    </message>
    <message>
        <source>Unable to find BEFORE image in &apos;%s&apos;</source>
        <translation>Kein VORHER-Bild in &apos;%s&apos; gefunden</translation>
    </message>
    <message>
        <source>Unable to find AFTER image in &apos;%s&apos;</source>
        <translation>Kein NACHHER-Bild in &apos;%s&apos; gefunden</translation>
    </message>
    <message>
        <source>Error while loading files from &apos;%s&apos;</source>
        <translation>Fehler beim Laden der Dateien aus &apos;%s&apos;</translation>
    </message>
    <message>
        <source>Files successfully saved in &apos;%s&apos;</source>
        <translation>Dateien erfolgreich in &apos;%s&apos; gespeichert</translation>
    </message>
    <message>
        <source>Capture bar</source>
        <translation>Aufnahmeleiste</translation>
    </message>
    <message>
        <source>Unable to find any video device!</source>
        <translation>Es wurde kein Videogerät gefunden!</translation>
    </message>
    <message>
        <source>Unsupported picture format!</source>
        <translation>Nicht unterstütztes Bildformat!</translation>
    </message>
    <message>
        <source>File or directory &apos;%s&apos; doesn&apos;t exist!</source>
        <translation>Die Datei oder der Ordner &apos;%s&apos; existiert nicht!</translation>
    </message>
    <message>
        <source>Specified folder &apos;%s&apos; already exists! Do you want to overwrite it?</source>
        <translation>Der angegebene Ordner &apos;%s&apos; existiert bereits! Möchten Sie ihn überschreiben?</translation>
    </message>
    <message>
        <source>Unable to create folder &apos;%s&apos;!</source>
        <translation>Der Ordner &apos;%s&apos; kann nicht erstellt werden!</translation>
    </message>
    <message>
        <source>https://www.example.org/en/klvr/manual</source>
        <translation>https://www.example.org/de/klvr/manual</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Belichtung</translation>
    </message>
    <message>
        <source>White balance</source>
        <translation>Weißabgleich</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Fokus</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Helligkeit</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Can&apos;t find Video capture device!</source>
        <translation>Videoaufnahmegerät nicht gefunden!</translation>
    </message>
    <message>
        <source>Can&apos;t find RGB compatible camera mode!</source>
        <translation>Kein RGB-kompatibler Kameramodus gefunden!</translation>
    </message>
    <message>
        <source>Please check the device connection
and make sure that the device is not being used by another application or user.</source>
        <translation>Bitte prüfen Sie die Verbindung des Geräts
und stellen Sie sicher, dass es nicht von einer anderen Anwendung oder einem anderen Benutzer verwendet wird.</translation>
    </message>
    <message>
        <source>Video Device</source>
        <translation>Videogerät</translation>
    </message>
    <message>
        <source>Properties...</source>
        <translation>Eigenschaften...</translation>
    </message>
    <message>
        <source>Video Settings...</source>
        <translation>Videoeinstellungen...</translation>
    </message>
    <message>
        <source>Grab</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>No video capture device found!</source>
        <translation>Kein Videoaufnahmegerät gefunden!</translation>
    </message>
    <message>
        <source>The camera does not offer this video mode.</source>
        <translation>Die Kamera bietet diesen Videomodus nicht an.</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>Videoeinstellungen</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>Frame rate</source>
        <translation>Bildrate</translation>
    </message>
    <message>
        <source>Pixel format</source>
        <translation>Pixelformat</translation>
    </message>
    <message>
        <source>Unable to open the workspace &apos;%s&apos;:</source>
        <translation>Der Arbeitsbereich &apos;%s&apos; kann nicht geöffnet werden:</translation>
    </message>
    <message>
        <source>Unable to save the workspace &apos;%s&apos;. Any earlier file of that name is unchanged.</source>
        <translation>Der Arbeitsbereich &apos;%s&apos; kann nicht gespeichert werden. Eine frühere Datei dieses Namens bleibt unverändert.</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>there is not enough memory to read it</source>
        <translation>zum Lesen ist nicht genügend Speicher vorhanden</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Unbekannte Option &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Only one file can be opened: &apos;%1&apos; is one too many.</source>
        <translation>Es kann nur eine Datei geöffnet werden: &apos;%1&apos; ist eine zu viel.</translation>
    </message>
    <message>
        <source>The picture &apos;%s&apos; is too large to open (%d × %d pixels).</source>
        <translation>Das Bild &apos;%s&apos; ist zu groß zum Öffnen (%d × %d Pixel).</translation>
    </message>
    <message>
        <source>Unable to read the file &apos;%s&apos;!</source>
        <translation>Die Datei &apos;%s&apos; kann nicht gelesen werden!</translation>
    </message>
    <message>
        <source>Unable to save the settings in &apos;%s&apos;!</source>
        <translation>Die Einstellungen können nicht in &apos;%s&apos; gespeichert werden!</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>You are about to close the workspace &quot;%1&quot;. Your image isn&apos;t saved. Please confirm:</source>
        <translation>Sie sind dabei, den Arbeitsbereich „%1“ zu schließen. Ihr Bild ist nicht gespeichert. Bitte bestätigen Sie:</translation>
    </message>
    <message>
        <source>Yes quit</source>
        <translation>Ja, beenden</translation>
    </message>
    <message>
        <source>Go back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Save path:</source>
        <translation>Speicherpfad:</translation>
    </message>
    <message>
        <source>Folder name:</source>
        <translation>Ordnername:</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>Before &amp;&amp; After size:</source>
        <translation>Größe Vorher &amp;&amp; Nachher:</translation>
    </message>
    <message>
        <source>Combined size:</source>
        <translation>Größe kombiniert:</translation>
    </message>
    <message>
        <source>Unable to save the file &apos;%s&apos;:</source>
        <translation>Die Datei &apos;%s&apos; kann nicht gespeichert werden:</translation>
    </message>
    <message>
        <source>No program to open web pages and documents is set up on this computer. Copy the address below and open it in your browser:

%s</source>
        <translation>Auf diesem Computer ist kein Programm zum Öffnen von Webseiten und Dokumenten eingerichtet. Kopieren Sie die Adresse unten und öffnen Sie sie in Ihrem Browser:

%s</translation>
    </message>
    <message>
        <source>only %1 of %2 bytes could be written</source>
        <translation>nur %1 von %2 Bytes konnten geschrieben werden</translation>
    </message>
    <message>
        <source>it is not a regular file (but a device, pipe or socket)</source>
        <translation>es ist keine gewöhnliche Datei (sondern ein Gerät, eine Pipe oder ein Socket)</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>es ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
    <message>
        <source>the disk quota is used up</source>
        <translation>das Speicherkontingent ist aufgebraucht</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>der Datenträger ist schreibgeschützt</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>the disk reported an input/output error</source>
        <translation>der Datenträger meldete einen Ein-/Ausgabefehler</translation>
    </message>
    <message>
        <source>there is no such file or folder</source>
        <translation>diese Datei oder dieser Ordner existiert nicht</translation>
    </message>
    <message>
        <source>a part of the path is not a folder</source>
        <translation>ein Teil des Pfades ist kein Ordner</translation>
    </message>
    <message>
        <source>a folder has that name</source>
        <translation>ein Ordner hat diesen Namen</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>der Name ist zu lang</translation>
    </message>
    <message>
        <source>the file is larger than the system allows</source>
        <translation>die Datei ist größer, als das System erlaubt</translation>
    </message>
    <message>
        <source>there is not enough memory</source>
        <translation>es ist nicht genug Speicher vorhanden</translation>
    </message>
    <message>
        <source>an earlier file could not be put back and is kept as &apos;%1&apos;</source>
        <translation>eine frühere Datei konnte nicht zurückgelegt werden und bleibt als &apos;%1&apos; erhalten</translation>
    </message>
    <message>
        <source>the earlier files could not all be put back; the next save or open of &apos;%1&apos; puts them back</source>
        <translation>die früheren Dateien konnten nicht alle zurückgelegt werden; das nächste Speichern oder Öffnen von &apos;%1&apos; legt sie zurück</translation>
    </message>
    <message>
        <source>the name is too long: a file name holds at most %1 bytes; give the job a shorter name</source>
        <translation>der Name ist zu lang: ein Dateiname fasst höchstens %1 Bytes; geben Sie dem Auftrag einen kürzeren Namen</translation>
    </message>
    <message>
        <source>the name &apos;%1&apos; is not text in the system&apos;s encoding (UTF-8) and cannot be opened or written as given; rename it</source>
        <translation>der Name &apos;%1&apos; ist kein Text in der Kodierung des Systems (UTF-8) und kann so nicht geöffnet oder geschrieben werden; benennen Sie ihn um</translation>
    </message>
    <message>
        <source>There is not enough memory to open the picture &apos;%s&apos;.</source>
        <translation>Es ist nicht genug Speicher vorhanden, um das Bild &apos;%s&apos; zu öffnen.</translation>
    </message>
    <message>
        <source>Unable to print on the printer &apos;%s&apos;.</source>
        <translation>Drucken auf dem Drucker &apos;%s&apos; nicht möglich.</translation>
    </message>
    <message>
        <source>a picture of %1 x %2 pixels cannot be made</source>
        <translation>ein Bild von %1 x %2 Pixeln kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>a JPEG file holds at most %1 x %1 pixels, not %2 x %3</source>
        <translation>eine JPEG-Datei fasst höchstens %1 x %1 Pixel, nicht %2 x %3</translation>
    </message>
    <message>
        <source>there is not enough memory for a picture of %1 x %2 pixels</source>
        <translation>es ist nicht genug Speicher für ein Bild von %1 x %2 Pixeln vorhanden</translation>
    </message>
    <message>
        <source>not replaced, since another file of the set failed.</source>
        <translation>nicht ersetzt, da eine andere Datei des Satzes fehlschlug.</translation>
    </message>
    <message>
        <source>the page could not be started</source>
        <translation>die Seite konnte nicht begonnen werden</translation>
    </message>
    <message>
        <source>No interface language modules were found.
</source>
        <translation>Es wurden keine Sprachmodule der Oberfläche gefunden.
</translation>
    </message>
    <message>
        <source>Interface languages in %1:
</source>
        <translation>Sprachen der Oberfläche in %1:
</translation>
    </message>
    <message>
        <source>%1: not a regular file</source>
        <translation>%1: keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>--print needs the file to print.</source>
        <translation>--print braucht die zu druckende Datei.</translation>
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
        <translation>Aufruf: klvr [Optionen] [--] [Datei]
Kelvara Software - KLVR, der Porträt-Editor.

Argumente:
  Datei          Ein Bild, ein Bildordner oder ein Arbeitsbereich (.klvr) zum Öffnen.
                 Ohne sie fragt das Programm, womit es beginnen soll.

Optionen:
  -h, --help     Zeigt diesen Text.
  --print        Druckt die Datei ohne Dialog auf dem Standarddrucker
                 (in eine PDF-Datei, wenn kein Drucker da ist) und endet.
  -v, --version  Zeigt die Version.
  --languages    Listet die gefundenen Sprachen der Oberfläche und ihren Ordner auf.
  --             Beendet die Optionen: ein Dateiname, der mit &quot;-&quot; beginnt, folgt darauf.
</translation>
    </message>
    <message>
        <source>&apos;%1&apos; could not be opened.</source>
        <translation>&apos;%1&apos; konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; could not be printed.</source>
        <translation>&apos;%1&apos; konnte nicht gedruckt werden.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; printed to &apos;%2&apos;.</source>
        <translation>&apos;%1&apos; gedruckt auf &apos;%2&apos;.</translation>
    </message>
    <message>
        <source>Pictures and workspaces (%1)</source>
        <translation>Bilder und Arbeitsbereiche (%1)</translation>
    </message>
    <message>
        <source>Please type the full path of the folder to save in, such as &apos;%1&apos;.</source>
        <translation>Bitte geben Sie den vollständigen Pfad des Ordners ein, in dem gespeichert werden soll, etwa &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a file, not a folder.</source>
        <translation>&apos;%1&apos; ist eine Datei, kein Ordner.</translation>
    </message>
    <message>
        <source>The folder &apos;%1&apos; does not exist and cannot be created.</source>
        <translation>Der Ordner &apos;%1&apos; existiert nicht und kann nicht erstellt werden.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Mirror strokes</source>
        <translation>Striche spiegeln</translation>
    </message>
    <message>
        <source>Warp strokes act at the pointer and at its mirror image across the axis
Mirror strokes</source>
        <translation>Verformende Striche wirken am Zeiger und an seinem Spiegelbild jenseits der Achse
Striche spiegeln</translation>
    </message>
    <message>
        <source>Faces are found with dlib&apos;s 68-point face model (package libdlib-data). The data it was trained on allows non-commercial use only.</source>
        <translation>Gesichter werden mit dem 68-Punkte-Gesichtsmodell von dlib gefunden (Paket libdlib-data). Die Daten, mit denen es trainiert wurde, erlauben nur die nicht-kommerzielle Nutzung.</translation>
    </message>
    <message>
        <source>Faces cannot be found: the face model &apos;%s&apos; is missing. Install the package libdlib-data.</source>
        <translation>Gesichter können nicht gefunden werden: Das Gesichtsmodell &apos;%s&apos; fehlt. Installieren Sie das Paket libdlib-data.</translation>
    </message>
    <message>
        <source>Faces cannot be found: the face model &apos;%s&apos; could not be read. Reinstall the package libdlib-data.</source>
        <translation>Gesichter können nicht gefunden werden: Das Gesichtsmodell &apos;%s&apos; ist nicht lesbar. Installieren Sie das Paket libdlib-data erneut.</translation>
    </message>
    <message>
        <source>Place the axis on the &amp;face</source>
        <translation>Achse auf das &amp;Gesicht legen</translation>
    </message>
    <message>
        <source>Put the mirror axis on the middle of the face found in the picture
Place the axis on the face</source>
        <translation>Legt die Spiegelachse auf die Mitte des im Bild gefundenen Gesichts
Achse auf das Gesicht legen</translation>
    </message>
    <message>
        <source>Export &amp;Film...</source>
        <translation>&amp;Film exportieren...</translation>
    </message>
    <message>
        <source>Write a film that goes from the original to the edited picture
Export Film</source>
        <translation>Einen Film schreiben, der vom Original zum bearbeiteten Bild führt
Film exportieren</translation>
    </message>
    <message>
        <source>Export Film</source>
        <translation>Film exportieren</translation>
    </message>
    <message>
        <source>WebM video (*.webm);;Animated GIF (*.gif)</source>
        <translation>WebM-Video (*.webm);;Animiertes GIF (*.gif)</translation>
    </message>
    <message>
        <source>Writing the film...</source>
        <translation>Der Film wird geschrieben...</translation>
    </message>
    <message>
        <source>Unable to write the film &apos;%s&apos;. Any earlier file of that name is unchanged.</source>
        <translation>Der Film &apos;%s&apos; konnte nicht geschrieben werden. Eine frühere Datei dieses Namens ist unverändert.</translation>
    </message>
    <message>
        <source>&apos;%s&apos; is no film file: a film is written as .webm (video) or .gif (animated picture).</source>
        <translation>&apos;%s&apos; ist keine Filmdatei: Ein Film wird als .webm (Video) oder .gif (bewegtes Bild) geschrieben.</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Länge:</translation>
    </message>
    <message>
        <source>Frames per second:</source>
        <translation>Bilder pro Sekunde:</translation>
    </message>
    <message>
        <source>There and back (loops without a jump)</source>
        <translation>Hin und zurück (Schleife ohne Sprung)</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exportieren...</translation>
    </message>
    <message>
        <source>× %1 pixels</source>
        <translation>× %1 Pixel</translation>
    </message>
    <message>
        <source>Step &amp;Backward</source>
        <translation>Schritt &amp;zurück</translation>
    </message>
    <message>
        <source>Step &amp;Forward</source>
        <translation>Schritt &amp;vor</translation>
    </message>
    <message>
        <source>&amp;History</source>
        <translation>&amp;Verlauf</translation>
    </message>
    <message>
        <source>Before/After &amp;Divider</source>
        <translation>Vorher/Nachher-&amp;Trennlinie</translation>
    </message>
    <message>
        <source>Show the job as it was one step earlier
Step Backward</source>
        <translation>Die Arbeit zeigen, wie sie einen Schritt früher war
Schritt zurück</translation>
    </message>
    <message>
        <source>Show the job as it was one step later
Step Forward</source>
        <translation>Die Arbeit zeigen, wie sie einen Schritt später war
Schritt vor</translation>
    </message>
    <message>
        <source>Show or hide the list of every step since the job was opened
History</source>
        <translation>Die Liste aller Schritte seit dem Öffnen der Arbeit ein- oder ausblenden
Verlauf</translation>
    </message>
    <message>
        <source>Show the Before picture left of a line you drag and the After picture right of it
Before/After Divider</source>
        <translation>Links einer verschiebbaren Linie das Vorher-Bild zeigen, rechts das Nachher-Bild
Vorher/Nachher-Trennlinie</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Opened</source>
        <translation>Geöffnet</translation>
    </message>
    <message>
        <source>Earliest state kept</source>
        <translation>Ältester behaltener Stand</translation>
    </message>
    <message>
        <source>Memory: %s of %s</source>
        <translation>Speicher: %s von %s</translation>
    </message>
    <message>
        <source>Budget:</source>
        <translation>Obergrenze:</translation>
    </message>
    <message>
        <source>%d px</source>
        <translation>%d px</translation>
    </message>
    <message>
        <source>Eyes</source>
        <translation>Augen</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>Abstand</translation>
    </message>
    <message>
        <source>Tilt</source>
        <translation>Neigung</translation>
    </message>
    <message>
        <source>Nose</source>
        <translation>Nase</translation>
    </message>
    <message>
        <source>Mouth</source>
        <translation>Mund</translation>
    </message>
    <message>
        <source>Smile</source>
        <translation>Lächeln</translation>
    </message>
    <message>
        <source>Upper lip</source>
        <translation>Oberlippe</translation>
    </message>
    <message>
        <source>Lower lip</source>
        <translation>Unterlippe</translation>
    </message>
    <message>
        <source>Face shape</source>
        <translation>Gesichtsform</translation>
    </message>
    <message>
        <source>Face width</source>
        <translation>Gesichtsbreite</translation>
    </message>
    <message>
        <source>Jawline</source>
        <translation>Kieferlinie</translation>
    </message>
    <message>
        <source>Chin height</source>
        <translation>Kinnhöhe</translation>
    </message>
    <message>
        <source>Forehead</source>
        <translation>Stirn</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Linked</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Show points</source>
        <translation>Punkte zeigen</translation>
    </message>
    <message>
        <source>Reset sliders</source>
        <translation>Regler zurücksetzen</translation>
    </message>
    <message>
        <source>Open a picture to edit its face.</source>
        <translation>Öffnen Sie ein Bild, um sein Gesicht zu bearbeiten.</translation>
    </message>
    <message>
        <source>Looking for a face...</source>
        <translation>Gesicht wird gesucht...</translation>
    </message>
    <message>
        <source>The face model is missing: install the package libdlib-data.</source>
        <translation>Das Gesichtsmodell fehlt: Installieren Sie das Paket libdlib-data.</translation>
    </message>
    <message>
        <source>No face was found in this picture.</source>
        <translation>In diesem Bild wurde kein Gesicht gefunden.</translation>
    </message>
    <message>
        <source>Several faces: choose one in the list, or hold Ctrl and click it in the After picture.</source>
        <translation>Mehrere Gesichter: Wählen Sie eines in der Liste, oder klicken Sie es bei gedrückter Strg-Taste im Nachher-Bild an.</translation>
    </message>
    <message>
        <source>Face 1 (the largest)</source>
        <translation>Gesicht 1 (das größte)</translation>
    </message>
    <message>
        <source>Face %1</source>
        <translation>Gesicht %1</translation>
    </message>
    <message>
        <source>F&amp;ace Panel</source>
        <translation>&amp;Gesichtsleiste</translation>
    </message>
    <message>
        <source>Show or hide the face&apos;s sliders
Face panel</source>
        <translation>Blendet die Gesichtsregler ein oder aus
Gesichtsleiste</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>Gesicht</translation>
    </message>
</context>
<context>
    <name>klvr::Reader</name>
    <message>
        <source>job name</source>
        <translation>Auftragsname</translation>
    </message>
    <message>
        <source>original picture</source>
        <translation>Originalbild</translation>
    </message>
    <message>
        <source>edited picture</source>
        <translation>bearbeitetes Bild</translation>
    </message>
    <message>
        <source>warp source</source>
        <translation>Verzerrungsquelle</translation>
    </message>
    <message>
        <source>mesh</source>
        <translation>Gitter</translation>
    </message>
    <message>
        <source>undo picture</source>
        <translation>Rückgängig-Bild</translation>
    </message>
    <message>
        <source>undo mesh</source>
        <translation>Rückgängig-Gitter</translation>
    </message>
    <message>
        <source>the file ends inside the %1</source>
        <translation>die Datei endet mitten in: %1</translation>
    </message>
    <message>
        <source>not a workspace file (it does not start with &quot;.KLV&quot; and version 595)</source>
        <translation>keine Arbeitsbereichsdatei (sie beginnt nicht mit &quot;.KLV&quot; und Version 595)</translation>
    </message>
    <message>
        <source>the %1 is %2 x %3 pixels; a side must be 1 to %4</source>
        <translation>%1: %2 x %3 Pixel; eine Seite muss 1 bis %4 Pixel lang sein</translation>
    </message>
    <message>
        <source>the %1 is %2 x %3 pixels, the original picture %4 x %5</source>
        <translation>%1: %2 x %3 Pixel, das Originalbild aber %4 x %5</translation>
    </message>
    <message>
        <source>not enough memory for the %1</source>
        <translation>nicht genügend Speicher für: %1</translation>
    </message>
    <message>
        <source>the %1 has %2 x %3 vertices; a %4 x %5 picture needs %6 x %7</source>
        <translation>%1: %2 x %3 Knoten; ein Bild von %4 x %5 braucht %6 x %7</translation>
    </message>
    <message>
        <source>frame state</source>
        <translation>Fensterzustand</translation>
    </message>
    <message>
        <source>the tool %1 is not a tool id (40000 to 40015)</source>
        <translation>das Werkzeug %1 ist keine Werkzeugnummer (40000 bis 40015)</translation>
    </message>
    <message>
        <source>the colour %1 is not opaque</source>
        <translation>die Farbe %1 ist nicht deckend</translation>
    </message>
    <message>
        <source>the brush size %1 of 1 to %2 is out of range</source>
        <translation>die Pinselgröße %1 liegt nicht zwischen 1 und %2</translation>
    </message>
    <message>
        <source>a bar&apos;s visibility is %1, not 0 or 1</source>
        <translation>die Sichtbarkeit einer Leiste ist %1 statt 0 oder 1</translation>
    </message>
    <message>
        <source>unexpected data after the frame state</source>
        <translation>unerwartete Daten nach dem Fensterzustand</translation>
    </message>
    <message>
        <source>the pixel trailer holds %1 bytes; the pictures leave out %2</source>
        <translation>der Pixelanhang enthält %1 Bytes; den Bildern fehlen %2</translation>
    </message>
    <message>
        <source>pixel trailer</source>
        <translation>Pixelanhang</translation>
    </message>
    <message>
        <source>unexpected data after the pixel trailer</source>
        <translation>unerwartete Daten nach dem Pixelanhang</translation>
    </message>
    <message>
        <source>an extension record of the trailer is cut off</source>
        <translation>ein Erweiterungsdatensatz des Nachspanns ist abgeschnitten</translation>
    </message>
    <message>
        <source>the trailer&apos;s record %1 holds %2 bytes, more than the trailer has left</source>
        <translation>der Datensatz %1 des Nachspanns umfasst %2 Bytes, mehr als der Nachspann noch hat</translation>
    </message>
    <message>
        <source>the trailer holds the record %1 twice</source>
        <translation>der Nachspann enthält den Datensatz %1 zweimal</translation>
    </message>
</context>
</TS>

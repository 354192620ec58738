// The editing state shared by all documents, owned by the main frame. Documents, views and
// canvases reach it only through this interface, so tests can hand them a state of their own.
#pragma once

#include <QRect>
#include <QRgb>
#include <QString>

class QImage;

namespace klvr {

class Archive;

class FrameState {
public:
    virtual ~FrameState() = default;

    virtual int tool() const = 0;                 // m_nTool, 40000..40015
    virtual QRgb color() const = 0;               // m_clrColor, ARGB
    virtual void setColor(QRgb color) = 0;        // the Pick tool writes here
    virtual bool rebase() const = 0;              // m_bRebase
    virtual QString wmTopLeft() const = 0;
    virtual QString wmTopRight() const = 0;
    virtual QString wmBottomCenter() const = 0;
    virtual int maxImageSize() const = 0;         // m_nMaxImageSize
    // Whether warp strokes act also at the pointer's mirror image (setting `MirrorStrokes`).
    virtual bool mirrorStrokes() const = 0;
    virtual void setMirrorStrokes(bool on) = 0;
    // Whether the face's landmarks are shown (and may be dragged) on the After canvas: the
    // Face panel is open with "Show points" on.
    virtual bool showsFacePoints() const { return false; }
    // The settings dialogs change these on OK (they write the settings store themselves).
    virtual void setWatermarks(const QString& topLeft, const QString& topRight,
                               const QString& bottomCenter) = 0;
    virtual void setMaxImageSize(int size) = 0;

    virtual int brushSize() const = 0;            // the slider's position
    virtual int brushSizeMax() const = 0;         // the slider's maximum
    virtual void SetBrushSizeMax(int maximum) = 0;
    virtual void applyBrushPreset(int presetId) = 0; // 50000..50004

    virtual void UpdatePreview(const QImage* picture, bool blank) = 0;
    // Pixels `changed` of `picture` changed: a thumbnail of it need only redraw their part.
    virtual void UpdatePreview(const QImage& picture, const QRect& changed)
    {
        (void)changed;
        UpdatePreview(&picture, false);
    }
    virtual void UpdateColorSwatch() = 0;

    // Writes or reads (as the archive says) the frame's block at the end of a workspace
    // file; false when the archive failed. Fields read before a failure stay applied.
    virtual bool SerializeFrameState(Archive& ar) = 0;
};

// Rules of the shared state that do not depend on widgets.
namespace framerules {

// The re-base flag after choosing `next` while `previous` was the current tool.
bool rebaseAfterSelecting(int previous, int next);

// Brush size set by preset `presetId` (50000..50004) for a slider maximum, clamped to 1.
int presetBrushSize(int sliderMaximum, int presetId);

// Side of the square preview thumbnail, in pixels.
constexpr int kPreviewSize = 150;
// Where a picture of the given size is drawn in the thumbnail: centred, aspect kept.
QRect previewRect(int pictureWidth, int pictureHeight);

// The brush size one step smaller or larger: about a tenth, at least 1, within 1..maximum.
int stepBrushSize(int size, int sliderMaximum, bool larger);

} // namespace framerules

struct FrameStateBlock;

// The values every frame state keeps the same way, and the rules that change them. Only the
// brush size (a slider in the main window), the preview and the swatch differ.
class FrameValues : public FrameState {
public:
    int tool() const override { return m_nTool; }
    QRgb color() const override { return m_clrColor; }
    void setColor(QRgb color) override { m_clrColor = color; }
    bool rebase() const override { return m_bRebase; }
    QString wmTopLeft() const override { return m_strWMTopLeft; }
    QString wmTopRight() const override { return m_strWMTopRight; }
    QString wmBottomCenter() const override { return m_strWMBottomCenter; }
    int maxImageSize() const override { return m_nMaxImageSize; }
    void setWatermarks(const QString& topLeft, const QString& topRight, const QString& bottomCenter) override;
    void setMaxImageSize(int size) override { m_nMaxImageSize = size; }
    bool mirrorStrokes() const override { return m_bMirrorStrokes; }
    void setMirrorStrokes(bool on) override { m_bMirrorStrokes = on; }

    void applyBrushPreset(int presetId) override;
    // The whole block: the values here, the window layout from storeLayout / loadLayout.
    bool SerializeFrameState(Archive& ar) final;

    // Takes the watermark texts and the maximum image size from the settings store, with the
    // string table's defaults.
    void readSettings();
    // Makes `id` the current tool and sets the re-base flag from the tool it replaces.
    void selectTool(int id);
    // The brush size, clamped into 1..brushSizeMax().
    virtual void setBrushSize(int size) = 0;

    int m_nTool = 40000;
    QRgb m_clrColor = 0xFF000000;
    bool m_bRebase = false;
    QString m_strWMTopLeft = QStringLiteral("BEFORE");
    QString m_strWMTopRight = QStringLiteral("AFTER");
    QString m_strWMBottomCenter;
    int m_nMaxImageSize = 820;
    bool m_bMirrorStrokes = false; // kept in the settings, not in workspace files

protected:
    // The bars' and the window's part of the block; a state without windows keeps the
    // block's defaults and ignores what it reads.
    virtual void storeLayout(FrameStateBlock& block) { (void)block; }
    // Applies the fields that came in whole (`fields` as FrameStateBlock::read reports).
    virtual void loadLayout(const FrameStateBlock& block, int fields) { (void)block; (void)fields; }

private:
    void storeValues(FrameStateBlock& block) const;
    void loadValues(const FrameStateBlock& block, int fields);
};

} // namespace klvr

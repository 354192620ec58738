// The main window: the document area, the bars, and the editing state shared by all
// documents (current tool, colour, brush size, re-base flag, watermark texts, maximum size).
#pragma once

#include "common/CommandIds.h"
#include "common/CommandTable.h"
#include "common/FrameState.h"
#include "common/FrameStateBlock.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>

#include <array>

class QDockWidget;
class QLabel;
class QMdiArea;
class QSlider;
class QToolBar;

namespace klvr {
class CommandRouter;
class FacePanel;
class UiPrompt;
} // namespace klvr

class CMainFrame : public QMainWindow, public klvr::FrameValues, public klvr::CommandTarget {
    Q_OBJECT
public:
    using Bar = klvr::FrameStateBlock::Bar;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Makes the toolbars from the router's actions (one per command) and docks them; the
    // colour command asks through `prompt`. Called once, as soon as the router exists.
    void createBars(klvr::CommandRouter& router, klvr::UiPrompt& prompt);

    QMdiArea* mdiArea() const { return m_mdiArea; }

    // klvr::FrameState: the brush size is the slider's position, no other copy exists.
    int brushSize() const override;
    int brushSizeMax() const override;
    void SetBrushSizeMax(int maximum) override;
    void setBrushSize(int size) override;
    void UpdatePreview(const QImage* picture, bool blank) override;
    void UpdatePreview(const QImage& picture, const QRect& changed) override;
    void UpdateColorSwatch() override;
    bool showsFacePoints() const override;

    // klvr::CommandTarget
    bool onCommand(int id) override;
    bool onUpdateCommand(int id, klvr::CommandState& state) override;

    void OnTool(int id);
    void OnBrushPreset(int id);
    void OnColor();
    void OnToggleBar(int id);

    // The 150 x 150 thumbnail the Preview bar shows.
    const QImage& previewBitmap() const { return m_previewBitmap; }
    // The bars, by their place in the frame state block (toolbar, dock widget or status bar).
    QWidget* bar(Bar which) const { return m_bars[which]; }
    QSlider* brushSizeSlider() const { return m_brushSlider; }
    // The Face panel and its dock (kept apart from the bars the frame's state block records).
    klvr::FacePanel* facePanel() const { return m_facePanel; }
    QDockWidget* faceDock() const { return m_faceDock; }
    QLabel* brushSizeLabel() const { return m_brushLabel; }

signals:
    // Another tool was chosen: canvases whose protection tint depends on it show it anew.
    void toolChanged();

protected:
    QMenu* createPopupMenu() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The bars' and the main window's part of the workspace block.
    void storeLayout(klvr::FrameStateBlock& block) override;
    void loadLayout(const klvr::FrameStateBlock& block, int fields) override;

private:
    void createStatusBar();
    void createDialogBars();
    // Puts the floating Preview bar near the screen's top right corner, wholly on the screen.
    void placePreviewBar();
    QToolBar* createToolBar(Bar which, int captionId, std::initializer_list<int> buttons);
    void updateBrushLabel();
    void stepBrushSize(bool larger);
    void refreshCommandStates();
    // The bar a View menu toggle command shows and hides, or null.
    QWidget* barOfToggle(int id) const;

    QImage m_previewBitmap;
    const QImage* m_previewPicture = nullptr; // the picture the thumbnail shows, if any

    QMdiArea* m_mdiArea = nullptr;
    std::array<QWidget*, klvr::FrameStateBlock::kBarCount> m_bars{};
    QDockWidget* m_faceDock = nullptr;
    klvr::FacePanel* m_facePanel = nullptr;
    QSlider* m_brushSlider = nullptr;   // control 1017: its position is the brush size
    QLabel* m_brushLabel = nullptr;     // control 1019
    QLabel* m_previewLabel = nullptr;   // control 1000
    QPointer<klvr::CommandRouter> m_router;
    klvr::UiPrompt* m_prompt = nullptr;
    klvr::CommandTable m_commands;
    bool m_previewPlaced = false; // the Preview bar has been shown where it belongs
};

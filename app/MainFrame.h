// The main window: the document area, the bars, and the editing state shared by all
// documents (current tool, colour, brush size, re-base flag, watermark texts, maximum size).
#pragma once

#include "app/CommandTarget.h"
#include "app/FrameState.h"

#include <QMainWindow>

class QMdiArea;

class CMainFrame : public QMainWindow, public klvr::BasicFrameState, public klvr::CommandTarget {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return m_mdiArea; }

    void SetBrushSizeMax(int maximum) override;
    void applyBrushPreset(int presetId) override;
    void UpdatePreview(const QImage* picture, bool blank) override;
    void UpdateColorSwatch() override;

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, klvr::CommandState& state) override;

private:
    void readSettings();
    QMdiArea* m_mdiArea = nullptr;
};

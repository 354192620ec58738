// A frame state holding plain values and counting what it was asked to show, for tests and
// benchmarks that run without the main window.
#pragma once

#include "common/FrameState.h"

namespace klvr::test {

class BasicFrameState : public FrameValues {
public:
    int brushSize() const override { return m_brushSize; }
    int brushSizeMax() const override { return m_brushMax; }
    void SetBrushSizeMax(int maximum) override;
    void setBrushSize(int size) override;
    void UpdatePreview(const QImage*, bool blank) override { ++previewUpdates; lastPreviewBlank = blank; }
    void UpdateColorSwatch() override { ++swatchUpdates; }

    int previewUpdates = 0;
    bool lastPreviewBlank = false;
    int swatchUpdates = 0;

private:
    int m_brushSize = 1;
    int m_brushMax = 1;
};

} // namespace klvr::test

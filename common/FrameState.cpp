/*
 * Holds the arithmetic for brush sizes, thumbnail placement and the re-base flag, and moves the
 * shared editing values between memory, the settings and a workspace block. Saving collects values
 * and layout into a block before anything is written; loading fills a block first, then applies as
 * many leading fields as arrived.
 */
#include "common/FrameState.h"

#include "common/CommandIds.h"
#include "common/FrameStateBlock.h"
#include "common/Archive.h"
#include "common/Settings.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <algorithm>

namespace klvr {
namespace framerules {

bool rebaseAfterSelecting(int previous, int next)
{
    if (next == tool::Protect || next == tool::Unprotect || next == tool::Pick || next == tool::Hand)
        return false;
    return !tool::isWarpTool(previous);
}

int presetBrushSize(int sliderMaximum, int presetId)
{
    // The product is truncated, so a maximum of 5 with the smallest preset gives 0.75, then 0, and
    // the clamp raises it to 1.
    static constexpr double kFactors[] = {0.15, 0.30, 0.45, 0.65, 0.80};
    const int index = std::clamp(presetId - brush::VerySmall, 0, 4);
    const int size = static_cast<int>(sliderMaximum * kFactors[index]);
    return std::clamp(size, 1, std::max(1, sliderMaximum));
}

QRect previewRect(int pictureWidth, int pictureHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return {};
    // The longer side fills the square: 300 x 200 has ratio 1.5 and becomes 150 x 100 at (0, 25).
    // Beyond a ratio of 150 the shorter side truncates to 0 and the rectangle is empty.
    const double ratio = static_cast<double>(pictureWidth) / pictureHeight;
    const int width = ratio <= 1.0 ? static_cast<int>(kPreviewSize * ratio) : kPreviewSize;
    const int height = ratio >= 1.0 ? static_cast<int>(kPreviewSize / ratio) : kPreviewSize;
    return QRect(kPreviewSize / 2 - width / 2, kPreviewSize / 2 - height / 2, width, height);
}

int stepBrushSize(int size, int sliderMaximum, bool larger)
{
    // Size 57 steps by 5, to 62 or 52; below 20 the step is 1.
    const int step = std::max(1, size / 10);
    return std::clamp(larger ? size + step : size - step, 1, std::max(1, sliderMaximum));
}

} // namespace framerules

void FrameValues::readSettings()
{
    const klvr::Settings settings;
    const WatermarkTexts texts = settings.watermarks();
    m_strWMTopLeft = texts.topLeft;
    m_strWMTopRight = texts.topRight;
    m_strWMBottomCenter = texts.bottomCenter;
    m_nMaxImageSize = settings.maxImageSize();
    m_bMirrorStrokes = settings.readInt(QStringLiteral("MirrorStrokes"), 0) != 0;
}

void FrameValues::setWatermarks(const QString& topLeft, const QString& topRight, const QString& bottomCenter)
{
    m_strWMTopLeft = topLeft;
    m_strWMTopRight = topRight;
    m_strWMBottomCenter = bottomCenter;
}

void FrameValues::applyBrushPreset(int presetId)
{
    setBrushSize(framerules::presetBrushSize(brushSizeMax(), presetId));
}

void FrameValues::selectTool(int id)
{
    // The flag depends on the tool being replaced, so it must be computed before m_nTool is
    // overwritten.
    m_bRebase = framerules::rebaseAfterSelecting(m_nTool, id);
    m_nTool = id;
}

bool FrameValues::SerializeFrameState(Archive& ar)
{
    FrameStateBlock block;
    if (ar.IsStoring()) {
        storeValues(block);
        storeLayout(block);
        block.write(ar);
        return ar.ok();
    }
    const int fields = block.read(ar);
    loadValues(block, fields);
    loadLayout(block, fields);
    return fields == FrameStateBlock::FieldCount;
}

void FrameValues::storeValues(FrameStateBlock& block) const
{
    block.wmTopLeft = m_strWMTopLeft;
    block.wmTopRight = m_strWMTopRight;
    block.wmBottomCenter = m_strWMBottomCenter;
    block.tool = m_nTool;
    block.color = m_clrColor;
    block.brushMax = brushSizeMax();
    block.brushSize = brushSize();
}

void FrameValues::loadValues(const FrameStateBlock& block, int fields)
{
    // The texts travel with the workspace; the settings store keeps its own.
    if (fields > FrameStateBlock::BottomCenter)
        setWatermarks(block.wmTopLeft, block.wmTopRight, block.wmBottomCenter);
    // Field numbers start at 0, so a count above a field's number means that field arrived. With 4
    // fields the texts and the tool are applied and the colour stays as it was. An id outside the
    // tool range leaves the current tool in place.
    if (fields > FrameStateBlock::Tool && tool::isTool(block.tool))
        m_nTool = block.tool;
    if (fields > FrameStateBlock::Color) {
        m_clrColor = block.color;
        UpdateColorSwatch();
    }
    // The maximum goes first because setBrushSize clamps to it: with an old maximum of 20, a
    // stored size of 50 would be cut to 20.
    if (fields > FrameStateBlock::BrushMax)
        SetBrushSizeMax(block.brushMax);
    if (fields > FrameStateBlock::BrushSize)
        setBrushSize(block.brushSize);
}

} // namespace klvr

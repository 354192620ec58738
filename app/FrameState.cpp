/*
 * Applies the rules for a frame's tool and brush: selecting a tool sets the rebase flag, and the
 * size setters keep the brush between 1 and the current maximum.
 */
#include "app/FrameState.h"

#include "app/CommandIds.h"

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
    // The product is truncated: a maximum of 50 with the third preset gives 22.5, so 22. A maximum
    // of 3 with the first gives 0, raised to 1.
    static constexpr double kFactors[] = {0.15, 0.30, 0.45, 0.65, 0.80};
    const int index = std::clamp(presetId - brush::VerySmall, 0, 4);
    const int size = static_cast<int>(sliderMaximum * kFactors[index]);
    return std::clamp(size, 1, std::max(1, sliderMaximum));
}

} // namespace framerules

void BasicFrameState::SetBrushSizeMax(int maximum)
{
    m_brushMax = std::max(1, maximum);
    m_brushSize = std::clamp(m_brushSize, 1, m_brushMax);
}

void BasicFrameState::applyBrushPreset(int presetId)
{
    m_brushSize = framerules::presetBrushSize(m_brushMax, presetId);
}

void BasicFrameState::selectTool(int id)
{
    // Must come before m_nTool changes, as the rule looks at the tool being left.
    m_bRebase = framerules::rebaseAfterSelecting(m_nTool, id);
    m_nTool = id;
}

void BasicFrameState::setBrushSize(int size)
{
    m_brushSize = std::clamp(size, 1, m_brushMax);
}

} // namespace klvr

/*
 * Keeps the brush size between 1 and the maximum, which is itself held at 1 or more so that
 * std::clamp gets ordered bounds.
 */
#include "support/BasicFrameState.h"

#include <algorithm>

namespace klvr::test {

void BasicFrameState::SetBrushSizeMax(int maximum)
{
    m_brushMax = std::max(1, maximum);
    m_brushSize = std::clamp(m_brushSize, 1, m_brushMax);
}

void BasicFrameState::setBrushSize(int size)
{
    m_brushSize = std::clamp(size, 1, m_brushMax);
}

} // namespace klvr::test

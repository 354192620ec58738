#include "warp/Brush.h"

#include <algorithm>
#include <cmath>

namespace warp {

namespace {

// The open interval (centre - half, centre + half) as whole indices clipped to 0 .. max;
// computed in double so that centres far outside the picture cannot overflow.
Span OpenInterval(double centre, double half, int max)
{
    const double lo = std::max(std::floor(centre - half) + 1.0, 0.0);
    const double hi = std::min(std::ceil(centre + half) - 1.0, static_cast<double>(max));
    if (!(lo <= hi))
        return {};
    return {static_cast<int>(lo), static_cast<int>(hi)};
}

} // namespace

Brush::Brush(double centreX, double centreY, double diameter, const float* falloff, int tableSize,
             float strength)
    : m_cx(centreX)
    , m_cy(centreY)
    , m_radius(diameter / 2.0)
    , m_r2(static_cast<float>(m_radius * m_radius))
    , m_indexScale(static_cast<float>(tableSize / (m_radius * m_radius)))
    , m_falloff(falloff)
    , m_tableSize(tableSize)
    , m_strength(strength)
{
}

Span Brush::rows(int maxRow) const
{
    return OpenInterval(m_cy, m_radius, maxRow);
}

Span Brush::columns(int row, int maxColumn) const
{
    const double dy = row - m_cy;
    const double rest = m_radius * m_radius - dy * dy;
    if (!(rest > 0.0))
        return {};
    return OpenInterval(m_cx, std::sqrt(rest), maxColumn);
}

} // namespace warp

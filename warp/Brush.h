// A round brush over the vertex mesh: which vertices it covers and how strongly.
#pragma once

namespace warp {

// An inclusive range of vertex rows or columns; empty when lo > hi.
struct Span {
    int lo = 0;
    int hi = -1;
    bool empty() const { return lo > hi; }
};

// The smallest span holding both (an empty one adds nothing).
inline Span Hull(Span a, Span b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {a.lo < b.lo ? a.lo : b.lo, a.hi > b.hi ? a.hi : b.hi};
}

class Brush {
public:
    // centre in vertex coordinates (pixel corners), diameter in pixels; falloff holds
    // tableSize entries indexed by the normalised squared radius.
    Brush(double centreX, double centreY, double diameter, const float* falloff, int tableSize,
          float strength);

    double centreX() const { return m_cx; }
    double centreY() const { return m_cy; }
    double radius() const { return m_radius; }
    float strength() const { return m_strength; }
    const float* table() const { return m_falloff; }
    int tableSize() const { return m_tableSize; }
    // Table entries per unit of squared distance: index = trunc(r^2 x indexScale).
    float indexScale() const { return m_indexScale; }

    // Vertex rows the disc covers, clipped to 0 .. maxRow.
    Span rows(int maxRow) const;
    // Vertices of one row the disc covers, clipped to 0 .. maxColumn.
    Span columns(int row, int maxColumn) const;

    // strength x falloff at vertex (i, j), in 0 .. 1; 0 outside the disc.
    float weight(int i, int j) const
    {
        const float dx = static_cast<float>(i - m_cx);
        const float dy = static_cast<float>(j - m_cy);
        const float r2 = dx * dx + dy * dy;
        if (!(r2 < m_r2))
            return 0.0f;
        const int index = static_cast<int>(r2 * m_indexScale);
        if (index >= m_tableSize)
            return 0.0f;
        const float w = m_strength * m_falloff[index];
        return w > 0.0f ? (w < 1.0f ? w : 1.0f) : 0.0f;
    }

private:
    double m_cx;
    double m_cy;
    double m_radius;
    float m_r2;
    float m_indexScale;
    const float* m_falloff;
    int m_tableSize;
    float m_strength;
};

} // namespace warp

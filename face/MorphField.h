// A smooth displacement field between two placings of the same control points, sampled on a
// grid: at each control point's new place it points to its old place (a backward map, as the
// mesh keeps), smooth in between (a thin-plate spline), faded to zero inside a ring of still
// points and zero outside it.
#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRect>

#include <vector>

namespace klvr::face {

class MorphField {
public:
    MorphField() = default;
    // Points `to[i]` map back to `from[i]`. `area`: the picture pixels the grid covers; `step`:
    // its spacing in pixels; `fade`: the width inside the ring over which the field fades out.
    MorphField(const std::vector<QPointF>& to, const std::vector<QPointF>& from, const QPolygonF& ring,
               const QRect& area, int step, double fade);

    bool isNull() const { return m_columns == 0; }
    const QRect& area() const { return m_area; }
    int step() const { return m_step; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // The displacement at grid node (i, j), pixels.
    QPointF node(int i, int j) const
    {
        const std::size_t k = std::size_t(j) * std::size_t(m_columns) + std::size_t(i);
        return {m_dx[k], m_dy[k]};
    }
    // The displacement at `p` (bilinear between nodes), zero outside the grid.
    QPointF at(double x, double y) const;

    // The least ratio of areas the map p -> p + field(p) gives a grid cell (below zero: folded).
    double leastAreaRatio() const;
    // Multiplies every displacement by `factor`.
    void scale(double factor);

private:
    QRect m_area;
    int m_step = 1;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<float> m_dx;
    std::vector<float> m_dy;
};

} // namespace klvr::face

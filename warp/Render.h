// Redrawing the shown picture from the warp source through the mesh.
#pragma once

#include "warp/Brush.h"
#include "warp/Mesh.h"
#include "warp/WarpTypes.h"

#include <functional>
#include <vector>

namespace warp {

// The vertices a step has changed, as one span of columns per vertex row.
class DirtyRows {
public:
    explicit DirtyRows(const Mesh& mesh);

    void addBrush(const Brush& brush);
    bool empty() const { return m_rows.empty(); }
    // Vertex rows holding changes (empty span if none).
    Span rows() const { return m_rows; }
    Span row(int j) const { return m_spans[static_cast<std::size_t>(j)]; }

private:
    int m_maxColumn;
    int m_maxRow;
    Span m_rows;
    std::vector<Span> m_spans;
};

// Resamples every pixel touching a changed vertex: pixel (x, y) shows the source at
// (x, y) plus the mean displacement of its four corners.
void RenderDirty(const WarpBitmap& shown, const WarpBitmap& source, const Mesh& mesh,
                 const DirtyRows& dirty);

// Runs `row` for each pixel row y of the area (left, top) .. (left + columns - 1, top + rows - 1)
// of shown, clipped to the picture, with the vertex rows above and below it and the row's first
// and last pixel, in bands on the worker threads; `weight` is a pixel's work. Nothing when the
// pictures differ in size or are empty.
void ForEachAreaRow(const WarpBitmap& shown, const WarpBitmap& source, const _VERTEX* offsets, int left, int top,
                    int columns, int rows, int weight,
                    const std::function<void(int y, const _VERTEX* upper, const _VERTEX* lower, int x0, int x1)>& row);

} // namespace warp

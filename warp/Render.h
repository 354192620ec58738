// Redrawing the shown picture from the warp source through the mesh.
#pragma once

#include "warp/Brush.h"
#include "warp/Mesh.h"
#include "warp/WarpTypes.h"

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

} // namespace warp

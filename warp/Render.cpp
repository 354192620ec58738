/*
 * Redraws pixel rows by handing each one, with the vertex rows above and below it, to the active
 * kernel set's renderRow. Brushes are added to DirtyRows first; RenderDirty then turns the vertex
 * spans into pixel spans, so that only pixels near those vertices are redrawn. WarpRenderFast
 * instead redraws a given rectangle through ForEachAreaRow, which clips it. Both paths split their
 * rows into bands with ForBands.
 */
#include "warp/Render.h"

#include "warp/Bands.h"
#include "warp/Dispatch.h"
#include "warp/WarpImage.h"

#include <algorithm>

namespace warp {

namespace {

// Pixels of row y whose corners changed: a vertex is a corner of the pixels to its
// upper left, upper right, lower left and lower right.
Span PixelSpan(const DirtyRows& dirty, int y, int width)
{
    const Span rows = dirty.rows();
    Span s;
    if (y >= rows.lo && y <= rows.hi)
        s = dirty.row(y);
    if (y + 1 >= rows.lo && y + 1 <= rows.hi)
        s = Hull(s, dirty.row(y + 1));
    if (s.empty())
        return s;
    // Vertex i borders pixels i - 1 and i, so the span grows by one on the left only. With width
    // 10 the vertices run from 0 to 10, and a change at vertex 10 alone gives pixel 9.
    return {std::max(s.lo - 1, 0), std::min(s.hi, width - 1)};
}

} // namespace

DirtyRows::DirtyRows(const Mesh& mesh)
    : m_maxColumn(mesh.columns - 1)
    , m_maxRow(mesh.rows - 1)
    , m_spans(static_cast<std::size_t>(mesh.rows))
{
}

void DirtyRows::addBrush(const Brush& brush)
{
    const Span rows = brush.rows(m_maxRow);
    for (int j = rows.lo; j <= rows.hi; ++j) {
        const Span cols = brush.columns(j, m_maxColumn);
        if (cols.empty())
            continue;
        Span& s = m_spans[static_cast<std::size_t>(j)];
        s = Hull(s, cols);
        // Only rows with columns widen the range, so empty() stays true while no brush has covered
        // a vertex.
        m_rows = Hull(m_rows, {j, j});
    }
}

void RenderDirty(const WarpBitmap& shown, const WarpBitmap& source, const Mesh& mesh,
                 const DirtyRows& dirty)
{
    if (dirty.empty())
        return;
    const KernelTable& kernels = ActiveKernels();
    // Vertex row j bounds pixel rows j - 1 and j, hence one row more at the top.
    const int first = std::max(dirty.rows().lo - 1, 0);
    const int last = std::min(dirty.rows().hi, shown.height - 1);
    // The pixel total, summed over the spans, tells ForBands the size of the job.
    std::int64_t work = 0;
    for (int y = first; y <= last; ++y) {
        const Span s = PixelSpan(dirty, y, shown.width);
        work += s.empty() ? 0 : s.hi - s.lo + 1;
    }
    ForBands(first, last, work, [&](int y0, int y1) {
        for (int y = y0; y <= y1; ++y) {
            const Span s = PixelSpan(dirty, y, shown.width);
            if (!s.empty())
                kernels.renderRow(shown, source, mesh.row(y), mesh.row(y + 1), y, s.lo, s.hi - s.lo + 1);
        }
    });
}

void ForEachAreaRow(const WarpBitmap& shown, const WarpBitmap& source, const _VERTEX* offsets, int left, int top,
                    int columns, int rows, int weight,
                    const std::function<void(int y, const _VERTEX* upper, const _VERTEX* lower, int x0, int x1)>& row)
{
    if (!shown.bits || !source.bits || !offsets || shown.width != source.width || shown.height != source.height ||
        shown.width < 1 || shown.height < 1)
        return;
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    // Summed in 64 bits, so a large left + columns cannot overflow before the clip.
    const long long x1 = std::min<long long>(static_cast<long long>(left) + columns - 1, shown.width - 1);
    const long long y1 = std::min<long long>(static_cast<long long>(top) + rows - 1, shown.height - 1);
    if (x0 > x1 || y0 > y1)
        return;
    // Each vertex row holds one more record than the picture has pixels across.
    const std::ptrdiff_t meshColumns = static_cast<std::ptrdiff_t>(shown.width) + 1;
    const std::int64_t work = std::int64_t(weight) * (x1 - x0 + 1) * (y1 - y0 + 1);
    ForBands(y0, static_cast<int>(y1), work, [&](int a, int b) {
        for (int y = a; y <= b; ++y)
            row(y, offsets + y * meshColumns, offsets + (y + 1) * meshColumns, x0, static_cast<int>(x1));
    });
}

} // namespace warp

void WarpRenderFast(const WarpBitmap& shown, const WarpBitmap& source, const _VERTEX* offsets, int left, int top,
                    int columns, int rows)
{
    const warp::KernelTable& kernels = warp::ActiveKernels();
    warp::ForEachAreaRow(shown, source, offsets, left, top, columns, rows, 1,
                         [&](int y, const _VERTEX* upper, const _VERTEX* lower, int x0, int x1) {
                             kernels.renderRow(shown, source, upper, lower, y, x0, x1 - x0 + 1);
                         });
}

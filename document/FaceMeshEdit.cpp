/*
 * Lays a face warp over a mesh so that repeated warps within one edit replace one another instead
 * of adding up. The constructor copies the mesh's vertices, and apply combines each new field with
 * that copy, never with its own earlier output. A field is compared with the one applied before
 * it, and only cells with a moved corner node are rewritten. Points are mapped through the live
 * mesh by meshSourceOf and through the copy by sourceOf; shownOf inverts the latter by iteration.
 * Displacements are held in mesh units, kUnitsPerPixel to a pixel, and divided only when a
 * position is needed.
 */
#include "document/FaceMeshEdit.h"

#include "document/OffsetMesh.h"
#include "warp/Bands.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace klvr {

namespace {

// A change below this (pixels) is below the mesh's resolution.
constexpr double kUnchanged = 0.25 / warp::kUnitsPerPixel;

// To the nearest whole number, halves away from zero, without a library call.
std::int32_t rounded(double v)
{
    // The cast cuts toward zero, so the half is added away from zero first: 2.5 becomes 3.0 and
    // gives 3, -2.5 becomes -3.0 and gives -3.
    return std::int32_t(v < 0 ? v - 0.5 : v + 0.5);
}

// A null field counts as zero displacement at each node, which lets a first field be compared with
// "nothing applied".
bool nodesDiffer(const face::MorphField& a, const face::MorphField& b, int i, int j)
{
    const QPointF na = a.isNull() ? QPointF() : a.node(i, j);
    const QPointF nb = b.isNull() ? QPointF() : b.node(i, j);
    return std::abs(na.x() - nb.x()) > kUnchanged || std::abs(na.y() - nb.y()) > kUnchanged;
}

// The displacement at `p` of vertices read by `vertex(i, j)` over a columns x rows grid
// (bilinear, clamped to the grid), pixels.
template <typename VertexAt>
QPointF bilinearDisplacement(QPointF p, int columns, int rows, VertexAt vertex)
{
    // `p` counts from the grid's own first vertex, and the result stays in the units of the
    // vertices; callers divide by kUnitsPerPixel.
    if (columns <= 0 || rows <= 0)
        return {};
    const double vx = std::clamp(p.x(), 0.0, double(columns - 1));
    const double vy = std::clamp(p.y(), 0.0, double(rows - 1));
    // The cell index stops one short of the last vertex so that i + 1 exists. With 5 columns, x =
    // 9 clamps to 4, giving i = 3 and fx = 1, which is exactly vertex 4. A grid one vertex wide
    // gives i = i1 = 0.
    const int i = std::min(int(vx), std::max(columns - 2, 0));
    const int j = std::min(int(vy), std::max(rows - 2, 0));
    const double fx = vx - i, fy = vy - j;
    const int i1 = std::min(i + 1, columns - 1), j1 = std::min(j + 1, rows - 1);
    const auto mix = [&](auto get) {
        const double top = get(vertex(i, j)) + (get(vertex(i1, j)) - get(vertex(i, j))) * fx;
        const double bottom = get(vertex(i, j1)) + (get(vertex(i1, j1)) - get(vertex(i, j1))) * fx;
        return top + (bottom - top) * fy;
    };
    return {mix([](const _VERTEX& a) { return double(warp::DisplacementX(a)); }),
            mix([](const _VERTEX& a) { return double(warp::DisplacementY(a)); })};
}

} // namespace

QPointF meshSourceOf(const OffsetMesh& mesh, QPointF shown)
{
    const _VERTEX* offsets = mesh.offsets();
    const int columns = mesh.columns();
    // Without stored offsets the mesh is the identity.
    if (!offsets)
        return shown;
    const QPointF d = bilinearDisplacement(shown, columns, mesh.rows(), [&](int i, int j) -> const _VERTEX& {
        return offsets[std::ptrdiff_t(j) * columns + i];
    });
    return shown + d / warp::kUnitsPerPixel;
}

QPointF shownPlace(QPointF source, const std::function<QPointF(QPointF)>& sourceOf)
{
    // p + d(p) = source: step p by what is still missing. The mesh never folds, so its map
    // stretches by less than the step and this settles in a few rounds.
    QPointF p = source;
    for (int round = 0; round < 12; ++round) {
        const QPointF miss = source - sourceOf(p);
        p += miss;
        // Tested after the step is taken, so the last correction is kept. For a constant shift of
        // 3 and source 10: p = 10 maps to 13, the miss of -3 moves p to 7, and the next round
        // misses by 0 and stops.
        if (std::abs(miss.x()) + std::abs(miss.y()) < 1e-3)
            break;
    }
    return p;
}

FaceMeshEdit::FaceMeshEdit(const OffsetMesh& mesh, const QRect& area)
    : m_askedArea(area), m_area(area & QRect(0, 0, mesh.columns(), mesh.rows()))
{
    if (m_area.isEmpty())
        return;
    // Packed row by row at the width of the clipped area, so baseAt must index with that width and
    // not the mesh's column count.
    m_base.resize(std::size_t(m_area.width()) * std::size_t(m_area.height()));
    const _VERTEX* offsets = mesh.offsets();
    for (int y = m_area.top(); y <= m_area.bottom(); ++y) {
        const _VERTEX* row = offsets + std::ptrdiff_t(y) * mesh.columns() + m_area.left();
        std::copy(row, row + m_area.width(), m_base.begin() + std::ptrdiff_t(y - m_area.top()) * m_area.width());
    }
    // Lets apply, sourceOf and shownOf skip the lookup in the copy. Protection is ignored here
    // because it does not displace anything.
    m_baseZero = std::all_of(m_base.begin(), m_base.end(), [](const _VERTEX& v) {
        return warp::DisplacementX(v) == 0 && warp::DisplacementY(v) == 0;
    });
}

QRect FaceMeshEdit::apply(OffsetMesh& mesh, face::MorphField fieldGiven)
{
    if (m_area.isEmpty() || fieldGiven.isNull())
        return {};
    // Kept as the last one applied; read below through `field`.
    std::swap(m_last, fieldGiven);
    // After the swap m_last holds the new field and `fieldGiven` the one before it.
    const face::MorphField& field = m_last;
    if (fieldGiven.columns() != field.columns() || fieldGiven.rows() != field.rows())
        fieldGiven = {}; // none applied yet: every node compares with zero
    const face::MorphField& previous = fieldGiven;
    const int step = field.step();
    const QRect grid = field.area();
    const int cellColumns = field.columns() - 1, cellRows = field.rows() - 1;
    // One flag per cell, not per node: a vertex depends on the four nodes of its cell, so one
    // moved node dirties up to four cells around it.
    std::vector<std::uint8_t> changed(std::size_t(std::max(cellColumns, 0)) * std::size_t(std::max(cellRows, 0)), 0);
    bool any = false;
    for (int j = 0; j < cellRows; ++j)
        for (int i = 0; i < cellColumns; ++i)
            if (nodesDiffer(field, previous, i, j) || nodesDiffer(field, previous, i + 1, j)
                || nodesDiffer(field, previous, i, j + 1) || nodesDiffer(field, previous, i + 1, j + 1)) {
                changed[std::size_t(j * cellColumns + i)] = 1;
                any = true;
            }
    if (!any)
        return {};

    // Vertex (x, y) is the pixel corner at (x - 0.5, y - 0.5): the vertices inside the grid are
    // x = left + 1 .. left + cellColumns * step, and those of cell i are the `step` of them from
    // left + i * step + 1. Each takes the field bilinearly from its cell's four nodes.
    const int columns = mesh.columns();
    // With top = 10, step = 4 and two cell rows these are vertices 11 to 18, cut to the kept area
    // because only there is a base to compose with.
    const int yFirst = std::max(grid.top() + 1, m_area.top());
    const int yLast = std::min(grid.top() + cellRows * step, m_area.bottom());
    if (yFirst > yLast)
        return {};
    // Called once for the whole range before the bands start, since it records the rows as
    // changed. The pointer is indexed from row 0 of the mesh.
    _VERTEX* offsets = mesh.offsetsForRows(yFirst, yLast);
    const double inverseStep = 1.0 / step;
    std::mutex bounds;
    QRect touched;
    warp::ForBands(yFirst, yLast, std::int64_t(m_area.width()) * (yLast - yFirst + 1), [&](int first, int last) {
        QRect mine;
        for (int y = first; y <= last; ++y) {
            // With top = 10 and step = 4, row 14 gives j = 0 and fy = 3.5 / 4 = 0.875, and row 15
            // gives j = 1 and fy = 0.125.
            const int j = (y - 1 - grid.top()) / step;
            const double fy = (y - 0.5 - grid.top() - j * step) * inverseStep;
            const std::uint8_t* changedRow = changed.data() + std::size_t(j) * std::size_t(cellColumns);
            _VERTEX* row = offsets + std::ptrdiff_t(y) * columns;
            for (int i = 0; i < cellColumns; ++i) {
                if (!changedRow[i])
                    continue;
                const int cellLeft = grid.left() + i * step;
                const int x0 = std::max(cellLeft + 1, m_area.left());
                const int x1 = std::min(cellLeft + step, m_area.right());
                if (x0 > x1)
                    continue;
                // The step along the row, in mesh units.
                const QPointF d00 = field.node(i, j), d10 = field.node(i + 1, j);
                const QPointF d01 = field.node(i, j + 1), d11 = field.node(i + 1, j + 1);
                const QPointF leftEdge = (d00 + (d01 - d00) * fy) * warp::kUnitsPerPixel;
                const QPointF across = ((d10 + (d11 - d10) * fy) * warp::kUnitsPerPixel - leftEdge) * inverseStep;
                const float ax = float(across.x()), ay = float(across.y());
                // The start is measured from cellLeft, not from x0's cell position 0.5, because
                // the kept area may cut off the cell's left part. From there each vertex adds one
                // constant increment.
                float gx = float(leftEdge.x() + across.x() * (x0 - 0.5 - cellLeft));
                float gy = float(leftEdge.y() + across.y() * (x0 - 0.5 - cellLeft));
                for (int x = x0; x <= x1; ++x, gx += ax, gy += ay) {
                    // Protection comes from the live vertex and is written back unchanged. At
                    // kProtectionMax the share is 0, so the vertex gets its kept displacement
                    // again.
                    const int protection = warp::Protection(row[x]);
                    float sx = gx, sy = gy;
                    if (protection != 0) {
                        const float share = 1.0f - float(protection) / float(warp::kProtectionMax);
                        sx *= share;
                        sy *= share;
                    }
                    double bx = 0, by = 0;
                    if (!m_baseZero)
                        baseAt(x + sx / warp::kUnitsPerPixel, y + sy / warp::kUnitsPerPixel, bx, by);
                    row[x] = warp::MakeVertex(rounded(sx + bx), rounded(sy + by), protection);
                }
                // A vertex is the corner shared by pixels x - 1 and x, y - 1 and y, so the
                // rectangle reaches one pixel further left and up than the vertices.
                mine |= QRect(QPoint(x0 - 1, y - 1), QPoint(x1, y));
            }
        }
        // Bands collect their own rectangle and take the lock once, at the end.
        const std::lock_guard lock(bounds);
        touched |= mine;
    });
    return touched;
}

// Takes mesh vertex coordinates, moves them to the copy's origin, and returns mesh units. The area
// must not be empty, or the result is zero.
void FaceMeshEdit::baseAt(double vx, double vy, double& dx, double& dy) const
{
    const int width = m_area.width();
    const QPointF d = bilinearDisplacement(QPointF(vx - m_area.left(), vy - m_area.top()), width, m_area.height(),
                                           [&](int i, int j) -> const _VERTEX& {
                                               return m_base[std::size_t(j) * std::size_t(width) + std::size_t(i)];
                                           });
    dx = d.x();
    dy = d.y();
}

QPointF FaceMeshEdit::sourceOf(QPointF shown) const
{
    if (m_baseZero || m_area.isEmpty())
        return shown;
    double dx = 0, dy = 0;
    baseAt(shown.x(), shown.y(), dx, dy);
    return shown + QPointF(dx, dy) / warp::kUnitsPerPixel;
}

QPointF FaceMeshEdit::shownOf(QPointF source) const
{
    if (m_baseZero || m_area.isEmpty())
        return source;
    // Inverts the kept mesh only; fields passed to apply have no effect on it.
    return shownPlace(source, [this](QPointF p) { return sourceOf(p); });
}

} // namespace klvr

#include "document/WarpAdapter.h"

#include "document/OffsetMesh.h"

#include <QImage>

#include <algorithm>
#include <climits>

namespace klvr {

namespace {
bool is32Bit(const QImage& picture)
{
    return picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
}
} // namespace

WarpBitmap writableBitmap(QImage& picture)
{
    return {picture.bits(), picture.width(), picture.height(), picture.bytesPerLine()};
}

WarpBitmap readOnlyBitmap(const QImage& picture)
{
    // The library takes one bitmap type for both roles and never writes the source.
    return {const_cast<std::uint8_t*>(picture.constBits()), picture.width(), picture.height(),
            picture.bytesPerLine()};
}

WarpRect brushSquare(QPoint centre, int size)
{
    return {centre.x(), centre.y(), size, size};
}

namespace {
// How far a step reaches from a brush centre: half the square and one vertex.
long long stepReach(int size)
{
    return size / 2 + 2;
}
} // namespace

QRect warpStepBounds(QPoint from, QPoint to, int size)
{
    const long long reach = stepReach(size);
    const auto bound = [](long long v) { return int(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2)); };
    return QRect(QPoint(bound(std::min(from.x(), to.x()) - reach), bound(std::min(from.y(), to.y()) - reach)),
                 QPoint(bound(std::max(from.x(), to.x()) + reach), bound(std::max(from.y(), to.y()) + reach)));
}

namespace {
// The pictures and the mesh belong together: 32-bit pictures of one size, a vertex more than
// pixels each way.
bool fitTogether(const QImage& shown, const QImage& source, const OffsetMesh& mesh)
{
    return is32Bit(shown) && is32Bit(source) && shown.size() == source.size()
           && mesh.columns() == shown.width() + 1 && mesh.rows() == shown.height() + 1;
}

// The mesh's offsets for a step from `from` to `to`. The library writes only within the two
// brush squares (and their mirror images, on the same rows) and one vertex around them; the
// mesh records those rows as written (unclipped centres may lie far outside it).
_VERTEX* stepOffsets(OffsetMesh& mesh, QPoint from, QPoint to, int size)
{
    const long long reach = stepReach(size);
    const long long first = std::min<long long>(from.y(), to.y()) - reach;
    const long long last = std::max<long long>(from.y(), to.y()) + reach;
    const auto clip = [&mesh](long long row) { return int(std::clamp<long long>(row, -1, mesh.rows())); };
    return mesh.offsetsForRows(clip(first), clip(last));
}
} // namespace

bool applyWarp(const WarpFunction& warp, QImage& shown, const QImage& source, OffsetMesh& mesh,
              QPoint from, QPoint to, int size, DistortType kind)
{
    if (!warp || !fitTogether(shown, source, mesh))
        return false;
    warp(writableBitmap(shown), readOnlyBitmap(source), stepOffsets(mesh, from, to, size), mesh.scratch(),
         mesh.falloff(), brushSquare(from, size), brushSquare(to, size), kind, mesh.strength());
    return true;
}

bool applyMirroredWarp(const MirroredWarpFunction& warp, QImage& shown, const QImage& source, OffsetMesh& mesh,
                      QPoint from, QPoint to, int size, DistortType kind, int axisTwice)
{
    if (!warp || !fitTogether(shown, source, mesh))
        return false;
    warp(writableBitmap(shown), readOnlyBitmap(source), stepOffsets(mesh, from, to, size), mesh.scratch(),
         mesh.falloff(), brushSquare(from, size), brushSquare(to, size), kind, mesh.strength(), axisTwice);
    return true;
}

bool applySharpRender(const SharpRenderFunction& render, QImage& shown, const QImage& source, const OffsetMesh& mesh,
                 const QRect& area)
{
    if (!render || area.isEmpty() || !fitTogether(shown, source, mesh))
        return false;
    render(writableBitmap(shown), readOnlyBitmap(source), mesh.offsets(), area.x(), area.y(), area.width(),
           area.height());
    return true;
}

} // namespace klvr

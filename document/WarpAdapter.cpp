#include "document/WarpAdapter.h"

#include "document/OffsetMesh.h"

#include <QImage>

#include <algorithm>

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

bool Fits(const QImage& shown, const QImage& source, const OffsetMesh& mesh)
{
    return is32Bit(shown) && is32Bit(source) && shown.size() == source.size() &&
           mesh.columns() == shown.width() + 1 && mesh.rows() == shown.height() + 1;
}

// The library writes only within the brush squares and one vertex around them; the mesh
// records those rows as written (unclipped centres may lie far outside it). The mirror
// image lies on the same rows.
_VERTEX* RowsOfStep(OffsetMesh& mesh, QPoint from, QPoint to, int size)
{
    const long long reach = size / 2 + 2;
    const long long first = std::min<long long>(from.y(), to.y()) - reach;
    const long long last = std::max<long long>(from.y(), to.y()) + reach;
    const auto clip = [&mesh](long long row) { return int(std::clamp<long long>(row, -1, mesh.rows())); };
    return mesh.offsetsForRows(clip(first), clip(last));
}

} // namespace

void WarpStep(const WarpFunction& warp, QImage& shown, const QImage& source, OffsetMesh& mesh,
              QPoint from, QPoint to, int size, DistortType kind)
{
    if (!warp || !Fits(shown, source, mesh))
        return;
    _VERTEX* offsets = RowsOfStep(mesh, from, to, size);
    warp(writableBitmap(shown), readOnlyBitmap(source), offsets, mesh.scratch(), mesh.falloff(),
         brushSquare(from, size), brushSquare(to, size), kind, mesh.strength());
}

void MirroredWarpStep(const MirroredWarpFunction& warp, QImage& shown, const QImage& source, OffsetMesh& mesh,
                      QPoint from, QPoint to, int size, DistortType kind, int axisTwice)
{
    if (!warp || !Fits(shown, source, mesh))
        return;
    _VERTEX* offsets = RowsOfStep(mesh, from, to, size);
    warp(writableBitmap(shown), readOnlyBitmap(source), offsets, mesh.scratch(), mesh.falloff(),
         brushSquare(from, size), brushSquare(to, size), kind, mesh.strength(), axisTwice);
}

} // namespace klvr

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

void WarpStep(const WarpFunction& warp, QImage& shown, const QImage& source, OffsetMesh& mesh,
              QPoint from, QPoint to, int size, DistortType kind)
{
    if (!warp || !is32Bit(shown) || !is32Bit(source) || shown.size() != source.size()
        || mesh.columns() != shown.width() + 1 || mesh.rows() != shown.height() + 1)
        return;
    // The library writes only within the two brush squares and one vertex around them; the
    // mesh records those rows as written (unclipped centres may lie far outside it).
    const long long reach = size / 2 + 2;
    const long long first = std::min<long long>(from.y(), to.y()) - reach;
    const long long last = std::max<long long>(from.y(), to.y()) + reach;
    const auto clip = [&mesh](long long row) { return int(std::clamp<long long>(row, -1, mesh.rows())); };
    _VERTEX* offsets = mesh.offsetsForRows(clip(first), clip(last));
    warp(writableBitmap(shown), readOnlyBitmap(source), offsets, mesh.scratch(), mesh.falloff(),
         brushSquare(from, size), brushSquare(to, size), kind, mesh.strength());
}

void RenderSharp(QImage& shown, const QImage& source, const OffsetMesh& mesh, const QRect& area)
{
    if (!is32Bit(shown) || !is32Bit(source) || shown.size() != source.size() || area.isEmpty()
        || mesh.columns() != shown.width() + 1 || mesh.rows() != shown.height() + 1)
        return;
    WarpRenderSharp(writableBitmap(shown), readOnlyBitmap(source), mesh.offsets(), area.x(), area.y(), area.width(),
                    area.height());
}

} // namespace klvr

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

bool WarpStep(const WarpFunction& warp, QImage& shown, const QImage& source, OffsetMesh& mesh,
              QPoint from, QPoint to, int size, DistortType kind)
{
    if (!warp || !is32Bit(shown) || !is32Bit(source) || shown.size() != source.size()
        || mesh.columns() != shown.width() + 1 || mesh.rows() != shown.height() + 1)
        return false;
    // The library writes only within the two brush squares and one vertex around them; the
    // mesh records those rows as written (unclipped centres may lie far outside it).
    const long long reach = stepReach(size);
    const long long first = std::min<long long>(from.y(), to.y()) - reach;
    const long long last = std::max<long long>(from.y(), to.y()) + reach;
    const auto clip = [&mesh](long long row) { return int(std::clamp<long long>(row, -1, mesh.rows())); };
    _VERTEX* offsets = mesh.offsetsForRows(clip(first), clip(last));
    warp(writableBitmap(shown), readOnlyBitmap(source), offsets, mesh.scratch(), mesh.falloff(),
         brushSquare(from, size), brushSquare(to, size), kind, mesh.strength());
    return true;
}

bool MirroredWarpStep(const MirroredWarpFunction& warp, QImage& shown, const QImage& source, OffsetMesh& mesh,
                      QPoint from, QPoint to, int size, DistortType kind, int axisTwice)
{
    if (!warp || !is32Bit(shown) || !is32Bit(source) || shown.size() != source.size()
        || mesh.columns() != shown.width() + 1 || mesh.rows() != shown.height() + 1)
        return false;
    // The mirror image lies on the same rows as the brush squares.
    const long long reach = stepReach(size);
    const long long first = std::min<long long>(from.y(), to.y()) - reach;
    const long long last = std::max<long long>(from.y(), to.y()) + reach;
    const auto clip = [&mesh](long long row) { return int(std::clamp<long long>(row, -1, mesh.rows())); };
    _VERTEX* offsets = mesh.offsetsForRows(clip(first), clip(last));
    warp(writableBitmap(shown), readOnlyBitmap(source), offsets, mesh.scratch(), mesh.falloff(),
         brushSquare(from, size), brushSquare(to, size), kind, mesh.strength(), axisTwice);
    return true;
}

} // namespace klvr

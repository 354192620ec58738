#include "document/OffsetMesh.h"

#include "document/MeshFalloff.h"
#include "common/Archive.h"

#include <algorithm>

namespace klvr {

OffsetMesh::OffsetMesh(int width, int height)
{
    allocate(width + 1, height + 1);
}

void OffsetMesh::allocate(int columns, int rows)
{
    m_columns = columns;
    m_rows = rows;
    // Every step sweeps the mesh row by row: large pages spare it most address look-ups.
    m_offsets = PageMemory(vertexCount() * sizeof(_VERTEX), PageSize::Large);
    const std::size_t side = 2 * std::size_t(columns) + 1;
    // The scratch area is sized for the worst case once; only the pages a step touches
    // ever become resident.
    m_scratch = PageMemory(side * side * sizeof(_VERTEX));
    m_falloff = PageMemory(std::size_t(columns) * sizeof(float));
    FillFalloff(static_cast<float*>(m_falloff.data()), columns);
    m_strength = 0.8f;
    m_rowWritten.assign(std::size_t(rows), 0);
}

void OffsetMesh::clearOffsets()
{
    m_offsets.zero();
    std::fill(m_rowWritten.begin(), m_rowWritten.end(), 0);
    protectionChanged();
}

void OffsetMesh::markRows(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, m_rows - 1);
    if (first <= last)
        std::fill(m_rowWritten.begin() + first, m_rowWritten.begin() + last + 1, 1);
}

bool OffsetMesh::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        ar.writeInt32(m_columns);
        ar.writeInt32(m_rows);
        ar.writeInt32(m_reserved);
        ar.writeBytes(m_offsets.data(), static_cast<qint64>(offsetBytes()));
        return ar.ok();
    }
    const std::int32_t columns = ar.readInt32();
    const std::int32_t rows = ar.readInt32();
    const std::int32_t reserved = ar.readInt32();
    // A mesh needs at least one pixel; the bound keeps a corrupt size from asking for
    // terabytes before the short read is noticed.
    constexpr std::int32_t kMaxSide = 100001;
    if (!ar.ok() || columns < 2 || rows < 2 || columns > kMaxSide || rows > kMaxSide)
        return false;
    allocate(columns, rows);
    m_reserved = reserved;
    return ar.readBytes(offsets(), static_cast<qint64>(offsetBytes()));
}

} // namespace klvr

// The deformation field of one editing job: one vertex per pixel corner recording how far
// that point of the edited picture has moved away from the warp source, plus the work area
// and the falloff table handed to the warp library with every step.
#pragma once

#include "common/PageMemory.h"
#include "warp/WarpImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace klvr {

class Archive;

class OffsetMesh {
public:
    OffsetMesh() = default; // empty; filled by Serialize when read from a file
    OffsetMesh(int width, int height);

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    std::size_t vertexCount() const { return std::size_t(m_columns) * std::size_t(m_rows); }
    std::size_t offsetBytes() const { return vertexCount() * sizeof(_VERTEX); }

    std::size_t rowBytes() const { return std::size_t(m_columns) * sizeof(_VERTEX); }

    // The offsets for reading.
    const _VERTEX* offsets() const { return static_cast<const _VERTEX*>(m_offsets.data()); }
    // The offsets for writing anywhere: every row counts as possibly displaced from now on.
    _VERTEX* offsets()
    {
        markRows(0, m_rows - 1);
        return static_cast<_VERTEX*>(m_offsets.data());
    }
    // The offsets for writing rows first .. last only (clipped to the mesh), as a warp step.
    _VERTEX* offsetsForRows(int first, int last)
    {
        markRows(first, last);
        return static_cast<_VERTEX*>(m_offsets.data());
    }

    // False only for a row known to hold nothing but zero bytes: the mesh keeps a record of
    // the rows written since it was created, cleared or loaded, so that copies can skip
    // the rest (a stroke touches a few rows of a large picture).
    bool rowMayBeNonZero(int row) const { return m_rowWritten[std::size_t(row)] != 0; }
    // Exchanges the record with one kept elsewhere (the undo store's, when it swaps rows).
    void swapRowRecord(std::vector<std::uint8_t>& other) { m_rowWritten.swap(other); }
    _VERTEX* scratch() const { return static_cast<_VERTEX*>(m_scratch.data()); }
    const float* falloff() const { return static_cast<const float*>(m_falloff.data()); }
    float strength() const { return m_strength; }
    std::int32_t reserved() const { return m_reserved; }
    void setReserved(std::int32_t value) { m_reserved = value; } // as a workspace file holds it

    // Sets every offset byte to zero (re-base, reset).
    void clearOffsets();

    // Counts the changes of protection (protect steps, clearing, undo), so that whoever shows
    // it knows when to read it again; warp steps keep protection as it is.
    unsigned protectionRevision() const { return m_protectionRevision; }
    void protectionChanged() { ++m_protectionRevision; }

    // Stores columns, rows, reserved and the raw offsets; loading rebuilds the rest.
    // Loading returns false when the archive ends early or the sizes are impossible.
    bool Serialize(Archive& ar);

private:
    void allocate(int columns, int rows);
    void markRows(int first, int last);

    std::int32_t m_reserved = 0;
    std::int32_t m_unused[4] = {0, 0, 0, 0};
    PageMemory m_offsets;
    PageMemory m_scratch;
    int m_columns = 0;
    int m_rows = 0;
    PageMemory m_falloff;
    float m_strength = 0.8f;
    std::vector<std::uint8_t> m_rowWritten; // one per row: 1 = may hold non-zero bytes
    unsigned m_protectionRevision = 0;
};

} // namespace klvr

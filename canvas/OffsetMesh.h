// The deformation field of one editing job: one vertex per pixel corner recording how far
// that point of the edited picture has moved away from the warp source, plus the work area
// and the falloff table handed to the warp library with every step.
#pragma once

#include "common/PageMemory.h"
#include "warp/WarpImage.h"

#include <cstddef>
#include <cstdint>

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

    _VERTEX* offsets() const { return static_cast<_VERTEX*>(m_offsets.data()); }
    _VERTEX* scratch() const { return static_cast<_VERTEX*>(m_scratch.data()); }
    const float* falloff() const { return static_cast<const float*>(m_falloff.data()); }
    float strength() const { return m_strength; }
    std::int32_t reserved() const { return m_reserved; }
    void setReserved(std::int32_t value) { m_reserved = value; } // as a workspace file holds it

    // Sets every offset byte to zero (re-base, reset).
    void clearOffsets();

    // Stores columns, rows, reserved and the raw offsets; loading rebuilds the rest.
    // Loading returns false when the archive ends early or the sizes are impossible.
    bool Serialize(Archive& ar);

    // The falloff table for n entries: ((cos(pi * sqrt(i / n)) + 1) / 2) ^ 0.7 in float steps.
    static void fillFalloff(float* table, int n);

private:
    void allocate(int columns, int rows);

    std::int32_t m_reserved = 0;
    std::int32_t m_unused[4] = {0, 0, 0, 0};
    PageMemory m_offsets;
    PageMemory m_scratch;
    int m_columns = 0;
    int m_rows = 0;
    PageMemory m_falloff;
    float m_strength = 0.8f;
};

} // namespace klvr

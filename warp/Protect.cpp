#include "warp/Protect.h"

#include "warp/VertexCodec.h"

#include <algorithm>
#include <cmath>

namespace warp {

namespace {

void Stamp(_VERTEX& v, float weight, float gain, bool raise)
{
    const float w = std::min(gain * weight, 1.0f);
    if (!(w > 0.0f))
        return;
    const int p = Protection(v);
    // Rounding up lets repeated strokes reach full protection exactly; removal takes
    // at least what the same dab would add, so it undoes any number of dabs.
    const int next = raise ? p + static_cast<int>(std::ceil(w * static_cast<float>(kProtectionMax - p)))
                           : p - static_cast<int>(std::ceil(w * static_cast<float>(kProtectionMax)));
    v = WithProtection(v, std::clamp(next, 0, kProtectionMax));
}

} // namespace

void Protect(const Mesh& mesh, const Brush& brush, float gain, bool raise)
{
    const Span rows = brush.rows(mesh.rows - 1);
    for (int j = rows.lo; j <= rows.hi; ++j) {
        const Span cols = brush.columns(j, mesh.columns - 1);
        _VERTEX* row = mesh.row(j);
        for (int i = cols.lo; i <= cols.hi; ++i)
            Stamp(row[i], brush.weight(i, j), gain, raise);
    }
}

void ProtectMirrored(const Mesh& mesh, const Brush& brush, int twice, float gain, bool raise)
{
    const Brush mirror(twice - brush.centreX(), brush.centreY(), 2 * brush.radius(), brush.table(), brush.tableSize(),
                       brush.strength());
    const Span rows = brush.rows(mesh.rows - 1);
    for (int j = rows.lo; j <= rows.hi; ++j) {
        // The mirrored disc's columns, one wider each way: the weights decide exactly.
        Span other = mirror.columns(j, mesh.columns - 1);
        if (!other.empty())
            other = {std::max(other.lo - 1, 0), std::min(other.hi + 1, mesh.columns - 1)};
        const Span cols = Hull(brush.columns(j, mesh.columns - 1), other);
        _VERTEX* row = mesh.row(j);
        for (int i = cols.lo; i <= cols.hi; ++i)
            Stamp(row[i], std::max(brush.weight(i, j), brush.weight(twice - i, j)), gain, raise);
    }
}

} // namespace warp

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
    // A chord one wider each way, clipped to the mesh: the weights decide exactly.
    const auto wider = [&mesh](Span s) {
        return s.empty() ? s : Span{std::max(s.lo - 1, 0), std::min(s.hi + 1, mesh.columns - 1)};
    };
    for (int j = rows.lo; j <= rows.hi; ++j) {
        // The disc's columns and their mirror images, so that a vertex and its image are
        // stamped alike, and the mirrored disc's columns (its part whose image lies off the
        // mesh).
        const Span own = wider(brush.columns(j, mesh.columns - 1));
        Span cols = Hull(own, wider(mirror.columns(j, mesh.columns - 1)));
        if (!own.empty())
            cols = Hull(cols, {std::max(twice - own.hi, 0), std::min(twice - own.lo, mesh.columns - 1)});
        _VERTEX* row = mesh.row(j);
        for (int i = cols.lo; i <= cols.hi; ++i)
            Stamp(row[i], std::max(brush.weight(i, j), brush.weight(twice - i, j)), gain, raise);
    }
}

} // namespace warp

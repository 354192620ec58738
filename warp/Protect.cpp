#include "warp/Protect.h"

#include "warp/VertexCodec.h"

#include <algorithm>
#include <cmath>

namespace warp {

void Protect(const Mesh& mesh, const Brush& brush, float gain, bool raise)
{
    const Span rows = brush.rows(mesh.rows - 1);
    for (int j = rows.lo; j <= rows.hi; ++j) {
        const Span cols = brush.columns(j, mesh.columns - 1);
        _VERTEX* row = mesh.row(j);
        for (int i = cols.lo; i <= cols.hi; ++i) {
            const float w = std::min(gain * brush.weight(i, j), 1.0f);
            if (!(w > 0.0f))
                continue;
            const int p = Protection(row[i]);
            // Rounding up lets repeated strokes reach full protection exactly; removal takes
            // at least what the same dab would add, so it undoes any number of dabs.
            const int next = raise ? p + static_cast<int>(std::ceil(w * static_cast<float>(kProtectionMax - p)))
                                   : p - static_cast<int>(std::ceil(w * static_cast<float>(kProtectionMax)));
            row[i] = WithProtection(row[i], std::clamp(next, 0, kProtectionMax));
        }
    }
}

} // namespace warp

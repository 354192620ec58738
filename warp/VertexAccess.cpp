// The entry points that read vertex records for display (displacement, protection, the
// protection mask) and the re-base's clearing of displacements; protection is stamped in Protect.cpp.
#include "warp/WarpImage.h"

#include "warp/VertexCodec.h"

using namespace warp;

WarpVector WarpDisplacement(const _VERTEX& vertex)
{
    return {static_cast<float>(DisplacementX(vertex)) / kUnitsPerPixel,
            static_cast<float>(DisplacementY(vertex)) / kUnitsPerPixel};
}

float WarpProtection(const _VERTEX& vertex)
{
    return static_cast<float>(Protection(vertex)) / kProtectionMax;
}

void WarpClearDisplacement(_VERTEX* offsets, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        offsets[k] = MakeVertex(0, 0, Protection(offsets[k]));
}

void WarpProtectionMask(const _VERTEX* offsets, int width, int height, int left, int top,
                        int columns, int rows, std::uint8_t* mask, std::ptrdiff_t maskStride)
{
    if (!mask || columns <= 0 || rows <= 0)
        return;
    const std::ptrdiff_t meshColumns = static_cast<std::ptrdiff_t>(width) + 1;
    for (int r = 0; r < rows; ++r) {
        std::uint8_t* out = mask + r * maskStride;
        const long long y = static_cast<long long>(top) + r;
        for (int c = 0; c < columns; ++c) {
            const long long x = static_cast<long long>(left) + c;
            if (!offsets || x < 0 || y < 0 || x >= width || y >= height) {
                out[c] = 0;
                continue;
            }
            const _VERTEX* v = offsets + y * meshColumns + x;
            const int sum = Protection(v[0]) + Protection(v[1]) + Protection(v[meshColumns]) +
                            Protection(v[meshColumns + 1]);
            // Four corners of up to 4095 each scaled to 0 .. 255, rounded down so that 255
            // means fully protected.
            out[c] = static_cast<std::uint8_t>(sum * 255 / (4 * kProtectionMax));
        }
    }
}

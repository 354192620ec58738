// The detail-keeping redraw: each pixel from its 4 x 4 source neighbours with Catmull-Rom
// weights (a cubic that passes through the samples, so flat areas stay exactly flat and
// fine texture keeps its contrast), positions as the step's own drawing takes them.
#include "warp/WarpImage.h"

#include "warp/Render.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Positions in 1/4096 pixel, as the bilinear drawing takes them: four times the mean
// corner displacement in 1/1024 pixel.
constexpr int kPositionBits = 12;
constexpr float kPositionUnit = 1.0f / (1 << kPositionBits);

void CubicWeights(float t, float* w)
{
    const float t2 = t * t;
    w[0] = ((-0.5f * t + 1.0f) * t - 0.5f) * t;
    w[1] = (1.5f * t - 2.5f) * t2 + 1.0f;
    w[2] = ((-1.5f * t + 2.0f) * t + 0.5f) * t;
    w[3] = (0.5f * t - 0.5f) * t2;
}

inline std::uint32_t Load(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

#if defined(__SSE2__)
inline __m128 Channels(std::uint32_t pixel)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(pixel));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}
#endif

// One pixel from the 4 x 4 block whose top-left tap is (ix, iy); columns and rows of the
// block are clamped into the picture.
std::uint32_t Cubic(const WarpBitmap& source, int ix, int iy, const float* wx, const float* wy)
{
    const std::uint8_t* rows[4];
    int cols[4];
    for (int k = 0; k < 4; ++k) {
        rows[k] = source.bits + std::clamp(iy + k, 0, source.height - 1) * source.stride;
        cols[k] = 4 * std::clamp(ix + k, 0, source.width - 1);
    }
#if defined(__SSE2__)
    __m128 sum = _mm_setzero_ps();
    for (int r = 0; r < 4; ++r) {
        __m128 row = _mm_mul_ps(Channels(Load(rows[r] + cols[0])), _mm_set1_ps(wx[0]));
        for (int c = 1; c < 4; ++c)
            row = _mm_add_ps(row, _mm_mul_ps(Channels(Load(rows[r] + cols[c])), _mm_set1_ps(wx[c])));
        sum = _mm_add_ps(sum, _mm_mul_ps(row, _mm_set1_ps(wy[r])));
    }
    // Rounded to the nearest level and saturated to 0 .. 255 (the cubic may overshoot
    // beside an edge).
    const __m128i whole = _mm_cvtps_epi32(sum);
    const __m128i words = _mm_packs_epi32(whole, whole);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
    std::uint32_t out = 0;
    for (int ch = 0; ch < 4; ++ch) {
        float sum = 0;
        for (int r = 0; r < 4; ++r) {
            float row = 0;
            for (int c = 0; c < 4; ++c)
                row += wx[c] * rows[r][cols[c] + ch];
            sum += wy[r] * row;
        }
        out |= static_cast<std::uint32_t>(std::clamp(static_cast<int>(std::lrint(sum)), 0, 255)) << (8 * ch);
    }
    return out;
#endif
}

void SharpRow(const WarpBitmap& shown, const WarpBitmap& source, const _VERTEX* upper, const _VERTEX* lower, int y,
              int x0, int x1)
{
    std::uint8_t* out = shown.bits + y * shown.stride;
    for (int x = x0; x <= x1; ++x) {
        using namespace warp;
        const std::int32_t sx = DisplacementX(upper[x]) + DisplacementX(upper[x + 1]) + DisplacementX(lower[x]) +
                                DisplacementX(lower[x + 1]);
        const std::int32_t sy = DisplacementY(upper[x]) + DisplacementY(upper[x + 1]) + DisplacementY(lower[x]) +
                                DisplacementY(lower[x + 1]);
        // Positions beyond the picture read its edge, as the bilinear drawing does.
        const float px = std::clamp(static_cast<float>(x) + static_cast<float>(sx) * kPositionUnit, 0.0f,
                                    static_cast<float>(source.width - 1));
        const float py = std::clamp(static_cast<float>(y) + static_cast<float>(sy) * kPositionUnit, 0.0f,
                                    static_cast<float>(source.height - 1));
        const int ix = static_cast<int>(px), iy = static_cast<int>(py);
        float wx[4], wy[4];
        CubicWeights(px - static_cast<float>(ix), wx);
        CubicWeights(py - static_cast<float>(iy), wy);
        const std::uint32_t pixel = Cubic(source, ix - 1, iy - 1, wx, wy);
        std::memcpy(out + 4 * x, &pixel, 4);
    }
}

} // namespace

void WarpRenderSharp(const WarpBitmap& shown, const WarpBitmap& source, const _VERTEX* offsets, int left, int top,
                     int columns, int rows)
{
    // Sixteen taps a pixel: weighed as four times the elements of a plain drawing.
    warp::ForEachAreaRow(shown, source, offsets, left, top, columns, rows, 4,
                         [&](int y, const _VERTEX* upper, const _VERTEX* lower, int x0, int x1) {
                             SharpRow(shown, source, upper, lower, y, x0, x1);
                         });
}

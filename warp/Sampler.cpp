#include "warp/Sampler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace warp {

namespace {

constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int kChunk = 128;

// Where and how to sample one pixel: the top-left source pixel, the steps to its right
// and lower neighbours (0 at the picture edge, where the weight is 0 anyway), and the
// four weights as 16-bit pairs (left | right << 16) for the top and the bottom row.
struct Taps {
    std::int32_t x[kChunk];
    std::int32_t y[kChunk];
    std::int32_t stepX[kChunk];
    std::int32_t stepY[kChunk];
    std::int32_t top[kChunk];
    std::int32_t bottom[kChunk];
};

// Independent lanes with no branches: the compiler vectorises this loop.
void ComputeTaps(const WarpBitmap& source, const std::int32_t* px, const std::int32_t* py, int count,
                 Taps& t)
{
    constexpr int shift = kPositionBits - kWeightBits;
    constexpr std::int32_t half = 1 << (shift - 1);
    const std::int32_t maxX = (source.width - 1) << kWeightBits;
    const std::int32_t maxY = (source.height - 1) << kWeightBits;
    const std::int32_t lastX = source.width - 1;
    const std::int32_t lastY = source.height - 1;
    for (int k = 0; k < count; ++k) {
        const std::int32_t sx = std::clamp((px[k] + half) >> shift, 0, maxX);
        const std::int32_t sy = std::clamp((py[k] + half) >> shift, 0, maxY);
        const std::int32_t ix = sx >> kWeightBits;
        const std::int32_t iy = sy >> kWeightBits;
        const std::int32_t fx = sx & (kWeightOne - 1);
        const std::int32_t fy = sy & (kWeightOne - 1);
        t.x[k] = ix;
        t.y[k] = iy;
        t.stepX[k] = ix < lastX ? 1 : 0;
        t.stepY[k] = iy < lastY ? 1 : 0;
        const std::int32_t gx = kWeightOne - fx;
        const std::int32_t gy = kWeightOne - fy;
        t.top[k] = (gx * gy) | ((fx * gy) << 16);
        t.bottom[k] = (gx * fy) | ((fx * fy) << 16);
    }
}

inline std::uint32_t Load(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

#if defined(__SSE2__)

// The four channels of one pixel as 32-bit sums of weight x value (weights total 1 << 14).
inline __m128i Blend(const std::uint8_t* r0, const std::uint8_t* r1, int x, int dx, std::int32_t top,
                     std::int32_t bottom)
{
    const __m128i zero = _mm_setzero_si128();
    const std::uint8_t* a = r0 + 4 * x;
    const std::uint8_t* b = r1 + 4 * x;
    // Interleave left and right neighbours channel by channel (B0 B1 G0 G1 ...), so that
    // one multiply-add per row gives left x wl + right x wr for every channel.
    const __m128i upper = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(Load(a))),
                          _mm_cvtsi32_si128(static_cast<int>(Load(a + 4 * dx)))),
        zero);
    const __m128i lower = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(Load(b))),
                          _mm_cvtsi32_si128(static_cast<int>(Load(b + 4 * dx)))),
        zero);
    return _mm_add_epi32(_mm_madd_epi16(upper, _mm_set1_epi32(top)),
                         _mm_madd_epi16(lower, _mm_set1_epi32(bottom)));
}

void Gather(const WarpBitmap& source, const Taps& t, int count, std::uint8_t* dst)
{
    const __m128i round = _mm_set1_epi32(1 << (2 * kWeightBits - 1));
    const std::uint8_t* base = source.bits;
    const std::ptrdiff_t stride = source.stride;
    auto pixel = [&](int k) {
        const std::uint8_t* r0 = base + t.y[k] * stride;
        const std::uint8_t* r1 = r0 + t.stepY[k] * stride;
        const __m128i sum = Blend(r0, r1, t.x[k], t.stepX[k], t.top[k], t.bottom[k]);
        return _mm_srai_epi32(_mm_add_epi32(sum, round), 2 * kWeightBits);
    };
    int k = 0;
    for (; k + 1 < count; k += 2) {
        const __m128i two = _mm_packs_epi32(pixel(k), pixel(k + 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 4 * k), _mm_packus_epi16(two, two));
    }
    if (k < count) {
        const __m128i one = _mm_packs_epi32(pixel(k), pixel(k));
        const std::uint32_t v = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(one, one)));
        std::memcpy(dst + 4 * k, &v, 4);
    }
}

#else

void Gather(const WarpBitmap& source, const Taps& t, int count, std::uint8_t* dst)
{
    for (int k = 0; k < count; ++k) {
        const std::uint8_t* r0 = source.bits + t.y[k] * source.stride;
        const std::uint8_t* r1 = r0 + t.stepY[k] * source.stride;
        const std::uint8_t* a = r0 + 4 * t.x[k];
        const std::uint8_t* b = r1 + 4 * t.x[k];
        const int dx = 4 * t.stepX[k];
        const int w00 = t.top[k] & 0xffff, w10 = t.top[k] >> 16;
        const int w01 = t.bottom[k] & 0xffff, w11 = t.bottom[k] >> 16;
        for (int c = 0; c < 4; ++c) {
            const int v = a[c] * w00 + a[c + dx] * w10 + b[c] * w01 + b[c + dx] * w11;
            dst[4 * k + c] = static_cast<std::uint8_t>((v + (1 << (2 * kWeightBits - 1))) >> (2 * kWeightBits));
        }
    }
}

#endif

} // namespace

void SampleRow(const WarpBitmap& source, const std::int32_t* px, const std::int32_t* py, int count,
               std::uint8_t* dst)
{
    Taps taps;
    for (int start = 0; start < count; start += kChunk) {
        const int n = std::min(kChunk, count - start);
        ComputeTaps(source, px + start, py + start, n, taps);
        Gather(source, taps, n, dst + 4 * start);
    }
}

} // namespace warp

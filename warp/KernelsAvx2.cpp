// The kernels for processors with AVX2: this file alone is compiled with -mavx2, and its
// functions run only after the processor was asked (Dispatch.cpp).
#define WARP_KERNEL_NS avx2
#include "warp/Kernels.h"

#include "warp/Dispatch.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace warp::avx2 {

namespace {

// Eight pixels from their taps: the four neighbours gathered, interleaved left with right
// channel by channel, and blended with one 16-bit multiply-add per pair, exactly as
// BlendOne does one pixel.
inline void BlendEight(const std::uint8_t* base, const Taps& t, int k, std::uint8_t* dst)
{
    const __m256i offset = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.offset + k));
    const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.right + k));
    const __m256i below = _mm256_add_epi32(offset, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.below + k)));
    const auto* origin = reinterpret_cast<const int*>(base);
    const __m256i tl = _mm256_i32gather_epi32(origin, offset, 1);
    const __m256i tr = _mm256_i32gather_epi32(origin, _mm256_add_epi32(offset, right), 1);
    const __m256i bl = _mm256_i32gather_epi32(origin, below, 1);
    const __m256i br = _mm256_i32gather_epi32(origin, _mm256_add_epi32(below, right), 1);
    const __m256i top = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.top + k));
    const __m256i bottom = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.bottom + k));

    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi32(1 << (2 * kWeightBits - 1));
    // Per 128-bit lane: pixels 0, 1 (4, 5) from the low halves, 2, 3 (6, 7) from the high.
    const __m256i t01 = _mm256_unpacklo_epi8(tl, tr), t23 = _mm256_unpackhi_epi8(tl, tr);
    const __m256i b01 = _mm256_unpacklo_epi8(bl, br), b23 = _mm256_unpackhi_epi8(bl, br);
    auto pixel = [&](__m256i upper, __m256i lower, int lanes) {
        const __m256i wt = lanes == 0 ? _mm256_shuffle_epi32(top, 0x00)
                           : lanes == 1 ? _mm256_shuffle_epi32(top, 0x55)
                           : lanes == 2 ? _mm256_shuffle_epi32(top, 0xAA)
                                        : _mm256_shuffle_epi32(top, 0xFF);
        const __m256i wb = lanes == 0 ? _mm256_shuffle_epi32(bottom, 0x00)
                           : lanes == 1 ? _mm256_shuffle_epi32(bottom, 0x55)
                           : lanes == 2 ? _mm256_shuffle_epi32(bottom, 0xAA)
                                        : _mm256_shuffle_epi32(bottom, 0xFF);
        const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(upper, wt), _mm256_madd_epi16(lower, wb));
        return _mm256_srai_epi32(_mm256_add_epi32(sum, round), 2 * kWeightBits);
    };
    const __m256i p0 = pixel(_mm256_unpacklo_epi8(t01, zero), _mm256_unpacklo_epi8(b01, zero), 0);
    const __m256i p1 = pixel(_mm256_unpackhi_epi8(t01, zero), _mm256_unpackhi_epi8(b01, zero), 1);
    const __m256i p2 = pixel(_mm256_unpacklo_epi8(t23, zero), _mm256_unpacklo_epi8(b23, zero), 2);
    const __m256i p3 = pixel(_mm256_unpackhi_epi8(t23, zero), _mm256_unpackhi_epi8(b23, zero), 3);
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(p0, p1), _mm256_packs_epi32(p2, p3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), bytes);
}

} // namespace

void Blend(const WarpBitmap& source, const Taps& t, int n, std::uint8_t* dst)
{
    int k = 0;
    for (; k + 8 <= n; k += 8)
        BlendEight(source.bits, t, k, dst + 4 * k);
    for (; k < n; ++k)
        BlendOne(source.bits, t, k, dst + 4 * k);
}

} // namespace warp::avx2

namespace warp {

const KernelTable* Avx2Kernels()
{
    static const KernelTable table = avx2::MakeTable("avx2");
    return &table;
}

} // namespace warp

#else

namespace warp {

const KernelTable* Avx2Kernels()
{
    return nullptr; // not an x86 build with AVX2 available to the compiler
}

} // namespace warp

#endif

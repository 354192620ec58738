// The kernels for processors with AVX2: this file alone is compiled with -mavx2, and its
// functions run only after the processor was asked (Dispatch.cpp).
#define WARP_KERNEL_NS avx2
#include "warp/Kernels.h"

#include "warp/Dispatch.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace warp::avx2 {

namespace {

inline __m128i LoadPair(const std::uint8_t* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// The neighbour pairs (left and right pixel, 8 bytes) of pixels k .. k + 3 at `shift`
// bytes below their offsets, as 64-bit lanes k, k + 1 | k + 2, k + 3.
inline __m256i FourPairs(const std::uint8_t* base, const std::int32_t* offset, int k, std::ptrdiff_t shift)
{
    __m128i lo = LoadPair(base + offset[k] + shift);
    lo = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(base + offset[k + 1] + shift)));
    __m128i hi = LoadPair(base + offset[k + 2] + shift);
    hi = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(hi), reinterpret_cast<const double*>(base + offset[k + 3] + shift)));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// Four pixels k .. k + 3 as 16-bit channels: lanes pixel k, k + 1 | k + 2, k + 3. Each
// pair is interleaved left with right channel by channel, so that one 16-bit
// multiply-add per row weighs both neighbours, exactly as BlendOne does.
inline __m256i BlendFour(const std::uint8_t* base, const Taps& t, int k)
{
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,
                                                0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i upper = _mm256_shuffle_epi8(FourPairs(base, t.offset, k, 0), interleave);
    const __m256i lower = _mm256_shuffle_epi8(FourPairs(base, t.offset, k, t.below), interleave);
    const __m256i top = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.top + k)));
    const __m256i bottom = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.bottom + k)));
    const __m256i even = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
    const __m256i odd = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    const __m256i round = _mm256_set1_epi32(1 << (2 * kWeightBits - 1));
    // Pixels k and k + 2 from the low halves of each lane, k + 1 and k + 3 from the high.
    const __m256i first = _mm256_add_epi32(
        _mm256_madd_epi16(_mm256_unpacklo_epi8(upper, zero), _mm256_permutevar8x32_epi32(top, even)),
        _mm256_madd_epi16(_mm256_unpacklo_epi8(lower, zero), _mm256_permutevar8x32_epi32(bottom, even)));
    const __m256i second = _mm256_add_epi32(
        _mm256_madd_epi16(_mm256_unpackhi_epi8(upper, zero), _mm256_permutevar8x32_epi32(top, odd)),
        _mm256_madd_epi16(_mm256_unpackhi_epi8(lower, zero), _mm256_permutevar8x32_epi32(bottom, odd)));
    return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(first, round), 2 * kWeightBits),
                              _mm256_srai_epi32(_mm256_add_epi32(second, round), 2 * kWeightBits));
}

inline __m256i Lanes(const std::int32_t* a, const std::int32_t* b)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
}

inline __m256i PairLanes(const std::int32_t* a, const std::int32_t* b, const std::int32_t* c, const std::int32_t* d)
{
    const __m128d lo = _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
                                    reinterpret_cast<const double*>(b));
    const __m128d hi = _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c))),
                                    reinterpret_cast<const double*>(d));
    return _mm256_castpd_si256(_mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1));
}

inline void Store8(std::int32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

} // namespace

void LoadPairs(const std::int32_t* __restrict table, const int* __restrict index, int n, std::int32_t* __restrict first,
               std::int32_t* __restrict second)
{
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        auto at = [&](int m) { return table + 2 * static_cast<std::ptrdiff_t>(index[k + m]); };
        // Entries k, k + 1 | k + 4, k + 5 and k + 2, k + 3 | k + 6, k + 7.
        const __m256 a = _mm256_castsi256_ps(PairLanes(at(0), at(1), at(4), at(5)));
        const __m256 b = _mm256_castsi256_ps(PairLanes(at(2), at(3), at(6), at(7)));
        Store8(first + k, _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))));
        Store8(second + k, _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
    }
    for (; k < n; ++k) {
        first[k] = table[2 * index[k]];
        second[k] = table[2 * index[k] + 1];
    }
}

void Interpolate(const std::int32_t* __restrict pairs, const int* __restrict index, int below, int shift,
                 const float* __restrict fx, const float* __restrict fy, int n, float* __restrict x,
                 float* __restrict y)
{
    const std::ptrdiff_t down = 2 * static_cast<std::ptrdiff_t>(below);
    const __m128i count = _mm_cvtsi32_si128(shift);
    // Four records (x, y of two neighbours) per vertex and row, transposed into the planes
    // left x, left y, right x, right y, as floats.
    auto transpose = [count](__m256i r0, __m256i r1, __m256i r2, __m256i r3, __m256& lx, __m256& ly, __m256& rx,
                             __m256& ry) {
        r0 = _mm256_sra_epi32(r0, count);
        r1 = _mm256_sra_epi32(r1, count);
        r2 = _mm256_sra_epi32(r2, count);
        r3 = _mm256_sra_epi32(r3, count);
        const __m256i t0 = _mm256_unpacklo_epi32(r0, r1), t1 = _mm256_unpackhi_epi32(r0, r1);
        const __m256i t2 = _mm256_unpacklo_epi32(r2, r3), t3 = _mm256_unpackhi_epi32(r2, r3);
        lx = _mm256_cvtepi32_ps(_mm256_unpacklo_epi64(t0, t2));
        ly = _mm256_cvtepi32_ps(_mm256_unpackhi_epi64(t0, t2));
        rx = _mm256_cvtepi32_ps(_mm256_unpacklo_epi64(t1, t3));
        ry = _mm256_cvtepi32_ps(_mm256_unpackhi_epi64(t1, t3));
    };
    auto lerp = [](__m256 a, __m256 b, __m256 f) { return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), f)); };
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const std::int32_t* at[8];
        for (int m = 0; m < 8; ++m)
            at[m] = pairs + 2 * static_cast<std::ptrdiff_t>(index[k + m]);
        // Lanes hold vertices k .. k + 3 | k + 4 .. k + 7.
        __m256 x00, y00, x10, y10, x01, y01, x11, y11;
        transpose(Lanes(at[0], at[4]), Lanes(at[1], at[5]), Lanes(at[2], at[6]), Lanes(at[3], at[7]), x00, y00, x10,
                  y10);
        transpose(Lanes(at[0] + down, at[4] + down), Lanes(at[1] + down, at[5] + down), Lanes(at[2] + down, at[6] + down),
                  Lanes(at[3] + down, at[7] + down), x01, y01, x11, y11);
        const __m256 wx = _mm256_loadu_ps(fx + k), wy = _mm256_loadu_ps(fy + k);
        _mm256_storeu_ps(x + k, lerp(lerp(x00, x10, wx), lerp(x01, x11, wx), wy));
        _mm256_storeu_ps(y + k, lerp(lerp(y00, y10, wx), lerp(y01, y11, wx), wy));
    }
    for (; k < n; ++k)
        InterpolateOne(pairs, index[k], below, shift, fx[k], fy[k], x[k], y[k]);
}

void Blend(const WarpBitmap& source, const Taps& t, int n, std::uint8_t* dst)
{
    int k = 0;
    // Pairs can be read together only where both neighbours exist.
    if (t.right == 4 && t.below != 0)
        for (; k + 8 <= n; k += 8) {
            const __m256i bytes = _mm256_packus_epi16(BlendFour(source.bits, t, k), BlendFour(source.bits, t, k + 4));
            // Lanes hold pixels k, k + 1, k + 4, k + 5 | k + 2, k + 3, k + 6, k + 7.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * k),
                                _mm256_permute4x64_epi64(bytes, _MM_SHUFFLE(3, 1, 2, 0)));
        }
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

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

void LoadCorners(const std::int32_t* __restrict pairs, const int* __restrict index, int below, int shift, int n,
                 std::int32_t* __restrict x00, std::int32_t* __restrict y00, std::int32_t* __restrict x10,
                 std::int32_t* __restrict y10, std::int32_t* __restrict x01, std::int32_t* __restrict y01,
                 std::int32_t* __restrict x11, std::int32_t* __restrict y11)
{
    const std::ptrdiff_t down = 2 * static_cast<std::ptrdiff_t>(below);
    // Four records (x, y of two neighbours) per row, transposed into four planes.
    const __m128i count = _mm_cvtsi32_si128(shift);
    auto transpose = [count](__m256i r0, __m256i r1, __m256i r2, __m256i r3, std::int32_t* a, std::int32_t* b,
                             std::int32_t* c, std::int32_t* d) {
        r0 = _mm256_sra_epi32(r0, count);
        r1 = _mm256_sra_epi32(r1, count);
        r2 = _mm256_sra_epi32(r2, count);
        r3 = _mm256_sra_epi32(r3, count);
        const __m256i t0 = _mm256_unpacklo_epi32(r0, r1), t1 = _mm256_unpackhi_epi32(r0, r1);
        const __m256i t2 = _mm256_unpacklo_epi32(r2, r3), t3 = _mm256_unpackhi_epi32(r2, r3);
        Store8(a, _mm256_unpacklo_epi64(t0, t2));
        Store8(b, _mm256_unpackhi_epi64(t0, t2));
        Store8(c, _mm256_unpacklo_epi64(t1, t3));
        Store8(d, _mm256_unpackhi_epi64(t1, t3));
    };
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const std::int32_t* at[8];
        for (int m = 0; m < 8; ++m)
            at[m] = pairs + 2 * static_cast<std::ptrdiff_t>(index[k + m]);
        // Lanes hold vertices k .. k + 3 | k + 4 .. k + 7.
        transpose(Lanes(at[0], at[4]), Lanes(at[1], at[5]), Lanes(at[2], at[6]), Lanes(at[3], at[7]), x00 + k,
                  y00 + k, x10 + k, y10 + k);
        transpose(Lanes(at[0] + down, at[4] + down), Lanes(at[1] + down, at[5] + down), Lanes(at[2] + down, at[6] + down),
                  Lanes(at[3] + down, at[7] + down), x01 + k, y01 + k, x11 + k, y11 + k);
    }
    for (; k < n; ++k) {
        const std::int32_t* a = pairs + 2 * static_cast<std::ptrdiff_t>(index[k]);
        const std::int32_t* c = a + down;
        x00[k] = a[0] >> shift;
        y00[k] = a[1] >> shift;
        x10[k] = a[2] >> shift;
        y10[k] = a[3] >> shift;
        x01[k] = c[0] >> shift;
        y01[k] = c[1] >> shift;
        x11[k] = c[2] >> shift;
        y11[k] = c[3] >> shift;
    }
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

// The sixteen lanes of AVX-512 (Lanes16) on which warp/KernelsWide.h writes the kernels
// that gain from them: the lens and Drag moves with their field reads (MoveRun), the fold
// check and pixel taps of CheckRow, and the bilinear blend of pixels (Blend). Included by
// KernelsAvx512.cpp after warp/KernelsAvx2.h, whose helpers they share; operation for
// operation as the eight lanes, so that every set gives the same bytes.
#pragma once

#if !defined(WARP_KERNELS_512)
#error "define WARP_KERNELS_512 and include warp/KernelsAvx2.h before warp/KernelsAvx512.h"
#endif

#include <immintrin.h>

namespace warp::WARP_KERNEL_NS {

namespace {

// Sixteen vertices' x and y values as two planes.
struct Planes16 {
    __m512i x, y;
};

// The first `count` (at most sixteen) records from p as an x and a y plane of their
// displacements (of their words when Shift is 0); lanes past `count` are zero, and
// nothing past them is read.
template <int Shift = 6>
inline Planes16 Records16(const std::int32_t* p, int count)
{
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    __m512i a, b;
    if (count >= 16) {
        a = _mm512_loadu_si512(p);
        b = _mm512_loadu_si512(p + 16);
    } else {
        // Two words a record, sixteen words a load.
        const auto words = [](int records) {
            return static_cast<__mmask16>(records >= 8 ? 0xffff : (1u << (2 * std::max(records, 0))) - 1);
        };
        a = _mm512_maskz_loadu_epi32(words(count), p);
        b = _mm512_maskz_loadu_epi32(words(count - 8), p + 16);
    }
    a = _mm512_srai_epi32(a, Shift);
    b = _mm512_srai_epi32(b, Shift);
    return {_mm512_permutex2var_epi32(a, even, b), _mm512_permutex2var_epi32(a, odd, b)};
}

// The neighbour pairs (left and right pixel, 8 bytes) of pixels 0, 1 | 4, 5 | 8, 9 |
// 12, 13 of `offset` at `shift` bytes below, as 64-bit lanes (FourPairs on sixteen pixels).
inline __m512i EightPixelPairs(const std::uint8_t* base, const std::int32_t* offset, std::ptrdiff_t shift)
{
    auto two = [&](int m) {
        const __m128i lo = LoadPair(base + offset[m] + shift);
        return _mm_castpd_si128(
            _mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(base + offset[m + 1] + shift)));
    };
    const __m256i lo = _mm256_inserti128_si256(_mm256_castsi128_si256(two(0)), two(4), 1);
    const __m256i hi = _mm256_inserti128_si256(_mm256_castsi128_si256(two(8)), two(12), 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
}

// The sixteen lanes of AVX-512 as the kernels of warp/KernelsWide.h use them (the
// members of Lanes8, operation for operation).
struct Lanes16 {
    static constexpr int count = 16;
    static constexpr unsigned every = 0xffffu;
    using F = Float16;
    using I = Int16;
    using U = UInt16x32;

    static F FloatLanes() { return F(_mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)); }
    static I IntLanes() { return I{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}; }
    static F All(float v) { return F(_mm512_set1_ps(v)); }
    static F Floats(I v) { return F(_mm512_cvtepi32_ps(__m512i(v))); }

    static F Load(const float* p) { return F(_mm512_load_ps(p)); }
    static F LoadUnaligned(const float* p) { return F(_mm512_loadu_ps(p)); }
    static I Load(const std::int32_t* p) { return I(_mm512_load_si512(p)); }
    static I LoadUnaligned(const std::int32_t* p) { return I(_mm512_loadu_si512(p)); }
    static void Store(float* p, F v) { _mm512_store_ps(p, __m512(v)); }
    static void Store(std::int32_t* p, I v) { _mm512_store_si512(p, __m512i(v)); }
    static void StoreUnaligned(float* p, F v) { _mm512_storeu_ps(p, __m512(v)); }
    static void StoreUnaligned(std::int32_t* p, I v) { _mm512_storeu_si512(p, __m512i(v)); }

    // Two groups of eight entries (EightPairs), joined.
    static void TablePairs(const std::int32_t* table, const int* index, F& first, F& second)
    {
        __m256i value0, slope0, value1, slope1;
        EightPairs(table, index, value0, slope0);
        EightPairs(table, index + 8, value1, slope1);
        auto join = [](__m256i lo, __m256i hi) {
            return F(_mm512_castsi512_ps(_mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1)));
        };
        first = join(value0, value1);
        second = join(slope0, slope1);
    }

    // A run of a multiple of eight may end eight records into the group: nothing past the
    // run is read.
    static Corners<I> Words(const std::int32_t* p, int left)
    {
        const Planes16 bits = Records16<0>(p, std::min(16, left));
        return {I(bits.x), I(bits.y)};
    }
    static Corners<I> Displacements(const std::int32_t* p)
    {
        const Planes16 bits = Records16(p, 16);
        return {I(bits.x), I(bits.y)};
    }

    // Records 0 .. m, and zeros after them as far as the last group of sixteen reads; the
    // planes hold m + count.
    static void CornerPlanes(const std::int32_t* a, const std::int32_t* b, int m, std::int32_t* ux, std::int32_t* uy,
                             std::int32_t* lx, std::int32_t* ly)
    {
        for (int k = 0; k <= m + 8; k += 16) {
            const int count = std::min(16, m + 1 - k);
            const Planes16 u = Records16(a + 2 * k, count), l = Records16(b + 2 * k, count);
            _mm512_store_si512(ux + k, u.x);
            _mm512_store_si512(uy + k, u.y);
            _mm512_store_si512(lx + k, l.x);
            _mm512_store_si512(ly + k, l.y);
        }
    }

    static void Transposed(const std::int32_t* const* at, std::ptrdiff_t shift, Corners<F>& left, Corners<F>& right)
    {
        // A vertex's two records per 128-bit lane: lanes hold vertices m, m + 4, m + 8,
        // m + 12.
        auto lanes = [&](int m) {
            auto pair = [&](int v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[v] + shift)); };
            const __m256i lo = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(m)), pair(m + 4), 1);
            const __m256i hi = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(m + 8)), pair(m + 12), 1);
            return _mm512_srai_epi32(_mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1), 6);
        };
        const __m512i r0 = lanes(0), r1 = lanes(1), r2 = lanes(2), r3 = lanes(3);
        const __m512i t0 = _mm512_unpacklo_epi32(r0, r1), t1 = _mm512_unpackhi_epi32(r0, r1);
        const __m512i t2 = _mm512_unpacklo_epi32(r2, r3), t3 = _mm512_unpackhi_epi32(r2, r3);
        left = {Floats(I(_mm512_unpacklo_epi64(t0, t2))), Floats(I(_mm512_unpackhi_epi64(t0, t2)))};
        right = {Floats(I(_mm512_unpacklo_epi64(t1, t3))), Floats(I(_mm512_unpackhi_epi64(t1, t3)))};
    }

    static bool Equal(I a, I b) { return _mm512_cmpneq_epi32_mask(__m512i(a), __m512i(b)) == 0; }

    static I RoundUnits(F v)
    {
        const __m512 limit = _mm512_set1_ps(static_cast<float>(kDisplacementMax));
        const __m512 lowest = _mm512_set1_ps(-static_cast<float>(kDisplacementMax));
        return I(_mm512_cvtps_epi32(_mm512_min_ps(_mm512_max_ps(__m512(v), lowest), limit)));
    }

    static unsigned Greater(F a, F b) { return _mm512_cmp_ps_mask(__m512(a), __m512(b), _CMP_GT_OQ); }

    // Pixels 0, 1 | 4, 5 | 8, 9 | 12, 13.
    static I PixelPairs(const std::uint8_t* base, const std::int32_t* offset, std::ptrdiff_t shift)
    {
        const __m512i interleave =
            _mm512_broadcast_i32x4(_mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15));
        return I(_mm512_shuffle_epi8(EightPixelPairs(base, offset, shift), interleave));
    }
    static I LowBytes(I v) { return I(_mm512_unpacklo_epi8(__m512i(v), _mm512_setzero_si512())); }
    static I HighBytes(I v) { return I(_mm512_unpackhi_epi8(__m512i(v), _mm512_setzero_si512())); }
    static I MultiplyAdd(I a, I b) { return I(_mm512_madd_epi16(__m512i(a), __m512i(b))); }
    template <int Order>
    static I Shuffle(I v)
    {
        return I(_mm512_shuffle_epi32(__m512i(v), static_cast<_MM_PERM_ENUM>(Order)));
    }
    static I Pack(I a, I b) { return I(_mm512_packs_epi32(__m512i(a), __m512i(b))); }
    static I PackBytes(I a, I b) { return I(_mm512_packus_epi16(__m512i(a), __m512i(b))); }
};

} // namespace

} // namespace warp::WARP_KERNEL_NS

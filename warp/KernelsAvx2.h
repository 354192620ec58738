// The table look-up written with AVX2 intrinsics (LoadPairs) and the eight lanes (Lanes8)
// on which warp/KernelsWide.h writes Interpolate, MoveRun, Blend and CheckRow. Included
// after warp/Kernels.h by each file compiled for AVX2 or a later set (KernelsAvx2.cpp,
// KernelsAvx512.cpp), inside that file's own namespace, so that the compiler may use the
// later set's instructions for the same operations.
#pragma once

#ifndef WARP_KERNEL_NS
#error "define WARP_KERNEL_NS and include warp/Kernels.h before warp/KernelsAvx2.h"
#endif

#include <immintrin.h>

namespace warp::WARP_KERNEL_NS {

namespace {

inline __m128i LoadPair(const std::uint8_t* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// The neighbour pairs (left and right pixel, 8 bytes) of pixels 0, 1 | 4, 5 of `offset`
// at `shift` bytes below, as 64-bit lanes.
inline __m256i FourPairs(const std::uint8_t* base, const std::int32_t* offset, std::ptrdiff_t shift)
{
    __m128i lo = LoadPair(base + offset[0] + shift);
    lo = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(base + offset[1] + shift)));
    __m128i hi = LoadPair(base + offset[4] + shift);
    hi = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(hi), reinterpret_cast<const double*>(base + offset[5] + shift)));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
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

// The 8-byte entries of `table` at index[0 .. 7] (counting entries), split into their
// first and second words.
inline void EightPairs(const std::int32_t* table, const int* index, __m256i& first, __m256i& second)
{
    auto at = [&](int m) { return table + 2 * static_cast<std::ptrdiff_t>(index[m]); };
    // Entries 0, 1 | 4, 5 and 2, 3 | 6, 7.
    const __m256 a = _mm256_castsi256_ps(PairLanes(at(0), at(1), at(4), at(5)));
    const __m256 b = _mm256_castsi256_ps(PairLanes(at(2), at(3), at(6), at(7)));
    first = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    second = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

} // namespace

void LoadPairs(const std::int32_t* __restrict table, const int* __restrict index, int n, std::int32_t* __restrict first,
               std::int32_t* __restrict second)
{
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        __m256i a, b;
        EightPairs(table, index + k, a, b);
        Store8(first + k, a);
        Store8(second + k, b);
    }
    for (; k < n; ++k) {
        first[k] = table[2 * index[k]];
        second[k] = table[2 * index[k] + 1];
    }
}

namespace {

// Eight vertices' x and y values as two planes.
struct Planes {
    __m256i x, y;
};

// Eight records from p, as an x and a y plane of their words (shift == 0) or of their
// displacements (shift == 6).
template <int Shift = 6>
inline Planes Records(const std::int32_t* p)
{
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i lo = _mm256_permutevar8x32_epi32(
        _mm256_srai_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), Shift), split);
    const __m256i hi = _mm256_permutevar8x32_epi32(
        _mm256_srai_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 8)), Shift), split);
    return {_mm256_permute2x128_si256(lo, hi, 0x20), _mm256_permute2x128_si256(lo, hi, 0x31)};
}

} // namespace

// Vectors of eight and sixteen lanes with the operators GCC gives its vectors (the
// intrinsics' integer vectors have 64-bit lanes); the same bits as __m256 and __m512.
typedef float Float8 __attribute__((vector_size(32)));
typedef float Float16 __attribute__((vector_size(64)));
typedef std::int32_t Int8 __attribute__((vector_size(32)));
typedef std::int32_t Int16 __attribute__((vector_size(64)));
typedef std::uint16_t UInt16x16 __attribute__((vector_size(32)));
typedef std::uint16_t UInt16x32 __attribute__((vector_size(64)));

// The x and y planes of a group's records (of their words, displacements, or corners'
// displacements as floats).
template <typename V>
struct Corners {
    V x, y;
};

namespace {

// The eight lanes of AVX2 as the kernels of warp/KernelsWide.h use them: a group of eight
// vertices, cells or pixels at a time. Lanes16 (KernelsAvx512.h) has the same members.
struct Lanes8 {
    static constexpr int count = 8;
    static constexpr unsigned every = 0xffu; // a bit a lane
    using F = Float8;
    using I = Int8;
    using U = UInt16x16; // the 16-bit halves of I

    static F FloatLanes() { return F(_mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7)); }
    static I IntLanes() { return I{0, 1, 2, 3, 4, 5, 6, 7}; }
    static F All(float v) { return F(_mm256_set1_ps(v)); }
    static F Floats(I v) { return F(_mm256_cvtepi32_ps(__m256i(v))); }

    // Loads and stores at an address of a whole group (aligned) or of any lane (Unaligned).
    static F Load(const float* p) { return F(_mm256_load_ps(p)); }
    static F LoadUnaligned(const float* p) { return F(_mm256_loadu_ps(p)); }
    static I Load(const std::int32_t* p) { return I(_mm256_load_si256(reinterpret_cast<const __m256i*>(p))); }
    static I LoadUnaligned(const std::int32_t* p)
    {
        return I(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    }
    static void Store(float* p, F v) { _mm256_store_ps(p, __m256(v)); }
    static void Store(std::int32_t* p, I v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), __m256i(v)); }
    static void StoreUnaligned(float* p, F v) { _mm256_storeu_ps(p, __m256(v)); }
    static void StoreUnaligned(std::int32_t* p, I v) { Store8(p, __m256i(v)); }

    // The 8-byte entries of `table` at index[0 .. 7], split into their first and second
    // words, as floats.
    static void TablePairs(const std::int32_t* table, const int* index, F& first, F& second)
    {
        __m256i a, b;
        EightPairs(table, index, a, b);
        first = F(_mm256_castsi256_ps(a));
        second = F(_mm256_castsi256_ps(b));
    }

    // The group's records from p as an x and a y plane of their words (`left` of them lie
    // in the run, at least eight) or of their displacements.
    static Corners<I> Words(const std::int32_t* p, int /*left*/)
    {
        const Planes bits = Records<0>(p);
        return {I(bits.x), I(bits.y)};
    }
    static Corners<I> Displacements(const std::int32_t* p)
    {
        const Planes bits = Records(p);
        return {I(bits.x), I(bits.y)};
    }

    // Records 0 .. m of two rows (m a multiple of eight) as x and y planes of their
    // displacements; the planes hold m + count.
    static void CornerPlanes(const std::int32_t* a, const std::int32_t* b, int m, std::int32_t* ux, std::int32_t* uy,
                             std::int32_t* lx, std::int32_t* ly)
    {
        for (int k = 0; k < m; k += 8) {
            const Planes u = Records(a + 2 * k), l = Records(b + 2 * k);
            _mm256_store_si256(reinterpret_cast<__m256i*>(ux + k), u.x);
            _mm256_store_si256(reinterpret_cast<__m256i*>(uy + k), u.y);
            _mm256_store_si256(reinterpret_cast<__m256i*>(lx + k), l.x);
            _mm256_store_si256(reinterpret_cast<__m256i*>(ly + k), l.y);
        }
        ux[m] = a[2 * m] >> 6;
        uy[m] = a[2 * m + 1] >> 6;
        lx[m] = b[2 * m] >> 6;
        ly[m] = b[2 * m + 1] >> 6;
    }

    // The records at[0 .. 7] + shift and their right neighbours (two records a vertex)
    // transposed into planes of the left and right records' displacements, as floats.
    static void Transposed(const std::int32_t* const* at, std::ptrdiff_t shift, Corners<F>& left, Corners<F>& right)
    {
        // Lanes hold vertices 0 .. 3 | 4 .. 7.
        auto lanes = [&](int m) { return _mm256_srai_epi32(Lanes(at[m] + shift, at[m + 4] + shift), 6); };
        const __m256i r0 = lanes(0), r1 = lanes(1), r2 = lanes(2), r3 = lanes(3);
        const __m256i t0 = _mm256_unpacklo_epi32(r0, r1), t1 = _mm256_unpackhi_epi32(r0, r1);
        const __m256i t2 = _mm256_unpacklo_epi32(r2, r3), t3 = _mm256_unpackhi_epi32(r2, r3);
        left = {Floats(I(_mm256_unpacklo_epi64(t0, t2))), Floats(I(_mm256_unpackhi_epi64(t0, t2)))};
        right = {Floats(I(_mm256_unpacklo_epi64(t1, t3))), Floats(I(_mm256_unpackhi_epi64(t1, t3)))};
    }

    static bool Equal(I a, I b) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(__m256i(a), __m256i(b))) == -1; }

    // Clamped to the displacement range and rounded as RoundUnits.
    static I RoundUnits(F v)
    {
        const __m256 limit = _mm256_set1_ps(static_cast<float>(kDisplacementMax));
        const __m256 lowest = _mm256_set1_ps(-static_cast<float>(kDisplacementMax));
        return I(_mm256_cvtps_epi32(_mm256_min_ps(_mm256_max_ps(__m256(v), lowest), limit)));
    }

    // A bit a lane: whether a > b.
    static unsigned Greater(F a, F b)
    {
        return static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(__m256(a), __m256(b), _CMP_GT_OQ)));
    }

    // For BlendPairs: the neighbour pairs (left and right pixel, 8 bytes) of pixels 0, 1 |
    // 4, 5 of `offset` at `shift` bytes below, as 64-bit lanes, interleaved left with right
    // channel by channel.
    static I PixelPairs(const std::uint8_t* base, const std::int32_t* offset, std::ptrdiff_t shift)
    {
        const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,
                                                    0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
        return I(_mm256_shuffle_epi8(FourPairs(base, offset, shift), interleave));
    }
    // The bytes of the low (high) half of each 128-bit lane as 16-bit values.
    static I LowBytes(I v) { return I(_mm256_unpacklo_epi8(__m256i(v), _mm256_setzero_si256())); }
    static I HighBytes(I v) { return I(_mm256_unpackhi_epi8(__m256i(v), _mm256_setzero_si256())); }
    static I MultiplyAdd(I a, I b) { return I(_mm256_madd_epi16(__m256i(a), __m256i(b))); }
    template <int Order>
    static I Shuffle(I v)
    {
        return I(_mm256_shuffle_epi32(__m256i(v), Order));
    }
    static I Pack(I a, I b) { return I(_mm256_packs_epi32(__m256i(a), __m256i(b))); }
    static I PackBytes(I a, I b) { return I(_mm256_packus_epi16(__m256i(a), __m256i(b))); }
};

} // namespace

} // namespace warp::WARP_KERNEL_NS

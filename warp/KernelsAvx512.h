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

// InterpolateOne at sixteen points (Interpolate8's numbers): the cells whose top-left
// records lie at pairs + 2 x cells (the lower pair `down` words further), weighed by wx
// and wy.
inline void Interpolate16(const std::int32_t* pairs, __m512i cells, std::ptrdiff_t down, __m512 wx, __m512 wy,
                          __m512& x, __m512& y)
{
    auto floats = [](__m512i v) { return _mm512_cvtepi32_ps(v); };
    __m512 x00, y00, x10, y10, x01, y01, x11, y11;
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const int first = _mm_cvtsi128_si32(_mm512_castsi512_si128(cells));
    if (_mm512_cmpneq_epi32_mask(cells, _mm512_add_epi32(_mm512_set1_epi32(first), lane)) == 0) {
        // Sixteen cells side by side: their records in plain loads.
        const std::int32_t* a = pairs + 2 * static_cast<std::ptrdiff_t>(first);
        const Planes16 ul = Records16(a, 16), ur = Records16(a + 2, 16);
        const Planes16 ll = Records16(a + down, 16), lr = Records16(a + down + 2, 16);
        x00 = floats(ul.x), y00 = floats(ul.y), x10 = floats(ur.x), y10 = floats(ur.y);
        x01 = floats(ll.x), y01 = floats(ll.y), x11 = floats(lr.x), y11 = floats(lr.y);
    } else {
        alignas(64) int index[16];
        _mm512_store_si512(index, cells);
        const std::int32_t* at[16];
        for (int m = 0; m < 16; ++m)
            at[m] = pairs + 2 * static_cast<std::ptrdiff_t>(index[m]);
        // A cell's two records of a row (x, y of left and right) per 128-bit lane: lanes
        // hold vertices m, m + 4, m + 8, m + 12; transposed lane by lane into the planes
        // left x, left y, right x, right y.
        auto lanes = [&](int m, std::ptrdiff_t shift) {
            auto pair = [&](int v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[v] + shift)); };
            const __m256i lo = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(m)), pair(m + 4), 1);
            const __m256i hi = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(m + 8)), pair(m + 12), 1);
            return _mm512_srai_epi32(_mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1), 6);
        };
        auto transpose = [&](std::ptrdiff_t shift, __m512& lx, __m512& ly, __m512& rx, __m512& ry) {
            const __m512i r0 = lanes(0, shift), r1 = lanes(1, shift), r2 = lanes(2, shift), r3 = lanes(3, shift);
            const __m512i t0 = _mm512_unpacklo_epi32(r0, r1), t1 = _mm512_unpackhi_epi32(r0, r1);
            const __m512i t2 = _mm512_unpacklo_epi32(r2, r3), t3 = _mm512_unpackhi_epi32(r2, r3);
            lx = floats(_mm512_unpacklo_epi64(t0, t2));
            ly = floats(_mm512_unpackhi_epi64(t0, t2));
            rx = floats(_mm512_unpacklo_epi64(t1, t3));
            ry = floats(_mm512_unpackhi_epi64(t1, t3));
        };
        transpose(0, x00, y00, x10, y10);
        transpose(down, x01, y01, x11, y11);
    }
    auto lerp = [](__m512 a, __m512 b, __m512 f) { return _mm512_add_ps(a, _mm512_mul_ps(_mm512_sub_ps(b, a), f)); };
    x = lerp(lerp(x00, x10, wx), lerp(x01, x11, wx), wy);
    y = lerp(lerp(y00, y10, wx), lerp(y01, y11, wx), wy);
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

// BlendFour on sixteen pixels: pixels k + m, k + m + 1 of each group of four (m is 0 or
// 2) as 16-bit channels, lane by lane.
template <int M>
inline __m512i BlendEight(const std::uint8_t* base, const Taps& t, int k)
{
    const __m512i interleave =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i upper = _mm512_shuffle_epi8(EightPixelPairs(base, t.offset + k + M, 0), interleave);
    const __m512i lower = _mm512_shuffle_epi8(EightPixelPairs(base, t.offset + k + M, t.below), interleave);
    const __m512i top = _mm512_loadu_si512(t.top + k);
    const __m512i bottom = _mm512_loadu_si512(t.bottom + k);
    constexpr auto even = static_cast<_MM_PERM_ENUM>(M * 0x55), odd = static_cast<_MM_PERM_ENUM>((M + 1) * 0x55);
    const __m512i round = _mm512_set1_epi32(1 << (2 * kWeightBits - 1));
    const __m512i first = _mm512_add_epi32(
        _mm512_madd_epi16(_mm512_unpacklo_epi8(upper, zero), _mm512_shuffle_epi32(top, even)),
        _mm512_madd_epi16(_mm512_unpacklo_epi8(lower, zero), _mm512_shuffle_epi32(bottom, even)));
    const __m512i second = _mm512_add_epi32(
        _mm512_madd_epi16(_mm512_unpackhi_epi8(upper, zero), _mm512_shuffle_epi32(top, odd)),
        _mm512_madd_epi16(_mm512_unpackhi_epi8(lower, zero), _mm512_shuffle_epi32(bottom, odd)));
    return _mm512_packs_epi32(_mm512_srai_epi32(_mm512_add_epi32(first, round), 2 * kWeightBits),
                              _mm512_srai_epi32(_mm512_add_epi32(second, round), 2 * kWeightBits));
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
    static void Words(const std::int32_t* p, int left, I& x, I& y)
    {
        const Planes16 bits = Records16<0>(p, std::min(16, left));
        x = I(bits.x);
        y = I(bits.y);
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

    static void Interpolate(const std::int32_t* pairs, I cells, std::ptrdiff_t down, F wx, F wy, F& x, F& y)
    {
        __m512 vx, vy;
        Interpolate16(pairs, __m512i(cells), down, __m512(wx), __m512(wy), vx, vy);
        x = F(vx);
        y = F(vy);
    }

    static I RoundUnits(F v)
    {
        const __m512 limit = _mm512_set1_ps(static_cast<float>(kDisplacementMax));
        const __m512 lowest = _mm512_set1_ps(-static_cast<float>(kDisplacementMax));
        return I(_mm512_cvtps_epi32(_mm512_min_ps(_mm512_max_ps(__m512(v), lowest), limit)));
    }

    static unsigned Greater(F a, F b) { return _mm512_cmp_ps_mask(__m512(a), __m512(b), _CMP_GT_OQ); }

    static void BlendGroup(const std::uint8_t* base, const Taps& t, int k, std::uint8_t* dst)
    {
        _mm512_storeu_si512(dst, _mm512_packus_epi16(BlendEight<0>(base, t, k), BlendEight<2>(base, t, k)));
    }
};

} // namespace

} // namespace warp::WARP_KERNEL_NS

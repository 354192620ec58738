// The kernels that gain from sixteen lanes on processors with AVX-512: the lens and Drag
// moves with their field reads (MoveRun), the fold check and pixel taps of CheckRow, and
// the bilinear blend of pixels (Blend). Included by KernelsAvx512.cpp after
// warp/KernelsAvx2.h, whose helpers they share; operation for operation as the AVX2 forms,
// so that every set gives the same bytes.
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

// CellArea of sixteen cells.
inline __m512 CellAreas16(const Planes16& a, const Planes16& b, const Planes16& c, const Planes16& d)
{
    auto f = [](__m512i v) { return _mm512_cvtepi32_ps(v); };
    return CellArea(f(a.x), f(a.y), f(b.x), f(b.y), f(c.x), f(c.y), f(d.x), f(d.y));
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

} // namespace

void Blend(const WarpBitmap& source, const Taps& t, int n, std::uint8_t* dst)
{
    int k = 0;
    // Pairs can be read together only where both neighbours exist.
    if (t.right == 4 && t.below != 0) {
        for (; k + 16 <= n; k += 16)
            _mm512_storeu_si512(dst + 4 * k, _mm512_packus_epi16(BlendEight<0>(source.bits, t, k),
                                                                 BlendEight<2>(source.bits, t, k)));
        for (; k + 8 <= n; k += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * k),
                                _mm256_packus_epi16(BlendFour<0>(source.bits, t, k), BlendFour<2>(source.bits, t, k)));
    }
    for (; k < n; ++k)
        BlendOne(source.bits, t, k, dst + 4 * k);
}

// MoveRunPlain sixteen vertices at a time, in the three passes of the AVX2 form; a run of
// a multiple of eight that is not one of sixteen ends with a group of eight, whose other
// lanes compute vertices past the run that are neither read from the mesh nor kept.
template <Kind K>
void MoveRun(const StepParams& p, int j, int from, int n, const std::int32_t* words, bool guarded,
             float* __restrict w, std::int32_t* __restrict nx, std::int32_t* __restrict ny)
{
    // The output arrays hold kRun, and a last group of eight ends within it.
    static_assert(kRun % 16 == 0);
    if (n % 8 != 0 || n > kRun) {
        MoveRunPlain<K>(p, j, from, n, words, guarded, w, nx, ny);
        return;
    }
    auto all = [](float v) { return _mm512_set1_ps(v); };
    const __m512 lane = _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const float rowY = static_cast<float>(j - p.wholeY) - p.fracY;
    const __m512 x0 = all(static_cast<float>(from - p.wholeX) - p.fracX);
    auto column = [&](int k) { return _mm512_add_ps(all(static_cast<float>(k)), lane); };
    auto offsetX = [&](int k) { return _mm512_add_ps(x0, column(k)); };
    // The brush weight's place in the table.
    alignas(64) int entry[kRun];
    alignas(64) float frac[kRun], r2[kRun];
    for (int k = 0; k < n; k += 16)
        WeightPlaces<Float16, Int16>(p, Float16(offsetX(k)), rowY, entry + k, frac + k, r2 + k);
    // The weight (times protection's share), the move and where it reads the old field.
    alignas(64) int cell[kRun];
    alignas(64) float fx[kRun], fy[kRun], vx[kRun], vy[kRun];
    const std::int32_t* table = reinterpret_cast<const std::int32_t*>(p.weights);
    const MoveRunConstants constants(p, j, from);
    for (int k = 0; k < n; k += 16) {
        __m256i value0, slope0, value1, slope1;
        EightPairs(table, entry + k, value0, slope0);
        EightPairs(table, entry + k + 8, value1, slope1);
        auto join = [](__m256i lo, __m256i hi) {
            return _mm512_castsi512_ps(_mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1));
        };
        Int16 level;
        if (guarded) {
            const Planes16 bits = Records16<0>(words + 2 * k, std::min(16, n - k));
            level = ProtectionLevel(Int16(bits.x), Int16(bits.y));
        }
        const MoveLanes<Float16, Int16> m =
            MoveGroup<K>(constants, Float16(column(k)), Float16(join(value0, value1)),
                         Float16(join(slope0, slope1)), Float16(_mm512_load_ps(frac + k)),
                         Float16(_mm512_load_ps(r2 + k)), guarded ? &level : nullptr);
        _mm512_storeu_ps(w + k, __m512(m.weight));
        _mm512_store_ps(fx + k, __m512(m.fx));
        _mm512_store_ps(fy + k, __m512(m.fy));
        _mm512_store_si512(cell + k, __m512i(m.cell));
        _mm512_store_ps(vx + k, __m512(m.mx));
        _mm512_store_ps(vy + k, __m512(m.my));
    }
    // The old field there, plus the move, rounded to whole units.
    const std::ptrdiff_t down = 2 * static_cast<std::ptrdiff_t>(p.readStride);
    const __m512 unit = all(kUnitsPerPixel);
    const __m512 limit = all(static_cast<float>(kDisplacementMax)), lowest = all(-static_cast<float>(kDisplacementMax));
    auto round = [&](__m512 v) { return _mm512_cvtps_epi32(_mm512_min_ps(_mm512_max_ps(v, lowest), limit)); };
    for (int k = 0; k < n; k += 16) {
        __m512 x, y;
        Interpolate16(p.read, _mm512_load_si512(cell + k), down, _mm512_load_ps(fx + k), _mm512_load_ps(fy + k), x, y);
        _mm512_storeu_si512(nx + k, round(_mm512_add_ps(_mm512_mul_ps(_mm512_load_ps(vx + k), unit), x)));
        _mm512_storeu_si512(ny + k, round(_mm512_add_ps(_mm512_mul_ps(_mm512_load_ps(vy + k), unit), y)));
    }
}

int CheckRow(const WarpBitmap* shown, const WarpBitmap* source, const _VERTEX* upper, const _VERTEX* lower, int y,
             int x0, int n, int* small, bool upward)
{
    // The pairs of neighbours are read together only where both exist.
    if (shown && (source->width < 2 || source->height < 2))
        return CheckRowOne(shown, source, upper, lower, y, x0, n, small);
    const Int16 lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const __m512 least = _mm512_set1_ps(kMinCellArea);
    std::uint8_t* out = shown ? shown->bits + y * shown->stride : nullptr;
    Taps taps;
    if (source)
        taps.below = source->stride;
    int found = 0;
    // As the AVX2 form: runs of kRun (of a multiple of eight cells; the last few as the
    // eight that end the row), corner planes first, then cells checked and taps found
    // sixteen at a time (the last eight of a run alone), then the pixels blended. The
    // planes keep room for a group's reads past the run; those lanes are never kept. (A
    // group of sixteen taps ends within kRun, a multiple of sixteen.)
    static_assert(kRun % 16 == 0);
    alignas(64) std::int32_t ux[kRun + 16], uy[kRun + 16], lx[kRun + 16], ly[kRun + 16];
    int next = x0;
    while (n >= 8 && next < x0 + n) {
        int start = next;
        int m = std::min(kRun, (x0 + n - start) / 8 * 8);
        if (m == 0) {
            start = x0 + n - 8;
            m = 8;
        }
        const std::int32_t* a = &upper[start].x;
        const std::int32_t* b = &lower[start].x;
        // Records start .. start + m: the cells' left and right corners, and zeros after
        // them as far as the last group reads.
        for (int k = 0; k <= m + 8; k += 16) {
            const int count = std::min(16, m + 1 - k);
            const Planes16 u = Records16(a + 2 * k, count), l = Records16(b + 2 * k, count);
            _mm512_store_si512(ux + k, u.x);
            _mm512_store_si512(uy + k, u.y);
            _mm512_store_si512(lx + k, l.x);
            _mm512_store_si512(ly + k, l.y);
        }
        auto load = [](const std::int32_t* p) { return _mm512_loadu_si512(p); };
        for (int k = 0; k < m; k += 16) {
            const Planes16 ul{load(ux + k), load(uy + k)}, ur{load(ux + k + 1), load(uy + k + 1)};
            const Planes16 ll{load(lx + k), load(ly + k)}, lr{load(lx + k + 1), load(ly + k + 1)};
            const unsigned large = _mm512_cmp_ps_mask(CellAreas16(ul, ur, ll, lr), least, _CMP_GT_OQ);
            ListSmall(~large & (m - k >= 16 ? 0xffffu : 0xffu), start + k, next, small, found);
            if (out)
                CellTaps<Int16, UInt16x32>(*source, (start + k) + lane, y, ul, ur, ll, lr, taps.offset + k,
                                           taps.top + k, taps.bottom + k);
        }
        if (out) {
            PrefetchRender(*shown, *source, taps, y, start, m, upward ? -kAheadRows : kAheadRows);
            Blend(*source, taps, m, out + 4 * start);
        }
        next = start + m;
    }
    if (next < x0 + n)
        found += CheckRowOne(shown, source, upper, lower, y, next, x0 + n - next, small + found);
    return found;
}

} // namespace warp::WARP_KERNEL_NS

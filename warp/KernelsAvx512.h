// The kernels that gain from sixteen lanes on processors with AVX-512: the fold check and
// pixel taps of CheckRow. Included by KernelsAvx512.cpp after warp/KernelsAvx2.h, whose
// helpers (Blend, PrefetchRender) they share; operation for operation as the AVX2 forms,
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
// displacements; lanes past `count` are zero, and nothing past them is read.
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
    a = _mm512_srai_epi32(a, 6);
    b = _mm512_srai_epi32(b, 6);
    return {_mm512_permutex2var_epi32(a, even, b), _mm512_permutex2var_epi32(a, odd, b)};
}

// CellAreas on sixteen cells.
inline __m512 CellAreas16(const Planes16& a, const Planes16& b, const Planes16& c, const Planes16& d)
{
    const __m512 one = _mm512_set1_ps(kUnitsPerPixel);
    const __m512 ax = _mm512_cvtepi32_ps(a.x), ay = _mm512_cvtepi32_ps(a.y);
    const __m512 bx = _mm512_add_ps(_mm512_cvtepi32_ps(b.x), _mm512_sub_ps(one, ax));
    const __m512 by = _mm512_sub_ps(_mm512_cvtepi32_ps(b.y), ay);
    const __m512 cx = _mm512_sub_ps(_mm512_cvtepi32_ps(c.x), ax);
    const __m512 cy = _mm512_add_ps(_mm512_cvtepi32_ps(c.y), _mm512_sub_ps(one, ay));
    const __m512 dx = _mm512_add_ps(_mm512_cvtepi32_ps(d.x), _mm512_sub_ps(one, ax));
    const __m512 dy = _mm512_add_ps(_mm512_cvtepi32_ps(d.y), _mm512_sub_ps(one, ay));
    auto cross = [](__m512 p, __m512 q, __m512 r, __m512 t) {
        return _mm512_sub_ps(_mm512_mul_ps(p, q), _mm512_mul_ps(r, t));
    };
    const __m512 abc = cross(bx, cy, by, cx);
    const __m512 bdc = cross(_mm512_sub_ps(dx, bx), _mm512_sub_ps(cy, by), _mm512_sub_ps(dy, by), _mm512_sub_ps(cx, bx));
    const __m512 abd = cross(bx, dy, by, dx);
    const __m512 adc = cross(dx, cy, dy, cx);
    return _mm512_min_ps(_mm512_min_ps(abc, bdc), _mm512_min_ps(abd, adc));
}

// EightTaps on sixteen pixels.
inline void SixteenTaps(const WarpBitmap& source, __m512i px, __m512i py, std::int32_t* offset, std::int32_t* top,
                        std::int32_t* bottom)
{
    constexpr int shift = kPositionBits - kWeightBits;
    const __m512i half = _mm512_set1_epi32(1 << (shift - 1));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i fraction = _mm512_set1_epi32((1 << kWeightBits) - 1);
    const __m512i one = _mm512_set1_epi32(1 << kWeightBits);
    const __m512i sx = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(_mm512_add_epi32(px, half), shift), zero),
                                        _mm512_set1_epi32((source.width - 1) << kWeightBits));
    const __m512i sy = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(_mm512_add_epi32(py, half), shift), zero),
                                        _mm512_set1_epi32((source.height - 1) << kWeightBits));
    __m512i ix = _mm512_srai_epi32(sx, kWeightBits), iy = _mm512_srai_epi32(sy, kWeightBits);
    __m512i fx = _mm512_and_si512(sx, fraction), fy = _mm512_and_si512(sy, fraction);
    // On the last column (row) the pair starts one before, with the whole weight right.
    const __mmask16 edgeX = _mm512_cmpgt_epi32_mask(ix, _mm512_set1_epi32(source.width - 2));
    const __mmask16 edgeY = _mm512_cmpgt_epi32_mask(iy, _mm512_set1_epi32(source.height - 2));
    const __m512i step = _mm512_set1_epi32(1);
    ix = _mm512_mask_sub_epi32(ix, edgeX, ix, step);
    iy = _mm512_mask_sub_epi32(iy, edgeY, iy, step);
    fx = _mm512_mask_add_epi32(fx, edgeX, fx, one);
    fy = _mm512_mask_add_epi32(fy, edgeY, fy, one);
    _mm512_storeu_si512(offset, _mm512_add_epi32(_mm512_mullo_epi32(iy, _mm512_set1_epi32(static_cast<std::int32_t>(source.stride))),
                                                  _mm512_slli_epi32(ix, 2)));
    const __m512i gx = _mm512_sub_epi32(one, fx), gy = _mm512_sub_epi32(one, fy);
    const __m512i pair = _mm512_or_si512(gx, _mm512_slli_epi32(fx, 16));
    _mm512_storeu_si512(top, _mm512_mullo_epi16(pair, _mm512_or_si512(gy, _mm512_slli_epi32(gy, 16))));
    _mm512_storeu_si512(bottom, _mm512_mullo_epi16(pair, _mm512_or_si512(fy, _mm512_slli_epi32(fy, 16))));
}

} // namespace

int CheckRow(const WarpBitmap* shown, const WarpBitmap* source, const _VERTEX* upper, const _VERTEX* lower, int y,
             int x0, int n, int* small, bool upward)
{
    // The pairs of neighbours are read together only where both exist.
    if (shown && (source->width < 2 || source->height < 2))
        return CheckRowOne(shown, source, upper, lower, y, x0, n, small);
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512 least = _mm512_set1_ps(kMinCellArea);
    std::uint8_t* out = shown ? shown->bits + y * shown->stride : nullptr;
    Taps taps;
    if (source)
        taps.below = source->stride;
    int found = 0;
    // As the AVX2 form: runs of kRun (of a multiple of eight cells; the last few as the
    // eight that end the row), corner planes first, then cells checked and taps found
    // sixteen at a time (the last eight of a run alone), then the pixels blended. The
    // planes keep room for a group's reads past the run; those lanes are never used. (A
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
        // Records start .. start + m: the cells' left and right corners.
        for (int k = 0; k <= m; k += 16) {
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
            unsigned bad = ~static_cast<unsigned>(_mm512_cmp_ps_mask(CellAreas16(ul, ur, ll, lr), least, _CMP_GT_OQ)) &
                           (m - k >= 16 ? 0xffffu : 0xffu);
            if (start + k < next)
                bad &= ~0u << (next - start - k);
            while (bad) {
                small[found++] = start + k + __builtin_ctz(bad);
                bad &= bad - 1;
            }
            if (!out)
                continue;
            // Four times the mean corner displacement in 1/1024 pixel is the mean in 1/4096.
            const __m512i px = _mm512_add_epi32(
                _mm512_add_epi32(_mm512_slli_epi32(_mm512_add_epi32(_mm512_set1_epi32(start + k), lane), kPositionBits),
                                 _mm512_add_epi32(ul.x, ll.x)),
                _mm512_add_epi32(ur.x, lr.x));
            const __m512i py = _mm512_add_epi32(
                _mm512_add_epi32(_mm512_set1_epi32(y << kPositionBits), _mm512_add_epi32(ul.y, ll.y)),
                _mm512_add_epi32(ur.y, lr.y));
            SixteenTaps(*source, px, py, taps.offset + k, taps.top + k, taps.bottom + k);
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

// The per-set kernels written with AVX2 intrinsics: LoadPairs, Interpolate, Blend and
// CheckRow. Included after warp/Kernels.h by each file compiled for AVX2 or a later set
// (KernelsAvx2.cpp, KernelsAvx512.cpp), inside that file's own namespace, so that the
// compiler may use the later set's instructions for the same operations.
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

// Pixels k + m, k + m + 1 | k + m + 4, k + m + 5 (m is 0 or 2) as 16-bit channels. Each
// pair is interleaved left with right channel by channel, so that one 16-bit
// multiply-add per row weighs both neighbours, exactly as BlendOne does; each lane's
// weights come from its own half of the eight, so that they are spread within lanes.
template <int M>
inline __m256i BlendFour(const std::uint8_t* base, const Taps& t, int k)
{
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,
                                                0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i upper = _mm256_shuffle_epi8(FourPairs(base, t.offset + k + M, 0), interleave);
    const __m256i lower = _mm256_shuffle_epi8(FourPairs(base, t.offset + k + M, t.below), interleave);
    const __m256i top = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.top + k));
    const __m256i bottom = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.bottom + k));
    constexpr int even = M * 0x55, odd = (M + 1) * 0x55;
    const __m256i round = _mm256_set1_epi32(1 << (2 * kWeightBits - 1));
    // Pixels k + m and k + m + 4 from the low halves of each lane, the next ones from the high.
    const __m256i first = _mm256_add_epi32(
        _mm256_madd_epi16(_mm256_unpacklo_epi8(upper, zero), _mm256_shuffle_epi32(top, even)),
        _mm256_madd_epi16(_mm256_unpacklo_epi8(lower, zero), _mm256_shuffle_epi32(bottom, even)));
    const __m256i second = _mm256_add_epi32(
        _mm256_madd_epi16(_mm256_unpackhi_epi8(upper, zero), _mm256_shuffle_epi32(top, odd)),
        _mm256_madd_epi16(_mm256_unpackhi_epi8(lower, zero), _mm256_shuffle_epi32(bottom, odd)));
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

// InterpolateOne at eight points: the cells whose top-left records lie at pairs + 2 x
// cells (the lower pair `down` words further), weighed by wx and wy.
inline void Interpolate8(const std::int32_t* pairs, __m256i cells, std::ptrdiff_t down, __m256 wx, __m256 wy,
                         __m256& x, __m256& y)
{
    // Four records (x, y of two neighbours) per vertex and row, transposed into the planes
    // left x, left y, right x, right y, as floats.
    auto transpose = [](__m256i r0, __m256i r1, __m256i r2, __m256i r3, __m256& lx, __m256& ly, __m256& rx,
                        __m256& ry) {
        r0 = _mm256_srai_epi32(r0, 6);
        r1 = _mm256_srai_epi32(r1, 6);
        r2 = _mm256_srai_epi32(r2, 6);
        r3 = _mm256_srai_epi32(r3, 6);
        const __m256i t0 = _mm256_unpacklo_epi32(r0, r1), t1 = _mm256_unpackhi_epi32(r0, r1);
        const __m256i t2 = _mm256_unpacklo_epi32(r2, r3), t3 = _mm256_unpackhi_epi32(r2, r3);
        lx = _mm256_cvtepi32_ps(_mm256_unpacklo_epi64(t0, t2));
        ly = _mm256_cvtepi32_ps(_mm256_unpackhi_epi64(t0, t2));
        rx = _mm256_cvtepi32_ps(_mm256_unpacklo_epi64(t1, t3));
        ry = _mm256_cvtepi32_ps(_mm256_unpackhi_epi64(t1, t3));
    };
    auto lerp = [](__m256 a, __m256 b, __m256 f) { return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), f)); };
    auto floats = [](__m256i v) { return _mm256_cvtepi32_ps(v); };
    __m256 x00, y00, x10, y10, x01, y01, x11, y11;
    // Where a field is smooth, eight vertices in a row usually read eight cells side by
    // side: their records are then read with plain loads.
    const int first = _mm256_cvtsi256_si32(cells);
    const __m256i side = _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(cells, side)) == -1) {
        const std::int32_t* a = pairs + 2 * static_cast<std::ptrdiff_t>(first);
        const Planes ul = Records(a), ur = Records(a + 2), ll = Records(a + down), lr = Records(a + down + 2);
        x00 = floats(ul.x), y00 = floats(ul.y), x10 = floats(ur.x), y10 = floats(ur.y);
        x01 = floats(ll.x), y01 = floats(ll.y), x11 = floats(lr.x), y11 = floats(lr.y);
    } else {
        alignas(32) int index[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(index), cells);
        const std::int32_t* at[8];
        for (int m = 0; m < 8; ++m)
            at[m] = pairs + 2 * static_cast<std::ptrdiff_t>(index[m]);
        // Lanes hold vertices 0 .. 3 | 4 .. 7.
        transpose(Lanes(at[0], at[4]), Lanes(at[1], at[5]), Lanes(at[2], at[6]), Lanes(at[3], at[7]), x00, y00,
                  x10, y10);
        transpose(Lanes(at[0] + down, at[4] + down), Lanes(at[1] + down, at[5] + down),
                  Lanes(at[2] + down, at[6] + down), Lanes(at[3] + down, at[7] + down), x01, y01, x11, y11);
    }
    x = lerp(lerp(x00, x10, wx), lerp(x01, x11, wx), wy);
    y = lerp(lerp(y00, y10, wx), lerp(y01, y11, wx), wy);
}

} // namespace

void Interpolate(const std::int32_t* __restrict pairs, const int* __restrict index, int below,
                 const float* __restrict fx, const float* __restrict fy, int n, float* __restrict x,
                 float* __restrict y)
{
    const std::ptrdiff_t down = 2 * static_cast<std::ptrdiff_t>(below);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        __m256 vx, vy;
        Interpolate8(pairs, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + k)), down,
                     _mm256_loadu_ps(fx + k), _mm256_loadu_ps(fy + k), vx, vy);
        _mm256_storeu_ps(x + k, vx);
        _mm256_storeu_ps(y + k, vy);
    }
    for (; k < n; ++k)
        InterpolateOne(pairs, index[k], below, fx[k], fy[k], x[k], y[k]);
}

// Vectors of eight and sixteen lanes with the operators GCC gives its vectors (the
// intrinsics' integer vectors have 64-bit lanes); the same bits as __m256 and __m512.
typedef float Float8 __attribute__((vector_size(32)));
typedef float Float16 __attribute__((vector_size(64)));
typedef std::int32_t Int8 __attribute__((vector_size(32)));
typedef std::int32_t Int16 __attribute__((vector_size(64)));
typedef std::uint16_t UInt16x16 __attribute__((vector_size(32)));
typedef std::uint16_t UInt16x32 __attribute__((vector_size(64)));

// Where the brush weights of a group of lanes lie in the step's table (Weights, Falloff):
// the entry, the fraction toward the next and the squared distance from the centre. F is
// Float8 or Float16, I the integers of as many lanes; rx the lanes' x offsets from the
// centre.
template <typename F, typename I>
inline void WeightPlaces(const StepParams& p, F rx, float ry, int* entry, float* frac, float* r2)
{
    const F d2 = rx * rx + ry * ry;
    F pos = d2 * p.indexScale;
    const float last = static_cast<float>(p.tableSize - 1);
    pos = pos < last ? pos : last;
    const I i = __builtin_convertvector(pos, I);
    const F f = pos - __builtin_convertvector(i, F);
    std::memcpy(entry, &i, sizeof(I));
    std::memcpy(frac, &f, sizeof(F));
    std::memcpy(r2, &d2, sizeof(F));
}

// The weight, move and field read of one group of lanes of a run.
template <typename F, typename I>
struct MoveLanes {
    F weight, mx, my, fx, fy;
    I cell;
};

// What the groups of one run of row j from vertex `from` share, worked out once: kept in
// a local value, so that the stores of a group (which may alias anything) do not make the
// compiler fetch them again from the step's parameters.
struct MoveRunConstants {
    MoveRunConstants(const StepParams& p, int j, int from)
        : radius2(p.radius2), lensSign(p.lensSign), shiftX(p.shiftX), shiftY(p.shiftY),
          x0(static_cast<float>(from - p.wholeX) - p.fracX), ry(static_cast<float>(j - p.wholeY) - p.fracY),
          lx(static_cast<float>(from - p.blockX0)), ly(static_cast<float>(j - p.blockY0)),
          maxX(static_cast<float>(p.blockWidth - 1)), maxY(static_cast<float>(p.blockHeight - 1)),
          pairX(p.blockWidth - 2), pairY(p.blockHeight - 2), stride(p.readStride)
    {
    }
    float radius2, lensSign, shiftX, shiftY;
    float x0, ry; // the run's first vertex from the brush centre
    float lx, ly; // and from the block's corner
    float maxX, maxY;
    std::int32_t pairX, pairY, stride;
};

// One group of lanes of MoveRun, the same operations in the same order as the plain
// loops: the weight from its table entry (value, slope, frac) inside the disc, times the
// share protection leaves when `level` is given, the move (LensRun, DragRun) and where
// the move reads the old field (ComposeRun). F is Float8 or Float16, I the integers of
// as many lanes; `column` counts the lanes' vertices from the run's first.
template <Kind K, typename F, typename I>
inline MoveLanes<F, I> MoveGroup(const MoveRunConstants& c, F column, F value, F slope, F frac, F r2, const I* level)
{
    auto min = [](auto a, auto b) { return a < b ? a : b; };
    auto max = [](auto a, auto b) { return a > b ? a : b; };
    const F zero = {};
    MoveLanes<F, I> m;
    m.weight = r2 < c.radius2 ? value + frac * slope : zero;
    if (level)
        m.weight = m.weight * (__builtin_convertvector(kProtectionMax - *level, F) * (1.0f / kProtectionMax));
    if constexpr (K == Kind::Lens) {
        const F share = c.lensSign * m.weight;
        m.mx = share * (c.x0 + column);
        m.my = share * c.ry;
    } else {
        m.mx = m.weight * c.shiftX;
        m.my = m.weight * c.shiftY;
    }
    const F qx = min(max((c.lx + column) + m.mx, zero), c.maxX);
    const F qy = min(max(c.ly + m.my, zero), c.maxY);
    const I ix = min(__builtin_convertvector(qx, I), c.pairX);
    const I iy = min(__builtin_convertvector(qy, I), c.pairY);
    m.fx = qx - __builtin_convertvector(ix, F);
    m.fy = qy - __builtin_convertvector(iy, F);
    m.cell = iy * c.stride + ix;
    return m;
}

// The protection level of eight or sixteen vertices from the low bits of their words.
template <typename I>
inline I ProtectionLevel(I x, I y)
{
    return (x & 63) | ((y & 63) << 6);
}

#if !defined(WARP_KERNELS_512) // KernelsAvx512.h has its own
// MoveRunPlain eight vertices at a time, operation for operation as the plain loops, in
// three passes over the run: each pass's groups of eight are independent of one another,
// so that the processor works on several at once while one waits for its table or field
// reads (the whole chain for one group would keep it waiting on each read in turn).
template <Kind K>
void MoveRun(const StepParams& p, int j, int from, int n, const std::int32_t* words, bool guarded,
             float* __restrict w, std::int32_t* __restrict nx, std::int32_t* __restrict ny)
{
    if (n % 8 != 0 || n > kRun) {
        MoveRunPlain<K>(p, j, from, n, words, guarded, w, nx, ny);
        return;
    }
    auto all = [](float v) { return _mm256_set1_ps(v); };
    const __m256 lane = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const float rowY = static_cast<float>(j - p.wholeY) - p.fracY;
    const __m256 x0 = all(static_cast<float>(from - p.wholeX) - p.fracX);
    // Vertex k + lane of the run, as a float, and its offset from the brush centre.
    auto column = [&](int k) { return _mm256_add_ps(all(static_cast<float>(k)), lane); };
    auto offsetX = [&](int k) { return _mm256_add_ps(x0, column(k)); };
    // The brush weight's place in the table (Weights, Falloff).
    alignas(32) int entry[kRun];
    alignas(32) float frac[kRun], r2[kRun];
    for (int k = 0; k < n; k += 8)
        WeightPlaces<Float8, Int8>(p, Float8(offsetX(k)), rowY, entry + k, frac + k, r2 + k);
    // The weight (times protection's share), the move (LensRun, DragRun) and where it
    // reads the old field (ComposeRun).
    alignas(32) int cell[kRun];
    alignas(32) float fx[kRun], fy[kRun], vx[kRun], vy[kRun];
    const std::int32_t* table = reinterpret_cast<const std::int32_t*>(p.weights);
    const MoveRunConstants constants(p, j, from);
    for (int k = 0; k < n; k += 8) {
        __m256i value, slope;
        EightPairs(table, entry + k, value, slope);
        Int8 level;
        if (guarded) {
            const Planes bits = Records<0>(words + 2 * k);
            level = ProtectionLevel(Int8(bits.x), Int8(bits.y));
        }
        const MoveLanes<Float8, Int8> m =
            MoveGroup<K>(constants, Float8(column(k)), Float8(_mm256_castsi256_ps(value)),
                         Float8(_mm256_castsi256_ps(slope)), Float8(_mm256_load_ps(frac + k)),
                         Float8(_mm256_load_ps(r2 + k)), guarded ? &level : nullptr);
        _mm256_storeu_ps(w + k, __m256(m.weight));
        _mm256_store_ps(fx + k, __m256(m.fx));
        _mm256_store_ps(fy + k, __m256(m.fy));
        _mm256_store_si256(reinterpret_cast<__m256i*>(cell + k), __m256i(m.cell));
        _mm256_store_ps(vx + k, __m256(m.mx));
        _mm256_store_ps(vy + k, __m256(m.my));
    }
    // The old field there, plus the move, rounded to whole units.
    const std::ptrdiff_t down = 2 * static_cast<std::ptrdiff_t>(p.readStride);
    const __m256 unit = all(kUnitsPerPixel);
    const __m256 limit = all(static_cast<float>(kDisplacementMax)), lowest = all(-static_cast<float>(kDisplacementMax));
    auto round = [&](__m256 v) { return _mm256_cvtps_epi32(_mm256_min_ps(_mm256_max_ps(v, lowest), limit)); };
    for (int k = 0; k < n; k += 8) {
        __m256 x, y;
        Interpolate8(p.read, _mm256_load_si256(reinterpret_cast<const __m256i*>(cell + k)), down,
                     _mm256_load_ps(fx + k), _mm256_load_ps(fy + k), x, y);
        Store8(nx + k, round(_mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(vx + k), unit), x)));
        Store8(ny + k, round(_mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(vy + k), unit), y)));
    }
}
#endif

#if !defined(WARP_KERNELS_512) // KernelsAvx512.h has its own
void Blend(const WarpBitmap& source, const Taps& t, int n, std::uint8_t* dst)
{
    int k = 0;
    // Pairs can be read together only where both neighbours exist.
    if (t.right == 4 && t.below != 0)
        for (; k + 8 <= n; k += 8) {
            // Lanes hold pixels k .. k + 3 | k + 4 .. k + 7.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * k),
                                _mm256_packus_epi16(BlendFour<0>(source.bits, t, k), BlendFour<2>(source.bits, t, k)));
        }
    for (; k < n; ++k)
        BlendOne(source.bits, t, k, dst + 4 * k);
}
#endif

namespace {

// CellArea of eight cells.
inline __m256 CellAreas(const Planes& a, const Planes& b, const Planes& c, const Planes& d)
{
    auto f = [](__m256i v) { return _mm256_cvtepi32_ps(v); };
    return CellArea(f(a.x), f(a.y), f(b.x), f(b.y), f(c.x), f(c.y), f(d.x), f(d.y));
}

// ComputeTaps for a group of pixels at positions px, py (1/4096 pixel), in a source at
// least two pixels wide and high: byte offsets to `offset`, weights as in Taps to `top`
// and `bottom`. I is Int8 or Int16, U the 16-bit lanes of as many bytes.
template <typename I, typename U>
inline void GroupTaps(const WarpBitmap& source, I px, I py, std::int32_t* offset, std::int32_t* top,
                      std::int32_t* bottom)
{
    constexpr int shift = kPositionBits - kWeightBits;
    constexpr std::int32_t one = 1 << kWeightBits;
    const I zero = {};
    auto clamp = [&](I v, std::int32_t hi) {
        v = v > zero ? v : zero;
        return v < hi ? v : hi;
    };
    const I sx = clamp((px + (1 << (shift - 1))) >> shift, (source.width - 1) << kWeightBits);
    const I sy = clamp((py + (1 << (shift - 1))) >> shift, (source.height - 1) << kWeightBits);
    I ix = sx >> kWeightBits, iy = sy >> kWeightBits;
    I fx = sx & (one - 1), fy = sy & (one - 1);
    // On the last column (row) the pair starts one before, with the whole weight right
    // (a true comparison is -1 in every bit).
    const I edgeX = ix > source.width - 2, edgeY = iy > source.height - 2;
    ix += edgeX;
    iy += edgeY;
    fx += edgeX & one;
    fy += edgeY & one;
    const I at = iy * static_cast<std::int32_t>(source.stride) + (ix << 2);
    // Every factor is at most 1 << kWeightBits and so is every product's 16-bit half: one
    // 16-bit multiply gives left | right << 16 of a row at once.
    const I gx = one - fx, gy = one - fy;
    const U pair = U(gx | (fx << 16));
    const U upper = pair * U(gy | (gy << 16)), lower = pair * U(fy | (fy << 16));
    std::memcpy(offset, &at, sizeof(I));
    std::memcpy(top, &upper, sizeof(I));
    std::memcpy(bottom, &lower, sizeof(I));
}

// The small cells of a group, a bit a lane from cell `first` in `bad`, listed in `small`
// past `found`, leaving out those before `next` (already listed).
inline void ListSmall(unsigned bad, int first, int next, int* small, int& found)
{
    if (first < next)
        bad &= ~0u << (next - first);
    while (bad) {
        small[found++] = first + __builtin_ctz(bad);
        bad &= bad - 1;
    }
}

// The taps of a group of pixels of row y, in columns `columns`, from the corner planes of
// their cells (P is Planes or Planes16, I and U as for GroupTaps): pixel (x, y) shows the
// source at (x, y) plus the mean displacement of its cell's four corners.
template <typename I, typename U, typename P>
inline void CellTaps(const WarpBitmap& source, I columns, int y, const P& ul, const P& ur, const P& ll, const P& lr,
                     std::int32_t* offset, std::int32_t* top, std::int32_t* bottom)
{
    // Four times the mean corner displacement in 1/1024 pixel is the mean in 1/4096.
    const I px = ((columns << kPositionBits) + (I(ul.x) + I(ll.x))) + (I(ur.x) + I(lr.x));
    const I py = ((y << kPositionBits) + (I(ul.y) + I(ll.y))) + (I(ur.y) + I(lr.y));
    GroupTaps<I, U>(source, px, py, offset, top, bottom);
}

} // namespace

#if !defined(WARP_KERNELS_512) // KernelsAvx512.h has its own
int CheckRow(const WarpBitmap* shown, const WarpBitmap* source, const _VERTEX* upper, const _VERTEX* lower, int y,
             int x0, int n, int* small, bool upward)
{
    // The pairs of neighbours are read together only where both exist.
    if (shown && (source->width < 2 || source->height < 2))
        return CheckRowOne(shown, source, upper, lower, y, x0, n, small);
    const Int8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
    const __m256 least = _mm256_set1_ps(kMinCellArea);
    std::uint8_t* out = shown ? shown->bits + y * shown->stride : nullptr;
    Taps taps;
    if (source)
        taps.below = source->stride;
    int found = 0;
    // Runs of kRun: first the corner records laid out as x and y planes (a cell's
    // right-hand corners are then a plain load one place further on, not a second shuffle
    // of the records), then the cells checked and the taps of their pixels found, then the
    // pixels blended, so that the source reads of a whole run are in flight together.
    alignas(32) std::int32_t ux[kRun + 1], uy[kRun + 1], lx[kRun + 1], ly[kRun + 1];
    auto load = [](const std::int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
    // Cells before `next` are checked and drawn. The last few (fewer than eight after the
    // runs) are taken as the eight that end the row: those among them already done are
    // drawn again alike and not listed again.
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
        for (int k = 0; k < m; k += 8) {
            const Planes ul{load(ux + k), load(uy + k)}, ur{load(ux + k + 1), load(uy + k + 1)};
            const Planes ll{load(lx + k), load(ly + k)}, lr{load(lx + k + 1), load(ly + k + 1)};
            const int bad = _mm256_movemask_ps(_mm256_cmp_ps(CellAreas(ul, ur, ll, lr), least, _CMP_GT_OQ));
            ListSmall(~static_cast<unsigned>(bad) & 0xffu, start + k, next, small, found);
            if (out)
                CellTaps<Int8, UInt16x16>(*source, (start + k) + lane, y, ul, ur, ll, lr, taps.offset + k,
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
#endif

} // namespace warp::WARP_KERNEL_NS

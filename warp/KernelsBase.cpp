// The kernels for any x86-64 (SSE2) or other processor.
#define WARP_KERNEL_NS base
#include "warp/Kernels.h"

#include "warp/Dispatch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace warp::base {

// Table entries are two consecutive words, so index 3 reads words 6 and 7. The outputs must not
// overlap the table or the indices: __restrict promises the compiler this.
void LoadPairs(const std::int32_t* __restrict table, const int* __restrict index, int n, std::int32_t* __restrict first,
               std::int32_t* __restrict second)
{
    for (int k = 0; k < n; ++k) {
        first[k] = table[2 * index[k]];
        second[k] = table[2 * index[k] + 1];
    }
}

// Here `below` counts records of two words, not words; the wide version doubles it before using it
// as a word offset.
void Interpolate(const std::int32_t* __restrict pairs, const int* __restrict index, int below,
                 const float* __restrict fx, const float* __restrict fy, int n, float* __restrict x,
                 float* __restrict y)
{
    for (int k = 0; k < n; ++k)
        InterpolateOne(pairs, index[k], below, fx[k], fy[k], x[k], y[k]);
}

template <Kind K>
void MoveRun(const StepParams& p, int j, int from, int n, const std::int32_t* words, bool guarded,
             float* __restrict w, std::int32_t* __restrict nx, std::int32_t* __restrict ny)
{
    MoveRunPlain<K>(p, j, from, n, words, guarded, w, nx, ny);
}

// The direction goes unused: in KernelsWide.h it only picks which rows to prefetch, so it does not
// affect the result.
int CheckRow(const WarpBitmap* shown, const WarpBitmap* source, const _VERTEX* upper, const _VERTEX* lower, int y,
             int x0, int n, int* small, bool /*upward*/)
{
    return CheckRowOne(shown, source, upper, lower, y, x0, n, small);
}

#if defined(__SSE2__)

namespace {

// The four channels of one pixel as 32-bit sums of weight x value (weights total 1 << 14):
// left and right neighbours interleaved channel by channel, one multiply-add per row.
inline __m128i Pixel(const std::uint8_t* base, const Taps& t, int k)
{
    const __m128i zero = _mm_setzero_si128();
    const std::uint8_t* a = base + t.offset[k];
    const std::uint8_t* b = a + t.below;
    const int r = t.right;
    // Widening to 16 bits puts left and right of a channel side by side, matching the weight
    // word's left | right << 16.
    const __m128i upper = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(LoadPixel(a))),
                          _mm_cvtsi32_si128(static_cast<int>(LoadPixel(a + r)))),
        zero);
    const __m128i lower = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(LoadPixel(b))),
                          _mm_cvtsi32_si128(static_cast<int>(LoadPixel(b + r)))),
        zero);
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(upper, _mm_set1_epi32(t.top[k])),
                                      _mm_madd_epi16(lower, _mm_set1_epi32(t.bottom[k])));
    // Adding half of the total weight first rounds to nearest: values 10 and 11 at 8192 each sum
    // to 172032, plus 8192 gives 180224, and >> 14 yields 11.
    return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (2 * kWeightBits - 1))), 2 * kWeightBits);
}

} // namespace

// Each neighbour is loaded separately through t.right and t.below, so this needs no test like the
// wide version's that both exist.
void Blend(const WarpBitmap& source, const Taps& t, int n, std::uint8_t* dst)
{
    int k = 0;
    for (; k + 1 < n; k += 2) {
        const __m128i two = _mm_packs_epi32(Pixel(source.bits, t, k), Pixel(source.bits, t, k + 1));
        // Only the low eight bytes are stored, exactly two pixels, so nothing past pixel k + 1 is
        // written.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 4 * k), _mm_packus_epi16(two, two));
    }
    // An odd n leaves one pixel: with n = 5 the pairs cover 0 to 3 and this blends pixel 4.
    if (k < n)
        BlendOne(source.bits, t, k, dst + 4 * k);
}

#else

void Blend(const WarpBitmap& source, const Taps& t, int n, std::uint8_t* dst)
{
    for (int k = 0; k < n; ++k)
        BlendOne(source.bits, t, k, dst + 4 * k);
}

#endif

} // namespace warp::base

namespace warp {

const KernelTable& BaselineKernels()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference.
    static const KernelTable table = base::MakeTable("baseline");
    return table;
}

} // namespace warp

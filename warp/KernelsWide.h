// Interpolate, MoveRun, Blend and CheckRow written once for the vector sets, against a
// set's lanes: Lanes8 (warp/KernelsAvx2.h) and Lanes16 (warp/KernelsAvx512.h) have the same
// members, each made of the width's own intrinsics. Each set's file (KernelsAvx2.cpp,
// KernelsAvx512.cpp) includes this after its lanes and names the widest WideLanes, inside
// its own namespace. Every set does the same operations in the same order, so every set
// gives the same bytes.
#pragma once

#ifndef WARP_KERNEL_NS
#error "define WARP_KERNEL_NS and include a set's lanes (warp/KernelsAvx2.h) before warp/KernelsWide.h"
#endif

namespace warp::WARP_KERNEL_NS {

namespace {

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

// CellArea of a group of cells (L a set's lanes).
template <typename L>
inline typename L::F CellAreas(const Corners<typename L::I>& a, const Corners<typename L::I>& b,
                               const Corners<typename L::I>& c, const Corners<typename L::I>& d)
{
    auto f = [](typename L::I v) { return L::Floats(v); };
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
// their cells (I and U as for GroupTaps): pixel (x, y) shows the source at (x, y) plus the
// mean displacement of its cell's four corners.
template <typename I, typename U>
inline void CellTaps(const WarpBitmap& source, I columns, int y, const Corners<I>& ul, const Corners<I>& ur,
                     const Corners<I>& ll, const Corners<I>& lr, std::int32_t* offset, std::int32_t* top,
                     std::int32_t* bottom)
{
    // Four times the mean corner displacement in 1/1024 pixel is the mean in 1/4096.
    const I px = ((columns << kPositionBits) + (ul.x + ll.x)) + (ur.x + lr.x);
    const I py = ((y << kPositionBits) + (ul.y + ll.y)) + (ur.y + lr.y);
    GroupTaps<I, U>(source, px, py, offset, top, bottom);
}

// InterpolateOne at a group of points (L a set's lanes): the cells whose top-left records
// lie at pairs + 2 x cells (the lower pair `down` words further), weighed by wx and wy.
template <typename L>
inline void InterpolateGroup(const std::int32_t* pairs, typename L::I cells, std::ptrdiff_t down, typename L::F wx,
                             typename L::F wy, typename L::F& x, typename L::F& y)
{
    using F = typename L::F;
    // The displacements of the cells' corners, upper left, upper right, lower left and
    // lower right, as floats.
    Corners<F> ul, ur, ll, lr;
    // Where a field is smooth, the vertices of a group usually read cells side by side:
    // their records are then read with plain loads.
    const int first = cells[0];
    if (L::Equal(cells, first + L::IntLanes())) {
        const std::int32_t* a = pairs + 2 * static_cast<std::ptrdiff_t>(first);
        auto floats = [](const Corners<typename L::I>& c) { return Corners<F>{L::Floats(c.x), L::Floats(c.y)}; };
        ul = floats(L::Displacements(a));
        ur = floats(L::Displacements(a + 2));
        ll = floats(L::Displacements(a + down));
        lr = floats(L::Displacements(a + down + 2));
    } else {
        alignas(64) int index[L::count];
        L::Store(index, cells);
        const std::int32_t* at[L::count];
        for (int m = 0; m < L::count; ++m)
            at[m] = pairs + 2 * static_cast<std::ptrdiff_t>(index[m]);
        L::Transposed(at, 0, ul, ur);
        L::Transposed(at, down, ll, lr);
    }
    auto lerp = [](F a, F b, F f) { return a + (b - a) * f; };
    x = lerp(lerp(ul.x, ur.x, wx), lerp(ll.x, lr.x, wx), wy);
    y = lerp(lerp(ul.y, ur.y, wx), lerp(ll.y, lr.y, wx), wy);
}

// Pixels k + m, k + m + 1 of each group of four (m is 0 or 2) as 16-bit channels. Each
// pair is interleaved left with right channel by channel, so that one 16-bit multiply-add
// per row weighs both neighbours, exactly as BlendOne does; each 128-bit lane's weights
// come from its own four, spread within the lane.
template <typename L, int M>
inline typename L::I BlendPairs(const std::uint8_t* base, const Taps& t, int k)
{
    using I = typename L::I;
    const I upper = L::PixelPairs(base, t.offset + k + M, 0);
    const I lower = L::PixelPairs(base, t.offset + k + M, t.below);
    const I top = L::LoadUnaligned(t.top + k);
    const I bottom = L::LoadUnaligned(t.bottom + k);
    constexpr int even = M * 0x55, odd = (M + 1) * 0x55;
    constexpr std::int32_t round = 1 << (2 * kWeightBits - 1);
    // Pixels k + m of each group of four from the low halves of each lane, the next ones
    // from the high.
    const I first = L::MultiplyAdd(L::LowBytes(upper), L::template Shuffle<even>(top)) +
                    L::MultiplyAdd(L::LowBytes(lower), L::template Shuffle<even>(bottom));
    const I second = L::MultiplyAdd(L::HighBytes(upper), L::template Shuffle<odd>(top)) +
                     L::MultiplyAdd(L::HighBytes(lower), L::template Shuffle<odd>(bottom));
    return L::Pack((first + round) >> (2 * kWeightBits), (second + round) >> (2 * kWeightBits));
}

// Pixels k .. k + count - 1 of the taps to dst (both neighbours of each pair exist).
template <typename L>
inline void BlendGroup(const std::uint8_t* base, const Taps& t, int k, std::uint8_t* dst)
{
    L::StoreUnaligned(reinterpret_cast<std::int32_t*>(dst),
                      L::PackBytes(BlendPairs<L, 0>(base, t, k), BlendPairs<L, 2>(base, t, k)));
}

} // namespace

// The field read of ComposeRun, eight points at a time on every set.
void Interpolate(const std::int32_t* __restrict pairs, const int* __restrict index, int below,
                 const float* __restrict fx, const float* __restrict fy, int n, float* __restrict x,
                 float* __restrict y)
{
    using L = Lanes8;
    const std::ptrdiff_t down = 2 * static_cast<std::ptrdiff_t>(below);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        L::F vx, vy;
        InterpolateGroup<L>(pairs, L::LoadUnaligned(index + k), down, L::LoadUnaligned(fx + k),
                            L::LoadUnaligned(fy + k), vx, vy);
        L::StoreUnaligned(x + k, vx);
        L::StoreUnaligned(y + k, vy);
    }
    for (; k < n; ++k)
        InterpolateOne(pairs, index[k], below, fx[k], fy[k], x[k], y[k]);
}

// MoveRunPlain a group of lanes at a time, operation for operation as the plain loops, in
// three passes over the run: each pass's groups are independent of one another, so that
// the processor works on several at once while one waits for its table or field reads
// (the whole chain for one group would keep it waiting on each read in turn). With
// sixteen lanes, a run of a multiple of eight that is not one of sixteen ends with a group
// whose last eight lanes compute vertices past the run that are neither read from the
// mesh nor kept.
template <Kind K>
void MoveRun(const StepParams& p, int j, int from, int n, const std::int32_t* words, bool guarded,
             float* __restrict w, std::int32_t* __restrict nx, std::int32_t* __restrict ny)
{
    using L = WideLanes;
    using F = L::F;
    using I = L::I;
    // The output arrays hold kRun, and a last group ends within it.
    static_assert(kRun % L::count == 0);
    if (n % 8 != 0 || n > kRun) {
        MoveRunPlain<K>(p, j, from, n, words, guarded, w, nx, ny);
        return;
    }
    const F lane = L::FloatLanes();
    const float rowY = static_cast<float>(j - p.wholeY) - p.fracY;
    const F x0 = L::All(static_cast<float>(from - p.wholeX) - p.fracX);
    // Vertex k + lane of the run, as a float, and its offset from the brush centre.
    auto column = [&](int k) { return L::All(static_cast<float>(k)) + lane; };
    // The brush weight's place in the table (Weights, Falloff).
    alignas(64) int entry[kRun];
    alignas(64) float frac[kRun], r2[kRun];
    for (int k = 0; k < n; k += L::count)
        WeightPlaces<F, I>(p, x0 + column(k), rowY, entry + k, frac + k, r2 + k);
    // The weight (times protection's share), the move (LensRun, DragRun) and where it
    // reads the old field (ComposeRun).
    alignas(64) int cell[kRun];
    alignas(64) float fx[kRun], fy[kRun], vx[kRun], vy[kRun];
    const std::int32_t* table = reinterpret_cast<const std::int32_t*>(p.weights);
    const MoveRunConstants constants(p, j, from);
    for (int k = 0; k < n; k += L::count) {
        F value, slope;
        L::TablePairs(table, entry + k, value, slope);
        I level;
        if (guarded) {
            const Corners<I> bits = L::Words(words + 2 * k, n - k);
            level = ProtectionLevel(bits.x, bits.y);
        }
        const MoveLanes<F, I> m = MoveGroup<K>(constants, column(k), value, slope, L::Load(frac + k),
                                               L::Load(r2 + k), guarded ? &level : nullptr);
        L::StoreUnaligned(w + k, m.weight);
        L::Store(fx + k, m.fx);
        L::Store(fy + k, m.fy);
        L::Store(cell + k, m.cell);
        L::Store(vx + k, m.mx);
        L::Store(vy + k, m.my);
    }
    // The old field there, plus the move, rounded to whole units.
    const std::ptrdiff_t down = 2 * static_cast<std::ptrdiff_t>(p.readStride);
    const F unit = L::All(kUnitsPerPixel);
    for (int k = 0; k < n; k += L::count) {
        F x, y;
        InterpolateGroup<L>(p.read, L::Load(cell + k), down, L::Load(fx + k), L::Load(fy + k), x, y);
        L::StoreUnaligned(nx + k, L::RoundUnits(L::Load(vx + k) * unit + x));
        L::StoreUnaligned(ny + k, L::RoundUnits(L::Load(vy + k) * unit + y));
    }
}

void Blend(const WarpBitmap& source, const Taps& t, int n, std::uint8_t* dst)
{
    int k = 0;
    // Pairs can be read together only where both neighbours exist.
    if (t.right == 4 && t.below != 0) {
        for (; k + WideLanes::count <= n; k += WideLanes::count)
            BlendGroup<WideLanes>(source.bits, t, k, dst + 4 * k);
        if constexpr (WideLanes::count > Lanes8::count)
            for (; k + Lanes8::count <= n; k += Lanes8::count)
                BlendGroup<Lanes8>(source.bits, t, k, dst + 4 * k);
    }
    for (; k < n; ++k)
        BlendOne(source.bits, t, k, dst + 4 * k);
}

int CheckRow(const WarpBitmap* shown, const WarpBitmap* source, const _VERTEX* upper, const _VERTEX* lower, int y,
             int x0, int n, int* small, bool upward)
{
    using L = WideLanes;
    using I = L::I;
    // The pairs of neighbours are read together only where both exist.
    if (shown && (source->width < 2 || source->height < 2))
        return CheckRowOne(shown, source, upper, lower, y, x0, n, small);
    const I lane = L::IntLanes();
    const L::F least = L::All(kMinCellArea);
    std::uint8_t* out = shown ? shown->bits + y * shown->stride : nullptr;
    Taps taps;
    if (source)
        taps.below = source->stride;
    int found = 0;
    // Runs of kRun: first the corner records laid out as x and y planes (a cell's
    // right-hand corners are then a plain load one place further on, not a second shuffle
    // of the records), then the cells checked and the taps of their pixels found a group
    // at a time (with sixteen lanes, the last eight of a run alone), then the pixels
    // blended, so that the source reads of a whole run are in flight together. The planes
    // keep room for a group's reads past the run; those lanes are never kept. (A group of
    // taps ends within kRun.)
    static_assert(kRun % L::count == 0);
    alignas(64) std::int32_t ux[kRun + L::count], uy[kRun + L::count], lx[kRun + L::count], ly[kRun + L::count];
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
        L::CornerPlanes(&upper[start].x, &lower[start].x, m, ux, uy, lx, ly);
        auto load = [](const std::int32_t* p) { return L::LoadUnaligned(p); };
        for (int k = 0; k < m; k += L::count) {
            const Corners<I> ul{load(ux + k), load(uy + k)}, ur{load(ux + k + 1), load(uy + k + 1)};
            const Corners<I> ll{load(lx + k), load(ly + k)}, lr{load(lx + k + 1), load(ly + k + 1)};
            const unsigned large = L::Greater(CellAreas<L>(ul, ur, ll, lr), least);
            ListSmall(~large & (m - k >= L::count ? L::every : Lanes8::every), start + k, next, small, found);
            if (out)
                CellTaps<I, L::U>(*source, (start + k) + lane, y, ul, ur, ll, lr, taps.offset + k, taps.top + k,
                                  taps.bottom + k);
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

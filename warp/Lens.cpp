#include "warp/Lens.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace warp {

namespace {

// Beyond its even part (a share `even` of the radius, where the magnification is the
// centre's) the lens keeps a share q of the centre's (log) magnification that falls as a
// raised cosine over the logarithm of the radius, which spreads Grow's squeeze (Shrink's
// stretch) over the whole ring.
//
// Grow: held still at strength 0.8 the centre's linear magnification M grows as
// d(ln M)/dtick = kGrowRate / M^2.6, about 1.27 after 1 s of 50 ms ticks, 1.65 after 3 s
// and 2.4 after 10 s; there no direction is squeezed below 0.72, and at a quarter of the
// radius the magnification is within 1.35 times the centre's.
constexpr double kGrowEven = 0.17;
constexpr double kGrowRate = 0.0168;
constexpr double kGrowSlowing = 2.6;
// Shrink approaches a limit, d(ln M)/dtick = kShrinkRate (1 - ln M / ln kShrinkLimit) with M
// the reduction: about 1 / 1.28 after 1 s, 1 / 1.7 after 3 s and 1 / 2.05 after 10 s. A
// wider even part keeps a quarter of the radius near the centre's reduction; the limit
// keeps the ring's stretch moderate (at most about 2.2) and the map one-to-one.
constexpr double kShrinkEven = 0.18;
constexpr double kShrinkRate = 0.0150;
constexpr double kShrinkLimit = 2.1;
constexpr double kProgramStrength = 0.8;
// Samples of the lens over the radius (the step's move between them is linear, which
// leaves the magnifications unchanged to two decimals against twice as many, at half the
// cost of a tick's table), and entries of the step's weight table.
constexpr int kSamples = 512;
constexpr int kTableSize = 1024;

using Shares = std::array<double, kSamples + 1>;

Shares MakeShares(double even)
{
    Shares s{};
    for (int k = 0; k <= kSamples; ++k) {
        const double x = static_cast<double>(k) / kSamples;
        double q = 0.0;
        if (x <= even)
            q = 1.0;
        else if (x < 1.0)
            q = 0.5 * (1.0 + std::cos(M_PI * std::log(x / even) / std::log(1.0 / even)));
        s[static_cast<std::size_t>(k)] = q;
    }
    return s;
}

const Shares& SharesFor(LensKind kind)
{
    static const Shares grow = MakeShares(kGrowEven), shrink = MakeShares(kShrinkEven);
    return kind == LensKind::Grow ? grow : shrink;
}

// exp(t) for the small t of a tick's change of the log magnification (times a share): the
// Taylor series to t^7, within about 1e-16 for |t| <= 0.05, at a fraction of the library's
// cost.
double SmallExp(double t)
{
    if (!(std::abs(t) <= 0.05))
        return std::exp(t);
    double sum = 1.0, term = 1.0;
    for (int n = 1; n <= 7; ++n) {
        term *= t / n;
        sum += term;
    }
    return sum;
}

// 1 / k for the samples k = 1 .. kSamples (0 for k = 0).
const std::array<double, kSamples + 1>& Inverses()
{
    static const std::array<double, kSamples + 1> inverses = [] {
        std::array<double, kSamples + 1> v{};
        for (int k = 1; k <= kSamples; ++k)
            v[static_cast<std::size_t>(k)] = 1.0 / k;
        return v;
    }();
    return inverses;
}

// Where each entry of a step's table lies among the samples over the radius (the table
// runs over the squared radius): sample k and the fraction f toward the next.
struct TablePlace {
    int k;
    double f;
};

const std::array<TablePlace, kTableSize>& TablePlaces()
{
    static const std::array<TablePlace, kTableSize> places = [] {
        std::array<TablePlace, kTableSize> p{};
        for (int i = 0; i < kTableSize; ++i) {
            const double x = std::sqrt(static_cast<double>(i) / kTableSize) * kSamples;
            const int k = std::min(static_cast<int>(x), kSamples - 1);
            p[static_cast<std::size_t>(i)] = {k, x - k};
        }
        return p;
    }();
    return places;
}

} // namespace

LensStep MakeLensStep(LensKind kind, double magnification, float strength)
{
    LensStep step;
    if (!(magnification > 0.0) || !std::isfinite(magnification) || !(strength > 0.0f))
        return step;
    const double pace = std::min(static_cast<double>(strength), 1.0) / kProgramStrength;
    // The lens the map holds now (none where it already shows the other way), and the next.
    const bool grow = kind == LensKind::Grow;
    const double lnM = std::max(grow ? std::log(magnification) : -std::log(magnification), 0.0);
    double next;
    if (grow) {
        next = lnM + kGrowRate * pace * std::exp(-kGrowSlowing * lnM);
    } else {
        const double limit = std::log(kShrinkLimit);
        if (!(lnM < limit))
            return step;
        next = std::min(lnM + kShrinkRate * pace * (1.0 - lnM / limit), limit);
    }
    const double theta = grow ? -lnM : lnM, thetaNext = grow ? -next : next;
    // The move phi = F_theta^-1 o F_next (both increasing from 0 to 1 on [0, 1]), sampled:
    // the point at x shows next what the point at phi(x) shows now.
    const Shares& shares = SharesFor(kind);
    std::array<double, kSamples + 1> now{}, scale{}, share{}, inverseGap{};
    // exp(theta s) over the samples; the even part (s = 1) and the rim (s = 0) take one value
    // each. The next step's exp(thetaNext s) differs by exp((thetaNext - theta) s), a small
    // change (SmallExp).
    const double whole = std::exp(theta), change = thetaNext - theta;
    for (int k = 0; k <= kSamples; ++k) {
        const double s = shares[static_cast<std::size_t>(k)];
        scale[static_cast<std::size_t>(k)] = s == 1.0 ? whole : (s == 0.0 ? 1.0 : std::exp(theta * s));
        now[static_cast<std::size_t>(k)] = static_cast<double>(k) / kSamples * scale[static_cast<std::size_t>(k)];
    }
    // Divisions are slow and the search below would wait on each: the gaps' inverses are
    // taken beforehand, all at once.
    for (int k = 0; k < kSamples; ++k)
        inverseGap[static_cast<std::size_t>(k)] =
            1.0 / (now[static_cast<std::size_t>(k + 1)] - now[static_cast<std::size_t>(k)]);
    const auto& inverse = Inverses();
    share[0] = SmallExp(change) - 1.0; // the even part is a plain scaling
    int j = 0;
    for (int k = 1; k <= kSamples; ++k) {
        const double x = static_cast<double>(k) / kSamples;
        const double s = shares[static_cast<std::size_t>(k)];
        const double y = x * (scale[static_cast<std::size_t>(k)] * SmallExp(change * s));
        while (j < kSamples - 1 && now[static_cast<std::size_t>(j + 1)] <= y)
            ++j;
        const double t = (y - now[static_cast<std::size_t>(j)]) * inverseGap[static_cast<std::size_t>(j)];
        // phi / x - 1, with phi = (j + t) / kSamples and x = k / kSamples.
        share[static_cast<std::size_t>(k)] =
            (static_cast<double>(j) + std::clamp(t, 0.0, 1.0)) * inverse[static_cast<std::size_t>(k)] - 1.0;
    }
    share[kSamples] = 0.0;
    // The table over the squared radius, as magnitudes (the sign goes with the step).
    step.tableSize = kTableSize;
    step.sign = grow ? -1.0f : 1.0f;
    step.table.resize(2 * static_cast<std::size_t>(kTableSize));
    const auto& places = TablePlaces();
    auto at = [&](int i) {
        if (i >= kTableSize)
            return 0.0f;
        const auto [k, f] = places[static_cast<std::size_t>(i)];
        const double v = share[static_cast<std::size_t>(k)] * (1.0 - f) + share[static_cast<std::size_t>(k + 1)] * f;
        return static_cast<float>(std::abs(v));
    };
    float here = at(0), largest = 0.0f;
    for (int i = 0; i < kTableSize; ++i) {
        const float following = at(i + 1);
        step.table[2 * static_cast<std::size_t>(i)] = here;
        step.table[2 * static_cast<std::size_t>(i) + 1] = following - here;
        largest = std::max(largest, here);
        here = following;
    }
    step.largestShare = largest;
    return step;
}

} // namespace warp

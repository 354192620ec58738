#include "warp/WarpImage.h"

#include "warp/Stroke.h"

#include <cmath>
#include <new>
#include <optional>

namespace {

// Share of the displacement Reconstruct removes per step at full weight, and its steady
// pull per step at full weight as a share of the brush radius: the pull ends what the
// share alone would only approach, out to the brush's soft rim.
constexpr float kReconstructShare = 0.25f;
constexpr float kReconstructPull = 0.05f;
// Protection rises twice as fast as the brush weight, so that the inner part of a dab
// is fully protected after a few steps while its rim stays soft.
constexpr float kProtectGain = 2.0f;

bool Usable(const WarpBitmap& a)
{
    return a.bits && a.width >= 1 && a.height >= 1 && a.stride >= 4 * static_cast<std::ptrdiff_t>(a.width);
}

void Apply(const warp::Mesh& mesh, const WarpBitmap& shown, const WarpBitmap& source, _VERTEX* scratch,
           const float* falloff, WarpRect from, WarpRect to, DistortType kind, float strength,
           std::optional<warp::MirrorLine> mirror)
{
    using namespace warp;
    Stroke stroke(mesh, scratch, falloff, to.width, strength, Pictures{&shown, &source});
    if (mirror)
        stroke.mirrorAcross(*mirror);
    const Point a{static_cast<double>(from.x), static_cast<double>(from.y)};
    const Point b{static_cast<double>(to.x), static_cast<double>(to.y)};

    switch (kind) {
    case DistortGrow:
        stroke.lens(b, LensKind::Grow);
        break;
    case DistortShrink:
        stroke.lens(b, LensKind::Shrink);
        break;
    case DistortDrag:
        stroke.drag(a, b);
        break;
    case DistortReconstruct:
        stroke.reconstruct(b, kReconstructShare, kReconstructPull);
        break;
    case DistortProtect:
    case DistortUnprotect:
        // Protection moves nothing, so nothing needs redrawing.
        stroke.protect(a, b, kProtectGain, kind == DistortProtect);
        break;
    default:
        break;
    }
}

void Run(const WarpBitmap& shown, const WarpBitmap& source, _VERTEX* offsets, _VERTEX* scratch,
         const float* falloff, WarpRect from, WarpRect to, DistortType kind, float strength,
         std::optional<warp::MirrorLine> mirror)
{
    using namespace warp;
    if (!Usable(shown) || !Usable(source) || shown.width != source.width ||
        shown.height != source.height || !offsets || !scratch || !falloff || to.width < 1 ||
        !std::isfinite(strength))
        return;
    const Mesh mesh{offsets, shown.width + 1, shown.height + 1};
    // A step has no way to report failure; running out of memory for its small work
    // lists leaves it undone (or half done) rather than taking the program down.
    try {
        Apply(mesh, shown, source, scratch, falloff, from, to, kind, strength, mirror);
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

void WarpImage(const WarpBitmap& shown, const WarpBitmap& source, _VERTEX* offsets,
               _VERTEX* scratch, const float* falloff, WarpRect from, WarpRect to,
               DistortType kind, float strength)
{
    Run(shown, source, offsets, scratch, falloff, from, to, kind, strength, std::nullopt);
}

void WarpImageMirrored(const WarpBitmap& shown, const WarpBitmap& source, _VERTEX* offsets,
                       _VERTEX* scratch, const float* falloff, WarpRect from, WarpRect to,
                       DistortType kind, float strength, int axisTwice)
{
    Run(shown, source, offsets, scratch, falloff, from, to, kind, strength, warp::MirrorLine{axisTwice});
}

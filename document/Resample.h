// High-quality whole-picture scaling: a separable bicubic filter whose support widens with
// the reduction, so strong down-scaling averages every source pixel instead of skipping some.
#pragma once

class QImage;

namespace klvr {

// The largest result the resampler makes (200 million pixels); larger ones are refused.
constexpr long long kMaxResampledBytes = 800'000'000;

// Scales `source` to width x height. Transparent pixels are composited over black; the
// result is an opaque Format_RGB32 picture. Null when it would be larger than
// kMaxResampledBytes or there is not enough memory.
QImage resampleBicubic(const QImage& source, int width, int height);

} // namespace klvr

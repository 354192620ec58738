// High-quality whole-picture scaling: a separable bicubic filter whose support widens with
// the reduction, so strong down-scaling averages every source pixel instead of skipping some.
#pragma once

class QImage;

namespace klvr {

// Scales `source` to width x height. Transparent pixels are composited over black; the
// result is an opaque Format_RGB32 picture.
QImage resampleBicubic(const QImage& source, int width, int height);

} // namespace klvr

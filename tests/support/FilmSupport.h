// Film tests: a warped job to film, the picture a film frame should show, and the film
// decoded again with GStreamer.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class CKelvaraDoc;

namespace klvr {
class FrameState;
class Prompt;
} // namespace klvr

namespace klvr::test {

// The codec's error, measured: VP8 at the bit rate the encoder chooses, decoded with the exact
// BT.601 formula, leaves a mean error (colour bytes, 0 .. 255) of 1.6 on the held frames of
// the textured 160 x 120 test portrait and at most 2.42 on the moving ones. A third more
// leaves room for other builds of libvpx and stays below half the distance of the half-way
// frame from either end (6.7 and 7.0 on this job), so a frame that matches tells its amount.
inline constexpr double kCodecTolerance = 3.2;
// 256 colours a frame (median cut): measured 3.50 on every checked frame of the same film.
inline constexpr double kGifTolerance = 4.5;

// A job of `size` on a photo-like picture (gradients, shapes, seeded fine texture) with warp
// strokes of several kinds across its middle; with `painted`, a painted line over the warp.
std::unique_ptr<CKelvaraDoc> warpedJob(QSize size, FrameState& frame, Prompt& prompt, bool painted);

// The warp source drawn through the job's mesh with every displacement times `amount`, over
// the whole picture with the detail-keeping filter: what a film frame at `amount` shows
// where nothing was painted.
QImage renderedWithDisplacement(const CKelvaraDoc& doc, double amount);

// The frames of a WebM film, decoded with GStreamer (32-bit pixels); empty when it cannot be.
std::vector<QImage> decodeWebm(const QString& path);

// The mean absolute difference of the colour bytes of two pictures of one size (0 .. 255).
double meanDifference(const QImage& a, const QImage& b);

} // namespace klvr::test

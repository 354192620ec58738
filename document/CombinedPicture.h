// The combined picture of an image set: the original and the edited picture side by side on
// white, with the three watermark texts drawn in the inverse colour of what lies beneath.
#pragma once

#include "common/Settings.h"

#include <QImage>
#include <QString>

namespace klvr {

// The white gap between the two pictures, in pixels.
constexpr int kCombinedGap = 8;

// (2W + 8) x H for pictures of W x H.
QSize combinedSize(QSize pictureSize);

// Builds the combined picture (Format_RGB32) from two pictures of the same size.
QImage BuildCombinedPicture(const QImage& original, const QImage& edited, const WatermarkTexts& texts);

} // namespace klvr

// The combined picture of an image set: the original and the edited picture side by side on
// white, with the three watermark texts drawn in the inverse colour of what lies beneath.
#pragma once

#include <QImage>
#include <QString>

namespace klvr {

struct WatermarkTexts {
    QString topLeft;
    QString topRight;
    QString bottomCenter;
};

class Settings;

// The texts as the settings store keeps them ("BEFORE", "AFTER" and nothing by default).
WatermarkTexts storedWatermarks(const Settings& settings);

// The white gap between the two pictures, in pixels.
constexpr int kCombinedGap = 8;

// (2W + 8) x H for pictures of W x H.
QSize combinedSize(QSize pictureSize);

// Builds the combined picture (Format_RGB32) from two pictures of the same size.
QImage BuildCombinedPicture(const QImage& original, const QImage& edited, const WatermarkTexts& texts);

} // namespace klvr

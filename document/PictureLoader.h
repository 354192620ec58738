// Decoding a picture file for a new job: upright (EXIF orientation), in sRGB (embedded
// colour profile applied), and already scaled to its fitted size.
#pragma once

#include <QImage>
#include <QString>

namespace klvr {

// The picture at `path` fitted into `maxSize`, as an opaque Format_RGB32 picture; a null
// picture when the file cannot be decoded or would fit to a side of zero pixels.
// Very large JPEG files are decoded at a reduced scale first, so they open quickly.
QImage loadFittedPicture(const QString& path, int maxSize);

// Builds the job's picture of width x height from a decoded picture (high-quality scaling,
// or a plain copy when the size already matches).
QImage fitPicture(const QImage& decoded, int width, int height);

} // namespace klvr

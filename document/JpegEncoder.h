// Encoding pictures as JPEG straight through libjpeg-turbo: the encoder takes the 32-bit
// rows as they lie in memory, with no converted copy, and writes the same bytes as Qt's
// JPEG writer at the same quality.
#pragma once

#include <QString>

class QImage;
class QIODevice;

namespace klvr {

// True when `picture` can go through encodeJpeg: an opaque 32-bit picture without text
// keys (which Qt's writer would add as comments); its colour profile goes into the file.
bool directlyEncodable(const QImage& picture);

// Writes `picture` (directlyEncodable) as a baseline JPEG of `quality` (1 to 100) to
// `device`. False with the reason when the encoder failed; whether the device took every
// byte is the caller's to check.
bool encodeJpeg(const QImage& picture, int quality, QIODevice& device, QString* reason = nullptr);

} // namespace klvr

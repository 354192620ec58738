// The memory a decoder needs beside the picture it produces, read from the file's header
// before anything is decoded. A progressive JPEG, or one whose first scan holds only some of
// its colour components, keeps every coefficient of the whole picture until its last scan,
// whatever scale it is decoded at: two bytes a sample at full size.
#pragma once

#include <QtGlobal>

class QIODevice;

namespace klvr {

// The bytes of the whole-picture coefficient buffers a JPEG decoder allocates for the file in
// `device` (0 for a JPEG decoded row by row, or when the device holds no JPEG). The device's
// position is put back where it was.
qint64 jpegCoefficientBytes(QIODevice& device);

} // namespace klvr

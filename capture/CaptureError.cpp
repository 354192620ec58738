/*
 * Formats camera failures as report text and shows any capture error through the prompt.
 */
#include "capture/CaptureError.h"

#include "common/Prompt.h"
#include "capture/Camera.h"

namespace klvr {

CaptureError CaptureError::status(const QString& unit, int line, const CameraFailure& failure)
{
    // The cast shows a negative code as its bit pattern: -1 becomes 0xFFFFFFFF.
    return {QString::asprintf("File: %s\nLine: %i\n%s\n0x%X", qUtf8Printable(unit), line,
                              qUtf8Printable(failure.text), static_cast<unsigned>(failure.code))};
}

void reportCaptureError(Prompt& prompt, const CaptureError& error)
{
    prompt.message(Prompt::Icon::Error, error.message);
}

} // namespace klvr

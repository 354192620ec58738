// The error report of the webcam code: a failure of the camera layer names the unit and the
// step that failed, the camera layer's own description and its code; a few checks of our own
// report a plain text instead. Both are shown in a message box with the error icon.
#pragma once

#include <QString>

namespace klvr {

class Prompt;
struct CameraFailure;

struct CaptureError {
    QString message;

    // "File: <unit>\nLine: <line>\n<description>\n0x<code in hex>".
    static CaptureError status(const QString& unit, int line, const CameraFailure& failure);
    static CaptureError text(const QString& text) { return {text}; }
};

void reportCaptureError(Prompt& prompt, const CaptureError& error);

} // namespace klvr

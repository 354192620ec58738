// Fitting a new picture into the maximum image size.
#pragma once

namespace klvr {

// Scales width and height down in place so that the larger side is at most `maxSize`,
// keeping the aspect ratio through a double-precision ratio and truncating. Pictures are
// never enlarged; a very long thin picture can fit to a side of 0.
void FitToMaxImageSize(int& width, int& height, int maxSize);

} // namespace klvr

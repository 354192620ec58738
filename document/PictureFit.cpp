/*
 * Shrinks a width and height to a maximum side, leaving sizes already within it untouched.
 */
#include "document/PictureFit.h"

namespace klvr {

void FitToMaxImageSize(int& width, int& height, int maxSize)
{
    // Taken before either side changes: 3000 x 2000 with maxSize 1000 gives 1.5, so 1000 x 666.
    const double ratio = static_cast<double>(width) / static_cast<double>(height);
    if (width > height) {
        if (width > maxSize) {
            width = maxSize;
            height = static_cast<int>(maxSize / ratio);
        }
    } else if (height > width) {
        if (height > maxSize) {
            height = maxSize;
            width = static_cast<int>(maxSize * ratio);
        }
    } else if (width > maxSize) {
        width = height = maxSize;
    }
}

} // namespace klvr

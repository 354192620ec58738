#include "film/FilmTiming.h"

#include <algorithm>
#include <cmath>

namespace klvr::film {
namespace {

// Smooth start and stop: the speed rises and falls as a cosine would, symmetric about 1/2.
double ease(double u)
{
    u = std::clamp(u, 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

} // namespace

int frameCount(const FilmOptions& options)
{
    return std::max(2, int(std::lround(options.seconds * options.framesPerSecond)));
}

double amountAt(int index, int count, bool thereAndBack)
{
    if (count < 2)
        return 0.0;
    if (thereAndBack) {
        const double p = double(index) / count;
        if (p < 1.0 / 6.0)
            return 0.0;
        if (p < 0.5)
            return ease((p - 1.0 / 6.0) * 3.0);
        if (p < 2.0 / 3.0)
            return 1.0;
        return ease(1.0 - (p - 2.0 / 3.0) * 3.0);
    }
    // Index and count - 1 - index lie symmetric, so an odd count has its middle at 1/2.
    const int hold = int(std::lround(count / 6.0));
    const int moving = count - 1 - 2 * hold;
    if (moving <= 0)
        return ease(double(index) / (count - 1));
    return ease(double(index - hold) / moving);
}

QSize filmSize(QSize working, int width)
{
    if (width <= 0 || width >= working.width() || working.isEmpty())
        return working;
    const int height = std::max(1, int(std::lround(double(width) * working.height() / working.width())));
    return {width, height};
}

} // namespace klvr::film

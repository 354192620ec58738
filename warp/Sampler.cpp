/*
 * Forwards a row of sample positions to the sample kernel of the active set.
 */
#include "warp/Sampler.h"

#include "warp/Dispatch.h"

namespace warp {

void SampleRow(const WarpBitmap& source, const std::int32_t* px, const std::int32_t* py, int count,
               std::uint8_t* dst)
{
    ActiveKernels().sample(source, px, py, count, dst);
}

} // namespace warp

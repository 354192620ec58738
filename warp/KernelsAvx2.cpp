// The kernels for processors with AVX2: this file alone is compiled with -mavx2, and its
// functions run only after the processor was asked (Dispatch.cpp).
#define WARP_KERNEL_NS avx2
#include "warp/Kernels.h"

#include "warp/Dispatch.h"

#if defined(__AVX2__)
#include "warp/KernelsAvx2.h"

namespace warp::avx2 {
using WideLanes = Lanes8;
} // namespace warp::avx2

#include "warp/KernelsWide.h"
#endif

namespace warp {

const KernelTable* Avx2Kernels()
{
#if defined(__AVX2__)
    static const KernelTable table = avx2::MakeTable("avx2");
    return &table;
#else
    return nullptr; // not an x86 build with AVX2 available to the compiler
#endif
}

} // namespace warp

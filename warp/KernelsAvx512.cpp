// The kernels for processors with AVX-512 (F, VL, BW, DQ): those of KernelsAvx2.cpp, with
// the loops the compiler vectorises on sixteen lanes and the kernels of KernelsWide.h on
// the sixteen lanes of KernelsAvx512.h. Chosen at run time only where the processor has
// these sets (Dispatch.cpp); the operations, and so the bytes, are those of every set.
#define WARP_KERNEL_NS avx512

// GCC 12 takes the undefined upper half of a widening cast (_mm512_castsi256_si512) for a read
// of an uninitialised value, and reports it where the intrinsic is defined, which no pragma
// around the kernels reaches; this unit includes nothing after the kernels, so it says so once.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "warp/Kernels.h"

#include "warp/Dispatch.h"

#if defined(__AVX2__) && defined(__AVX512F__) && defined(__AVX512VL__) && defined(__AVX512BW__) && \
    defined(__AVX512DQ__)
#define WARP_KERNELS_512
#include "warp/KernelsAvx2.h"
#include "warp/KernelsAvx512.h"

namespace warp::avx512 {
using WideLanes = Lanes16;
} // namespace warp::avx512

#include "warp/KernelsWide.h"
#endif

namespace warp {

const KernelTable* Avx512Kernels()
{
#if defined(WARP_KERNELS_512)
    static const KernelTable table = avx512::MakeTable("avx512");
    return &table;
#else
    return nullptr; // not an x86 build with AVX-512 available to the compiler
#endif
}

} // namespace warp

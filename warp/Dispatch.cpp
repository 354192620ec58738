#include "warp/Dispatch.h"

#include <atomic>

namespace warp {

namespace {

std::atomic<KernelChoice> g_kernels{KernelChoice::Automatic};
std::atomic<int> g_bands{0};

} // namespace

bool Avx2Usable()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool usable = Avx2Kernels() != nullptr && __builtin_cpu_supports("avx2");
    return usable;
#else
    return false;
#endif
}

const KernelTable& ActiveKernels()
{
    const KernelChoice choice = g_kernels.load(std::memory_order_relaxed);
    if (choice != KernelChoice::Baseline && Avx2Usable())
        return *Avx2Kernels();
    return BaselineKernels();
}

void ChooseKernels(KernelChoice choice)
{
    g_kernels.store(choice, std::memory_order_relaxed);
}

void ChooseBands(int bands)
{
    g_bands.store(bands < 0 ? 0 : bands, std::memory_order_relaxed);
}

int ChosenBands()
{
    return g_bands.load(std::memory_order_relaxed);
}

} // namespace warp

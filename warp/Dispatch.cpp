/*
 * Two process-wide atomics hold the pinned kernel choice and band count, and each ActiveKernels
 * call turns the current choice into a table, trying AVX-512, then AVX2, then the baseline.
 */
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
    // Worked out once, on the first call, and kept for the life of the process.
    static const bool usable = Avx2Kernels() != nullptr && __builtin_cpu_supports("avx2");
    return usable;
#else
    return false;
#endif
}

bool Avx512Usable()
{
#if defined(__x86_64__) || defined(__i386__)
    // The processor test also asks whether the system saves the AVX-512 registers.
    static const bool usable = Avx512Kernels() != nullptr && Avx2Usable() && __builtin_cpu_supports("avx512f") &&
                               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
                               __builtin_cpu_supports("avx512dq");
    return usable;
#else
    return false;
#endif
}

const KernelTable& ActiveKernels()
{
    const KernelChoice choice = g_kernels.load(std::memory_order_relaxed);
    if (choice == KernelChoice::Baseline)
        return BaselineKernels();
    // Automatic and Avx512 both come through here and fall to AVX2 where AVX-512 cannot run; a
    // pinned Avx2 skips it.
    if (choice != KernelChoice::Avx2 && Avx512Usable())
        return *Avx512Kernels();
    if (Avx2Usable())
        return *Avx2Kernels();
    return BaselineKernels();
}

void ChooseKernels(KernelChoice choice)
{
    g_kernels.store(choice, std::memory_order_relaxed);
}

void ChooseBands(int bands)
{
    // Negative counts become 0, the automatic split.
    g_bands.store(bands < 0 ? 0 : bands, std::memory_order_relaxed);
}

int ChosenBands()
{
    return g_bands.load(std::memory_order_relaxed);
}

} // namespace warp

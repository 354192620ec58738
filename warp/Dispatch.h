// Which kernels and how many threads a warp step uses. Both are chosen automatically;
// tests pin them to show that the results do not depend on either.
#pragma once

#include "warp/StepParams.h"

namespace warp {

enum class KernelChoice { Automatic, Baseline, Avx2 };

// The kernels for this processor, or the pinned ones.
const KernelTable& ActiveKernels();
const KernelTable& BaselineKernels();
// Null when the build has no AVX2 kernels; they may still not run on this processor.
const KernelTable* Avx2Kernels();
bool Avx2Usable();

// Pins the kernels (Avx2 falls back to Baseline where AVX2 cannot run).
void ChooseKernels(KernelChoice choice);
// Splits large steps into exactly `bands` bands (0: by size and core count; 1: one thread).
void ChooseBands(int bands);
int ChosenBands();

} // namespace warp

// Which kernels and how many threads a warp step uses. Both are chosen automatically;
// tests pin them to show that the results do not depend on either.
#pragma once

#include "warp/StepParams.h"

namespace warp {

enum class KernelChoice { Automatic, Baseline, Avx2, Avx512 };

// The kernels for this processor (the latest set it can run), or the pinned ones.
const KernelTable& ActiveKernels();
const KernelTable& BaselineKernels();
// Null when the build has no such kernels; they may still not run on this processor.
const KernelTable* Avx2Kernels();
const KernelTable* Avx512Kernels();
bool Avx2Usable();
bool Avx512Usable();

// Pins the kernels; a set this processor cannot run falls back to the next one down.
void ChooseKernels(KernelChoice choice);
// Splits large steps into exactly `bands` bands (0: by size and core count; 1: one thread).
void ChooseBands(int bands);
int ChosenBands();

} // namespace warp

// The offset mesh's radial falloff table, in plain C++ so that the warp tests build their
// meshes with the very code the program uses.
#pragma once

#include <cmath>

namespace klvr {

// table[i] = ((cos(pi * sqrt(i / n)) + 1) / 2) ^ 0.7 for i = 0 .. n - 1, every
// intermediate result rounded to a float, pi and 0.7 taken as the nearest floats.
inline void FillFalloff(float* table, int n)
{
    const float pi = 3.1415927f;
    const float exponent = 0.7f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float s = static_cast<float>(std::sqrt(double(t)));
        const float a = s * pi;
        const float c = static_cast<float>(std::cos(double(a)));
        const float v = (c + 1.0f) * 0.5f;
        table[i] = static_cast<float>(std::pow(double(v), double(exponent)));
    }
}

} // namespace klvr

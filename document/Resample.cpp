#include "document/Resample.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace klvr {
namespace {

// Keys' cubic with a = -0.5 (Catmull-Rom), support [-2, 2].
double cubic(double x)
{
    x = std::abs(x);
    if (x < 1.0)
        return (1.5 * x - 2.5) * x * x + 1.0;
    if (x < 2.0)
        return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    return 0.0;
}

// Weights of one output position over a run of source positions, in 14-bit fixed point.
struct Contribution {
    int first = 0;
    std::vector<int> weights;
};

constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;

std::vector<Contribution> contributions(int sourceSize, int targetSize)
{
    std::vector<Contribution> result(targetSize);
    const double scale = static_cast<double>(targetSize) / sourceSize;
    const double stretch = std::max(1.0, 1.0 / scale); // widen the filter when reducing
    const double support = 2.0 * stretch;
    for (int i = 0; i < targetSize; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        const int first = std::max(0, static_cast<int>(std::floor(centre - support)) + 1);
        const int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(centre + support)) - 1);
        std::vector<double> w;
        double sum = 0.0;
        for (int s = first; s <= last; ++s) {
            const double v = cubic((s - centre) / stretch);
            w.push_back(v);
            sum += v;
        }
        Contribution& c = result[i];
        c.first = first;
        int total = 0;
        for (double v : w) {
            c.weights.push_back(static_cast<int>(std::lround(v / sum * kOne)));
            total += c.weights.back();
        }
        // Rounding leftovers go to the largest weight so flat areas stay exact.
        if (!c.weights.empty()) {
            auto largest = std::max_element(c.weights.begin(), c.weights.end());
            *largest += kOne - total;
        }
    }
    return result;
}

inline int clampByte(int v)
{
    return std::clamp((v + (1 << (kShift - 1))) >> kShift, 0, 255);
}

} // namespace

QImage resampleBicubic(const QImage& source, int width, int height)
{
    if (source.isNull() || width <= 0 || height <= 0)
        return {};
    const int sw = source.width();
    const int sh = source.height();
    // Opaque 32-bit and premultiplied rows are read in place; any other format is converted
    // one row at a time, so no full-size copy of a large picture is ever made.
    const bool direct = source.format() == QImage::Format_RGB32
                        || source.format() == QImage::Format_ARGB32_Premultiplied;
    QImage row;

    // Horizontal pass into 3 ints a pixel, then the vertical pass into the result.
    const auto across = contributions(sw, width);
    std::vector<int> middle(std::size_t(width) * sh * 3);
    for (int y = 0; y < sh; ++y) {
        if (!direct)
            row = source.copy(0, y, sw, 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const uchar* line = direct ? source.constScanLine(y) : row.constScanLine(0);
        int* out = middle.data() + std::size_t(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            const Contribution& c = across[x];
            int b = 0, g = 0, r = 0;
            const uchar* p = line + c.first * 4;
            for (int w : c.weights) {
                b += p[0] * w;
                g += p[1] * w;
                r += p[2] * w;
                p += 4;
            }
            out[x * 3 + 0] = b;
            out[x * 3 + 1] = g;
            out[x * 3 + 2] = r;
        }
    }

    const auto down = contributions(sh, height);
    QImage result(width, height, QImage::Format_RGB32);
    std::vector<long long> acc(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        const Contribution& c = down[y];
        std::fill(acc.begin(), acc.end(), 0);
        for (std::size_t k = 0; k < c.weights.size(); ++k) {
            const int* row = middle.data() + std::size_t(c.first + int(k)) * width * 3;
            const long long w = c.weights[k];
            for (int i = 0; i < width * 3; ++i)
                acc[i] += row[i] * w;
        }
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int b = clampByte(static_cast<int>((acc[x * 3 + 0] + (1LL << (kShift - 1))) >> kShift));
            const int g = clampByte(static_cast<int>((acc[x * 3 + 1] + (1LL << (kShift - 1))) >> kShift));
            const int r = clampByte(static_cast<int>((acc[x * 3 + 2] + (1LL << (kShift - 1))) >> kShift));
            out[x] = qRgb(r, g, b);
        }
    }
    return result;
}

} // namespace klvr

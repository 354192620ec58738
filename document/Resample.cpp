#include "document/Resample.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <new>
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

// The horizontal pass of source rows into 3 ints a pixel, kept for as many rows as one output
// row reads: the vertical pass walks down the source, so the rows behind it are dropped.
class FilteredRows {
public:
    FilteredRows(const QImage& source, const std::vector<Contribution>& across, int rows)
        : m_source(source),
          m_across(across),
          m_width(int(across.size())),
          m_capacity(std::max(rows, 1)),
          m_rows(std::size_t(m_width) * 3 * std::size_t(m_capacity)),
          // Opaque 32-bit and premultiplied rows are read in place; any other format is
          // converted one row at a time, so no full-size copy of a large picture is made.
          m_direct(source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32_Premultiplied)
    {
    }

    // Source row `y` filtered; rows are asked for in non-decreasing order of their first row.
    const int* row(int y)
    {
        while (m_next <= y)
            filter(m_next++);
        return slot(y);
    }

private:
    int* slot(int y) { return m_rows.data() + std::size_t(y % m_capacity) * m_width * 3; }

    void filter(int y)
    {
        if (!m_direct)
            m_converted = m_source.copy(0, y, m_source.width(), 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const uchar* line = m_direct ? m_source.constScanLine(y) : m_converted.constScanLine(0);
        if (!line)
            throw std::bad_alloc();
        int* out = slot(y);
        for (int x = 0; x < m_width; ++x) {
            const Contribution& c = m_across[x];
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

    const QImage& m_source;
    const std::vector<Contribution>& m_across;
    const int m_width;
    const int m_capacity;
    std::vector<int> m_rows;
    const bool m_direct;
    QImage m_converted;
    int m_next = 0;
};

QImage resample(const QImage& source, int width, int height)
{
    const auto across = contributions(source.width(), width);
    const auto down = contributions(source.height(), height);
    std::size_t taps = 1;
    for (const Contribution& c : down)
        taps = std::max(taps, c.weights.size());
    FilteredRows rows(source, across, int(taps));

    QImage result(width, height, QImage::Format_RGB32);
    if (result.isNull())
        return result;
    std::vector<long long> acc(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        const Contribution& c = down[y];
        std::fill(acc.begin(), acc.end(), 0);
        for (std::size_t k = 0; k < c.weights.size(); ++k) {
            const int* row = rows.row(c.first + int(k));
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

} // namespace

QImage resampleBicubic(const QImage& source, int width, int height)
{
    if (source.isNull() || width <= 0 || height <= 0 || 4LL * width * height > kMaxResampledBytes)
        return {};
    try {
        return resample(source, width, height);
    } catch (const std::bad_alloc&) {
        return {}; // the caller tells the user there is not enough memory
    }
}

} // namespace klvr

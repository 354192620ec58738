// Synthetic pictures, meshes and measurements for the warp tests and benchmarks.
#pragma once

#include "document/MeshFalloff.h"
#include "common/PageMemory.h"
#include "warp/WarpImage.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace warptest {

// Bytes of a page area currently backed by memory.
inline std::size_t ResidentBytes(const klvr::PageMemory& area)
{
    const std::size_t page = 4096;
    std::vector<unsigned char> flags((area.size() + page - 1) / page);
    mincore(area.data(), area.size(), flags.data());
    return page * static_cast<std::size_t>(std::count_if(flags.begin(), flags.end(), [](unsigned char f) { return f & 1; }));
}

// The mesh of a W x H picture: offsets, scratch and falloff as the document keeps them,
// the falloff filled by the program's own code.
class TestMesh {
public:
    TestMesh(int width, int height)
        : m_width(width)
        , m_height(height)
        , m_offsets(sizeof(_VERTEX) * columns() * (static_cast<std::size_t>(height) + 1), klvr::PageSize::Large)
        , m_scratch(sizeof(_VERTEX) * (2 * columns() + 1) * (2 * columns() + 1))
        , m_falloff(columns())
    {
        klvr::FillFalloff(m_falloff.data(), static_cast<int>(columns()));
    }

    std::size_t columns() const { return static_cast<std::size_t>(m_width) + 1; }
    std::size_t vertexCount() const { return columns() * (static_cast<std::size_t>(m_height) + 1); }
    _VERTEX* offsets() const { return static_cast<_VERTEX*>(m_offsets.data()); }
    _VERTEX* scratch() const { return static_cast<_VERTEX*>(m_scratch.data()); }
    const klvr::PageMemory& scratchPages() const { return m_scratch; }
    const float* falloff() const { return m_falloff.data(); }
    _VERTEX& at(int i, int j) const { return offsets()[static_cast<std::size_t>(j) * columns() + i]; }
    std::vector<_VERTEX> copy() const { return {offsets(), offsets() + vertexCount()}; }

private:
    int m_width;
    int m_height;
    // As the program allocates its mesh arrays.
    klvr::PageMemory m_offsets;
    klvr::PageMemory m_scratch;
    std::vector<float> m_falloff;
};

// A 32-bit picture with a few bytes of padding per row, so that stride is honoured.
class Picture {
public:
    Picture(int width, int height, std::uint32_t fill = 0xffffffffu)
        : m_width(width)
        , m_height(height)
        , m_pitch(width + 3)
        , m_pixels(static_cast<std::size_t>(m_pitch) * height, fill)
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::uint32_t& at(int x, int y) { return m_pixels[static_cast<std::size_t>(y) * m_pitch + x]; }
    std::uint32_t at(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_pitch + x]; }
    int green(int x, int y) const { return static_cast<int>((at(x, y) >> 8) & 0xff); }
    WarpBitmap bitmap()
    {
        return {reinterpret_cast<std::uint8_t*>(m_pixels.data()), m_width, m_height,
                static_cast<std::ptrdiff_t>(m_pitch) * 4};
    }
    bool sameAs(const Picture& other) const
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (at(x, y) != other.at(x, y))
                    return false;
        return true;
    }

    // Grey level from a function of the pixel centre, 0 (dark) .. 1 (white), 4 x 4 supersampled.
    void paint(const std::function<double(double, double)>& shade)
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                double sum = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        sum += shade(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
                const auto g = static_cast<std::uint32_t>(std::lround(255 * sum / 16));
                at(x, y) = 0xff000000u | g << 16 | g << 8 | g;
            }
    }

    void randomise(std::uint32_t seed)
    {
        std::mt19937 random(seed);
        for (auto& p : m_pixels)
            p = 0xff000000u | (random() & 0xffffffu);
    }

    // Total darkness (1 per black pixel) and its centre of mass.
    double darkness() const { return moments().mass; }
    std::pair<double, double> darkCentre() const
    {
        const Moments m = moments();
        return {m.x / m.mass, m.y / m.mass};
    }

private:
    struct Moments {
        double mass = 0, x = 0, y = 0;
    };
    Moments moments() const
    {
        Moments m;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const double d = (255 - green(x, y)) / 255.0;
                m.mass += d;
                m.x += d * (x + 0.5);
                m.y += d * (y + 0.5);
            }
        return m;
    }

    int m_width;
    int m_height;
    int m_pitch;
    std::vector<std::uint32_t> m_pixels;
};

inline WarpRect Square(int x, int y, int size)
{
    return {x, y, size, size};
}

// A document's warp state: the untouched source, the shown picture and the mesh.
struct Scene {
    Scene(int width, int height)
        : source(width, height)
        , shown(width, height)
        , mesh(width, height)
    {
    }

    // The shown picture starts as the source, as after a re-base.
    void reset() { shown = source; }

    void step(DistortType kind, WarpRect from, WarpRect to)
    {
        WarpImage(shown.bitmap(), source.bitmap(), mesh.offsets(), mesh.scratch(), mesh.falloff(), from, to,
                  kind, 0.8f);
    }
    void tick(DistortType kind, int x, int y, int size) { step(kind, Square(x, y, size), Square(x, y, size)); }

    Picture source;
    Picture shown;
    TestMesh mesh;
};

// A dark disc of radius r on white, centred on the pixel corner (cx, cy).
inline std::function<double(double, double)> Disc(double cx, double cy, double r)
{
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) < r ? 0.0 : 1.0; };
}

// A small dark Gaussian dot on white.
inline std::function<double(double, double)> Dot(double cx, double cy, double sigma)
{
    return [=](double x, double y) {
        const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return 1.0 - std::exp(-r2 / (2 * sigma * sigma));
    };
}

} // namespace warptest

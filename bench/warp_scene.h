// The warped scenes the warp benchmarks share: a picture of each size already warped by a
// few strokes, and the box a step at its centre touches.
#pragma once

#include "tests/support/test_warp_support.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace warpbench {

struct Case {
    int width;
    int height;
    int brush;
};

inline constexpr Case kSmall{820, 615, 369};
inline constexpr Case kLarge{4000, 3000, 1800};

inline std::string Size(const Case& c)
{
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "/" + std::to_string(c.brush);
}

// A scene already warped by a few strokes, and a copy of that state to return to.
struct Warped {
    explicit Warped(const Case& c)
        : scene(c.width, c.height)
    {
        using namespace warptest;
        scene.source.randomise(1);
        scene.reset();
        const int cx = c.width / 2, cy = c.height / 2, d = c.brush / 8;
        for (int t = 0; t < 8; ++t)
            scene.tick(DistortGrow, cx, cy, c.brush);
        scene.step(DistortDrag, Square(cx - d, cy, c.brush), Square(cx + d, cy - d, c.brush));
        for (int t = 0; t < 3; ++t)
            scene.tick(DistortShrink, cx + d, cy, c.brush / 2);
        field = scene.mesh.copy();
        shown = std::make_unique<warptest::Picture>(scene.shown);
    }

    // Back to the warmed-up state, so that a long run does not pile hundreds of steps
    // onto one spot.
    void restore()
    {
        std::copy(field.begin(), field.end(), scene.mesh.offsets());
        scene.shown = *shown;
    }

    warptest::Scene scene;
    std::vector<_VERTEX> field;
    std::unique_ptr<warptest::Picture> shown;
};

// One scene per size, created on first use.
inline Warped& WarpedScene(const Case& c)
{
    static std::map<int, std::unique_ptr<Warped>> scenes;
    auto& warped = scenes[c.width];
    if (!warped)
        warped = std::make_unique<Warped>(c);
    return *warped;
}

// The pixels a step at the centre may redraw: the brush square, clipped.
struct Box {
    int x0, y0, width, height;
};

inline Box BrushBox(const Case& c)
{
    const int x0 = std::max(c.width / 2 - c.brush / 2, 0), y0 = std::max(c.height / 2 - c.brush / 2, 0);
    return {x0, y0, std::min(c.brush, c.width - x0), std::min(c.brush, c.height - y0)};
}

} // namespace warpbench

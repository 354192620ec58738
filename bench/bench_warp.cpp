// Speed of one warp step (the 50 ms stroke tick must keep up on large pictures), next to
// a plain bilinear remap of the same box from a precomputed map for comparison.
#include "tests/support/test_warp_support.h"
#include "warp/Sampler.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

using namespace warptest;

namespace {

struct Case {
    int width;
    int height;
    int brush;
    int iterations;
};

constexpr Case kSmall{820, 615, 369, 200};
constexpr Case kLarge{4000, 3000, 1800, 16};

std::string Size(const Case& c)
{
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "/" + std::to_string(c.brush);
}

// A scene already warped by a few strokes, and a copy of that state to return to.
struct Warped {
    explicit Warped(const Case& c)
        : scene(c.width, c.height)
    {
        scene.source.randomise(1);
        scene.reset();
        const int cx = c.width / 2, cy = c.height / 2, d = c.brush / 8;
        for (int t = 0; t < 3; ++t)
            scene.tick(DistortGrow, cx, cy, c.brush);
        scene.step(DistortDrag, Square(cx - d, cy, c.brush), Square(cx + d, cy - d, c.brush));
        scene.tick(DistortShrink, cx + d, cy, c.brush / 2);
        field = scene.mesh.copy();
        shown = std::make_unique<Picture>(scene.shown);
    }

    // Back to the warmed-up state, so that a long run does not pile hundreds of steps
    // onto one spot.
    void restore()
    {
        std::copy(field.begin(), field.end(), scene.mesh.offsets());
        scene.shown = *shown;
    }

    Scene scene;
    std::vector<_VERTEX> field;
    std::unique_ptr<Picture> shown;
};

constexpr int kStepsBeforeRestore = 8;

// One scene per size, created on first use.
Warped& WarpedScene(const Case& c)
{
    static std::map<int, std::unique_ptr<Warped>> scenes;
    auto& warped = scenes[c.width];
    if (!warped)
        warped = std::make_unique<Warped>(c);
    return *warped;
}

void Step(benchmark::State& state, const Case& c, DistortType kind)
{
    Warped& warped = WarpedScene(c);
    warped.restore();
    Scene& scene = warped.scene;
    const int cx = c.width / 2, cy = c.height / 2;
    int k = 0;
    for (auto _ : state) {
        if (++k % kStepsBeforeRestore == 0) {
            state.PauseTiming();
            warped.restore();
            state.ResumeTiming();
        }
        switch (kind) {
        case DistortDrag: {
            // Back and forth by 10 picture pixels, so the stroke stays where it was warmed up.
            const int a = (k % 2) * 10;
            scene.step(DistortDrag, Square(cx + a, cy, c.brush), Square(cx + 10 - a, cy, c.brush));
            break;
        }
        case DistortReconstruct:
            state.PauseTiming(); // something to reconstruct at every step
            scene.tick(DistortGrow, cx, cy, c.brush);
            state.ResumeTiming();
            scene.tick(DistortReconstruct, cx, cy, c.brush);
            break;
        default:
            scene.tick(kind, cx, cy, c.brush);
            break;
        }
        benchmark::ClobberMemory();
    }
}

// The brush box resampled through a map of source positions computed beforehand.
void Remap(benchmark::State& state, const Case& c)
{
    Warped& warped = WarpedScene(c);
    warped.restore();
    Scene& scene = warped.scene;
    const int x0 = std::max(c.width / 2 - c.brush / 2, 0), y0 = std::max(c.height / 2 - c.brush / 2, 0);
    const int w = std::min(c.brush, c.width - x0), h = std::min(c.brush, c.height - y0);
    std::vector<std::int32_t> mapX(static_cast<std::size_t>(w) * h), mapY(mapX.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const WarpVector d = WarpDisplacement(scene.mesh.at(x0 + x, y0 + y));
            const std::size_t k = static_cast<std::size_t>(y) * w + x;
            mapX[k] = static_cast<std::int32_t>(std::lround((x0 + x + d.dx) * 4096));
            mapY[k] = static_cast<std::int32_t>(std::lround((y0 + y + d.dy) * 4096));
        }
    const WarpBitmap source = scene.source.bitmap();
    const WarpBitmap shown = scene.shown.bitmap();
    for (auto _ : state) {
        for (int y = 0; y < h; ++y) {
            const std::size_t k = static_cast<std::size_t>(y) * w;
            warp::SampleRow(source, mapX.data() + k, mapY.data() + k, w,
                            shown.bits + (y0 + y) * shown.stride + 4 * x0);
        }
        benchmark::ClobberMemory();
    }
}

const bool kRegistered = [] {
    auto finish = [](benchmark::internal::Benchmark* b, const Case& c) {
        b->Unit(benchmark::kMillisecond)->Iterations(c.iterations)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    const std::pair<const char*, DistortType> smallKinds[] = {
        {"Grow", DistortGrow}, {"Drag", DistortDrag}, {"Reconstruct", DistortReconstruct}};
    for (const auto& [name, kind] : smallKinds)
        finish(benchmark::RegisterBenchmark(("WarpStep/" + std::string(name) + "/" + Size(kSmall)).c_str(),
                                            [kind = kind](benchmark::State& s) { Step(s, kSmall, kind); }),
               kSmall);
    const std::pair<const char*, DistortType> largeKinds[] = {{"Grow", DistortGrow}, {"Drag", DistortDrag}};
    for (const auto& [name, kind] : largeKinds)
        finish(benchmark::RegisterBenchmark(("WarpStep/" + std::string(name) + "/" + Size(kLarge)).c_str(),
                                            [kind = kind](benchmark::State& s) { Step(s, kLarge, kind); }),
               kLarge);
    for (const Case& c : {kSmall, kLarge})
        finish(benchmark::RegisterBenchmark(("Remap/" + Size(c)).c_str(), [c](benchmark::State& s) { Remap(s, c); }),
               c);
    return true;
}();

} // namespace

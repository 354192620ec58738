// Speed of one warp step (the 50 ms stroke tick must keep up on large pictures), next to
// a plain bilinear remap of the same box from a precomputed map for comparison.
#include "bench/warp_scene.h"
#include "warp/Dispatch.h"
#include "warp/Sampler.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace warpbench;
using warptest::Square;

namespace {

constexpr int kStepsBeforeRestore = 8;

// Every few steps the scene goes back to its warped start (untimed), so that a long run
// measures steps on the same kind of mesh.
void RestoreNowAndThen(benchmark::State& state, Warped& warped, int step)
{
    if (step % kStepsBeforeRestore != 0)
        return;
    state.PauseTiming();
    warped.restore();
    state.ResumeTiming();
}

void Step(benchmark::State& state, const Case& c, DistortType kind)
{
    Warped& warped = WarpedScene(c);
    warped.restore();
    warptest::Scene& scene = warped.scene;
    const int cx = c.width / 2, cy = c.height / 2;
    int k = 0;
    for (auto _ : state) {
        RestoreNowAndThen(state, warped, ++k);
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

// A step as the program takes it, 50 ms after the last one (a stroke's tick): the worker
// threads have gone to sleep and must be woken, and the other cores idle deeply. (On the
// large picture only: small steps would take minutes to measure this way.)
void StepAfterPause(benchmark::State& state, const Case& c, DistortType kind)
{
    Warped& warped = WarpedScene(c);
    warped.restore();
    warptest::Scene& scene = warped.scene;
    int k = 0;
    for (auto _ : state) {
        RestoreNowAndThen(state, warped, ++k);
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.ResumeTiming();
        scene.tick(kind, c.width / 2, c.height / 2, c.brush);
        benchmark::ClobberMemory();
    }
}

// A step beside the middle (where a cheek would be), plain or mirrored across the middle;
// the mirror image lies clear of the brush, as it does for most mirrored strokes.
void StepAside(benchmark::State& state, const Case& c, DistortType kind, bool mirrored)
{
    Warped& warped = WarpedScene(c);
    warped.restore();
    warptest::Scene& scene = warped.scene;
    const int cx = c.width / 2 - c.brush * 3 / 5, cy = c.height / 2;
    auto step = [&](WarpRect from, WarpRect to) {
        if (mirrored)
            WarpImageMirrored(scene.shown.bitmap(), scene.source.bitmap(), scene.mesh.offsets(), scene.mesh.scratch(),
                              scene.mesh.falloff(), from, to, kind, 0.8f, c.width);
        else
            scene.step(kind, from, to);
    };
    int k = 0;
    for (auto _ : state) {
        RestoreNowAndThen(state, warped, ++k);
        if (kind == DistortDrag) {
            const int a = (k % 2) * 10;
            step(Square(cx + a, cy, c.brush), Square(cx + 10 - a, cy, c.brush));
        } else {
            step(Square(cx, cy, c.brush), Square(cx, cy, c.brush));
        }
        benchmark::ClobberMemory();
    }
}

// The brush box resampled through a map of source positions computed beforehand.
void Remap(benchmark::State& state, const Case& c)
{
    Warped& warped = WarpedScene(c);
    warped.restore();
    warptest::Scene& scene = warped.scene;
    const Box box = BrushBox(c);
    std::vector<std::int32_t> mapX(static_cast<std::size_t>(box.width) * box.height), mapY(mapX.size());
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            const WarpVector d = WarpDisplacement(scene.mesh.at(box.x0 + x, box.y0 + y));
            const std::size_t k = static_cast<std::size_t>(y) * box.width + x;
            mapX[k] = static_cast<std::int32_t>(std::lround((box.x0 + x + d.dx) * 4096));
            mapY[k] = static_cast<std::int32_t>(std::lround((box.y0 + y + d.dy) * 4096));
        }
    const WarpBitmap source = scene.source.bitmap();
    const WarpBitmap shown = scene.shown.bitmap();
    for (auto _ : state) {
        for (int y = 0; y < box.height; ++y) {
            const std::size_t k = static_cast<std::size_t>(y) * box.width;
            warp::SampleRow(source, mapX.data() + k, mapY.data() + k, box.width,
                            shown.bits + (box.y0 + y) * shown.stride + 4 * box.x0);
        }
        benchmark::ClobberMemory();
    }
}

// The detail-keeping redraw of the brush box at the end of a stroke.
void FinalRender(benchmark::State& state, const Case& c)
{
    Warped& warped = WarpedScene(c);
    warped.restore();
    warptest::Scene& scene = warped.scene;
    const Box box = BrushBox(c);
    for (auto _ : state) {
        WarpRenderSharp(scene.shown.bitmap(), scene.source.bitmap(), scene.mesh.offsets(), box.x0, box.y0, box.width,
                        box.height);
        benchmark::ClobberMemory();
    }
}

// Plain names: repetitions come from the benchmark program's defaults (bench_main.cpp), the
// iteration count from the run time, so no suffix is added to these names.
const bool kRegistered = [] {
    // KLVR_BENCH_KERNELS=baseline, avx2 or avx512 pins the kernel set (a set this processor
    // cannot run falls back to the next one down), so that each set can be measured on a
    // processor that has the later ones. Which set the steps ran on goes into the report's
    // header.
    if (const char* set = std::getenv("KLVR_BENCH_KERNELS")) {
        const std::pair<const char*, warp::KernelChoice> choices[] = {{"baseline", warp::KernelChoice::Baseline},
                                                                      {"avx2", warp::KernelChoice::Avx2},
                                                                      {"avx512", warp::KernelChoice::Avx512}};
        for (const auto& [name, choice] : choices)
            if (std::strcmp(set, name) == 0)
                warp::ChooseKernels(choice);
    }
    benchmark::AddCustomContext("warp kernels", warp::ActiveKernels().name);
    const std::pair<const char*, DistortType> kinds[] = {
        {"Grow", DistortGrow}, {"Shrink", DistortShrink}, {"Drag", DistortDrag}, {"Reconstruct", DistortReconstruct}};
    for (const Case& c : {kSmall, kLarge})
        for (const auto& [name, kind] : kinds)
            benchmark::RegisterBenchmark(("WarpStep/" + std::string(name) + "/" + Size(c)).c_str(),
                                         [c, kind = kind](benchmark::State& s) { Step(s, c, kind); })
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("WarpStepAfterPause/Grow/" + Size(kLarge)).c_str(),
                                 [](benchmark::State& s) { StepAfterPause(s, kLarge, DistortGrow); })
        ->Unit(benchmark::kMillisecond);
    for (const Case& c : {kSmall, kLarge})
        for (const auto& [name, kind] : {kinds[0], kinds[2]})
            for (const bool mirrored : {false, true})
                benchmark::RegisterBenchmark(
                    ((mirrored ? "WarpStepMirrored/" : "WarpStepAside/") + std::string(name) + "/" + Size(c)).c_str(),
                    [c, kind = kind, mirrored](benchmark::State& s) { StepAside(s, c, kind, mirrored); })
                    ->Unit(benchmark::kMillisecond);
    for (const Case& c : {kSmall, kLarge})
        benchmark::RegisterBenchmark(("Remap/" + Size(c)).c_str(), [c](benchmark::State& s) { Remap(s, c); })
            ->Unit(benchmark::kMillisecond);
    for (const Case& c : {kSmall, kLarge})
        benchmark::RegisterBenchmark(("FinalRender/" + Size(c)).c_str(), [c](benchmark::State& s) { FinalRender(s, c); })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

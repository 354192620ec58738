// The reference of the field for a warp step: OpenCV's remap (bilinear, 8-bit BGRA,
// precomputed float maps, all cores) over the same box of the same warped scene.
// OpenCV is linked into the benchmarks only, never into the program.
#include "bench/warp_scene.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

using namespace warpbench;

namespace {

void OpenCVRemap(benchmark::State& state, const Case& c)
{
    Warped& warped = WarpedScene(c);
    warped.restore();
    warptest::Scene& scene = warped.scene;
    const Box box = BrushBox(c);
    cv::Mat mapX(box.height, box.width, CV_32FC1), mapY(box.height, box.width, CV_32FC1);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            const WarpVector d = WarpDisplacement(scene.mesh.at(box.x0 + x, box.y0 + y));
            mapX.at<float>(y, x) = static_cast<float>(box.x0 + x) + d.dx;
            mapY.at<float>(y, x) = static_cast<float>(box.y0 + y) + d.dy;
        }
    const WarpBitmap source = scene.source.bitmap();
    const WarpBitmap shown = scene.shown.bitmap();
    const cv::Mat from(source.height, source.width, CV_8UC4, source.bits, static_cast<std::size_t>(source.stride));
    cv::Mat to(shown.height, shown.width, CV_8UC4, shown.bits, static_cast<std::size_t>(shown.stride));
    cv::Mat target = to(cv::Rect(box.x0, box.y0, box.width, box.height));
    for (auto _ : state) {
        cv::remap(from, target, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = cv::getNumThreads();
}

const bool kRegistered = [] {
    for (const Case& c : {kSmall, kLarge})
        benchmark::RegisterBenchmark(("OpenCVRemap/" + Size(c)).c_str(), [c](benchmark::State& s) { OpenCVRemap(s, c); })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

// Finding a face (detection and the 68 points) with the model already loaded, on the
// portrait at a usual job size and at a camera's full size.
#include "face/DlibFaceFinder.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

klvr::face::FaceFinder* loadedFinder()
{
    static const std::unique_ptr<klvr::face::FaceFinder> finder =
        klvr::face::makeDlibFaceFinder(klvr::face::faceModelPath()).finder;
    return finder.get();
}

void FaceFind(benchmark::State& state, int width, int height)
{
    klvr::face::FaceFinder* finder = loadedFinder();
    if (!finder) {
        state.SkipWithError("the face model is not installed (libdlib-data)");
        return;
    }
    const QImage picture = QImage(QStringLiteral(KLVR_TEST_DATA "/astronaut.jpg"))
                               .convertToFormat(QImage::Format_RGB32)
                               .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::size_t faces = 0;
    for (auto _ : state) {
        faces = finder->find(picture).size();
        benchmark::DoNotOptimize(faces);
    }
    if (faces != 1)
        state.SkipWithError("the portrait's face was not found");
}

BENCHMARK_CAPTURE(FaceFind, 820x615, 820, 615)->Name("FaceFind/820x615")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FaceFind, 4000x3000, 4000, 3000)->Name("FaceFind/4000x3000")->Unit(benchmark::kMillisecond);

} // namespace

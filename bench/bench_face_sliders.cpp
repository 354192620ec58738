// The face's sliders: one live update of a slider drag on a large job (the warp between the
// face's placings, composed with the mesh, and the changed pixels drawn).
#include "bench/BenchSupport.h"
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "support/BasicFrameState.h"
#include "support/FaceFixtures.h"

#include <benchmark/benchmark.h>

namespace {

using klvr::face::Slider;

// One drag of `slider` on a 4000 x 3000 portrait whose eyes are 560 pixels apart: each
// iteration is one step of the drag to a new value.
void faceSliderDrag(benchmark::State& state, Slider slider)
{
    klvr::test::BasicFrameState frame;
    frame.m_nMaxImageSize = 4000;
    klvr::bench::SilentPrompt prompt;
    CKelvaraDoc doc(frame, prompt);
    const klvr::face::Face face = klvr::test::standInFace(QPointF(2000, 1200), 560, 8);
    if (!doc.OnNewDocument(klvr::dibFromImage(klvr::test::pictureOfFace(QSize(4000, 3000), face)), QStringLiteral("b"))) {
        state.SkipWithError("picture not accepted");
        return;
    }
    doc.setFaces({face});
    doc.beginFaceEdit();
    klvr::face::FaceSliders values;
    int step = 0;
    for (auto _ : state) {
        values.setValue(slider, 20 + 10 * (step++ % 6));
        benchmark::DoNotOptimize(doc.changeFace(face, values));
    }
    doc.finishFaceEdit();
}

void FaceSlider(benchmark::State& state)
{
    faceSliderDrag(state, Slider::FaceWidth);
}
BENCHMARK(FaceSlider)->Name("FaceSlider/4000x3000")->Unit(benchmark::kMillisecond);

void FaceSliderEye(benchmark::State& state)
{
    faceSliderDrag(state, Slider::EyeSize);
}
BENCHMARK(FaceSliderEye)->Name("FaceSliderEye/4000x3000")->Unit(benchmark::kMillisecond);

} // namespace

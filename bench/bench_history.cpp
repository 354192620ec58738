// The job's history at 4000 x 3000: one Step Backward or Forward, the end of a stroke with the
// 1800 brush (the button-up, and the packing of the step that follows it), the packing with
// each codec, and what 100 strokes of the 800 brush hold.
#include "canvas/PictDialog.h"
#include "common/CommandIds.h"
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "support/BasicFrameState.h"
#include "ui/UiPrompt.h"
#include "view/KelvaraView.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

// Smooth shading with a little grain, as a photograph has: the differences a warp leaves
// compress about as they would on a portrait, neither as well as on flat colour nor as badly
// as on noise.
QImage photoLike(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    std::mt19937 rng(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double u = x / 300.0, v = y / 260.0;
            const int grain = int(rng() % 5) - 2;
            const auto c = [&](double phase, int base) {
                return std::clamp(base + int(60 * std::sin(u + phase) * std::cos(v - phase)) + grain, 0, 255);
            };
            line[x] = qRgb(c(0.0, 180), c(0.7, 140), c(1.9, 120));
        }
    }
    return picture;
}

void sendMouse(QWidget& widget, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

struct Job {
    explicit Job(QSize size = {4000, 3000})
    {
        frame.m_nMaxImageSize = std::max(size.width(), size.height());
        doc = std::make_unique<CKelvaraDoc>(frame, prompt);
        doc->OnNewDocument(klvr::dibFromImage(photoLike(size)), QStringLiteral("bench"));
        frame.m_nTool = klvr::tool::Drag;
    }
    // A Drag stroke of `brush` by `by` at `at`, through the document as the canvas issues it.
    void drag(QPoint at, QPoint by, int brush)
    {
        frame.setBrushSize(brush);
        doc->TakeUndoSnapshot();
        const int steps = 4;
        for (int i = 0; i < steps; ++i)
            doc->warp(at + by * i / steps, at + by * (i + 1) / steps, brush, DistortDrag);
        doc->finishWarpStroke();
    }
    // The job's own memory: three pictures, the mesh and the undo store.
    double ownBytes() const
    {
        const QImage& p = *doc->original();
        return 3.0 * double(p.sizeInBytes()) + double(doc->mesh()->offsetBytes()) + double(doc->undoStore()->size());
    }

    klvr::test::BasicFrameState frame;
    klvr::UiPrompt prompt;
    std::unique_ptr<CKelvaraDoc> doc;
};

// One Step Backward or Forward (alternating) between strokes of the 800 brush.
void HistoryStep(benchmark::State& state)
{
    Job job;
    for (int i = 0; i < 6; ++i)
        job.drag({800 + 450 * i, 1500}, {120, 60}, 800);
    job.doc->closeHistoryStep();
    bool back = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(back ? job.doc->OnStepBackward() : job.doc->OnStepForward());
        back = !back;
    }
}

// Packing a stroke's step (the difference of every tile it touched, compressed) with each
// codec, and the bytes it keeps.
void HistoryClose(benchmark::State& state, klvr::history::Codec codec, int brush)
{
    Job job;
    job.doc->history().setCodec(codec);
    std::size_t bytes = 0;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        job.drag({2000 + (i % 3) * 30, 1500}, {100, (i % 2) ? 50 : -50}, brush);
        ++i;
        const int count = job.doc->history().count();
        state.ResumeTiming();
        job.doc->closeHistoryStep();
        state.PauseTiming();
        if (job.doc->history().count() > count)
            bytes += job.doc->history().stepBytes(job.doc->history().count() - 1);
        state.ResumeTiming();
    }
    state.counters["step_MB"] = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kAvgIterations);
}

// The button-up of a Drag stroke with the 1800 brush on the After canvas, until the event
// returns; with the packing of the history's step that runs right after it, or without.
void StrokeEnd(benchmark::State& state, bool withStepClose)
{
    klvr::test::BasicFrameState frame;
    klvr::UiPrompt prompt;
    frame.m_nMaxImageSize = 4000;
    CKelvaraDoc doc(frame, prompt);
    doc.OnNewDocument(klvr::dibFromImage(photoLike({4000, 3000})), QStringLiteral("bench"));
    CKelvaraView view(doc, frame, prompt);
    view.resize(1608, 930);
    view.show();
    QCoreApplication::processEvents();
    frame.selectTool(klvr::tool::Drag);
    frame.setBrushSize(1800);
    CPictDialog& canvas = *view.afterCanvas();
    const QPoint centre = canvas.rect().center();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QPoint to = centre + QPoint(40, (i++ % 2) ? 30 : -30);
        sendMouse(canvas, QEvent::MouseButtonPress, centre);
        sendMouse(canvas, QEvent::MouseMove, to);
        state.ResumeTiming();
        sendMouse(canvas, QEvent::MouseButtonRelease, to);
        if (withStepClose)
            QCoreApplication::processEvents();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// 100 Drag strokes of the 800 brush at seeded places: the history's memory against the job's.
void HistoryMemory(benchmark::State& state)
{
    for (auto _ : state) {
        Job job;
        std::mt19937 rng(100);
        for (int i = 0; i < 100; ++i) {
            const QPoint at(400 + int(rng() % 3200), 400 + int(rng() % 2200));
            const QPoint by(int(rng() % 241) - 120, int(rng() % 241) - 120);
            job.drag(at, by, 800);
        }
        job.doc->closeHistoryStep();
        state.counters["history_MB"] = double(job.doc->history().memoryBytes()) / 1e6;
        state.counters["job_MB"] = job.ownBytes() / 1e6;
        state.counters["share"] = double(job.doc->history().memoryBytes()) / job.ownBytes();
        state.counters["steps"] = job.doc->history().count();
    }
}

} // namespace

BENCHMARK(HistoryStep)->Name("HistoryStep/4000x3000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryClose, zstd, klvr::history::Codec::Zstd, 800)
    ->Name("HistoryClose/4000x3000/800/zstd")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryClose, lz4, klvr::history::Codec::Lz4, 800)
    ->Name("HistoryClose/4000x3000/800/lz4")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryClose, zstd1800, klvr::history::Codec::Zstd, 1800)
    ->Name("HistoryClose/4000x3000/1800/zstd")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StrokeEnd, release, false)->Name("StrokeEnd/4000x3000/1800")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StrokeEnd, withStepClose, true)
    ->Name("StrokeEnd/4000x3000/1800/WithStepClose")->Unit(benchmark::kMillisecond);
BENCHMARK(HistoryMemory)->Name("HistoryMemory/4000x3000/100x800")->Unit(benchmark::kMillisecond);

// Cost of one stroke tick (warp step, back-buffer render, present), of the start of a
// stroke (button-down to the first changed picture), of the repaint after one tick (only
// the part that shows the step's rectangle) and of one full repaint of a 1600 x 900 canvas,
// offscreen.
#include "common/CommandIds.h"
#include "common/FrameState.h"
#include "support/BasicFrameState.h"
#include "ui/UiPrompt.h"
#include "canvas/PictDialog.h"
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "view/KelvaraView.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void sendButton(QWidget& widget, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// One job shown in a view whose After canvas is 1600 x 900.
struct CanvasJob {
    explicit CanvasJob(QSize pictureSize)
    {
        QImage picture(pictureSize, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
        }
        frame.m_nMaxImageSize = std::max(pictureSize.width(), pictureSize.height());
        doc = std::make_unique<CKelvaraDoc>(frame, prompt);
        doc->OnNewDocument(klvr::dibFromImage(picture), QStringLiteral("bench"));
        view = std::make_unique<CKelvaraView>(*doc, frame, prompt);
        view->resize(1608, 930);
        view->show();
        QCoreApplication::processEvents();
    }
    ~CanvasJob() { view.reset(); }
    CPictDialog& after() const { return *view->afterCanvas(); }
    // The After canvas with Grow and an 1800-pixel brush chosen.
    CPictDialog& growWithLargeBrush()
    {
        frame.selectTool(klvr::tool::Grow);
        frame.setBrushSize(1800);
        return after();
    }

    klvr::test::BasicFrameState frame;
    klvr::UiPrompt prompt;
    std::unique_ptr<CKelvaraDoc> doc;
    std::unique_ptr<CKelvaraView> view;
};

void TickGrow(benchmark::State& state, bool mirrored)
{
    CanvasJob job(QSize(4000, 3000));
    CPictDialog& canvas = job.growWithLargeBrush();
    job.frame.setMirrorStrokes(mirrored);
    // A real button-down at the centre sets the stroke's points (for a mirrored stroke,
    // beside the axis); the ticks are then run here one after another instead of by the timer.
    const QPoint centre = canvas.rect().center() - QPoint(mirrored ? 400 : 0, 0);
    sendButton(canvas, QEvent::MouseButtonPress, centre);
    canvas.strokeTimer().Stop();
    QCoreApplication::processEvents();
    unsigned tick = 0;
    for (auto _ : state)
        canvas.OnStrokeTick(tick++);
    sendButton(canvas, QEvent::MouseButtonRelease, centre);
}

// Button-down with Grow on a large picture until the changed picture is on screen: the
// undo snapshot, the first warp step and the canvas's repaint.
void StrokeStart(benchmark::State& state)
{
    CanvasJob job(QSize(4000, 3000));
    CPictDialog& canvas = job.growWithLargeBrush();
    const QPoint centre = canvas.rect().center();
    for (auto _ : state) {
        sendButton(canvas, QEvent::MouseButtonPress, centre);
        state.PauseTiming();
        sendButton(canvas, QEvent::MouseButtonRelease, centre);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The repaint one tick asks for: the After canvas renders and presents only the part of its
// back buffer that shows the rectangle the step announced. At 100 % that rectangle covers
// the visible region; zoomed out to 25 % the whole picture shows and the step is a part of it.
void RepaintAfterTick(benchmark::State& state, int zoomOutSteps)
{
    CanvasJob job(QSize(4000, 3000));
    for (int i = 0; i < zoomOutSteps; ++i)
        job.view->onCommand(klvr::cmd::ZoomOut);
    CPictDialog& canvas = job.growWithLargeBrush();
    QRect changed;
    QObject::connect(job.doc.get(), &CKelvaraDoc::contentsChanged, [&changed](const QRect& rect) { changed = rect; });
    const QPoint centre = canvas.rect().center();
    sendButton(canvas, QEvent::MouseButtonPress, centre);
    canvas.strokeTimer().Stop();
    QCoreApplication::processEvents();
    canvas.OnStrokeTick(0);
    CPicControl& control = canvas.picture();
    const int before = control.renderCount();
    for (auto _ : state)
        canvas.Redraw(changed);
    state.counters["changed_pixels"] = double(changed.width()) * changed.height();
    state.counters["renders"] = benchmark::Counter(control.renderCount() - before, benchmark::Counter::kAvgIterations);
    sendButton(canvas, QEvent::MouseButtonRelease, centre);
}

void Render(benchmark::State& state, QSize pictureSize)
{
    CanvasJob job(pictureSize);
    CPicControl& control = job.after().picture();
    for (auto _ : state)
        control.Redraw();
}

} // namespace

BENCHMARK_CAPTURE(TickGrow, plain, false)->Name("Tick/Grow/4000x3000/1800")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickGrow, mirrored, true)->Name("Tick/GrowMirrored/4000x3000/1800")->Unit(benchmark::kMillisecond);
BENCHMARK(StrokeStart)->Name("StrokeStart/4000x3000/1800")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RepaintAfterTick, 100, 0)->Name("RepaintAfterTick/4000x3000/1800")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RepaintAfterTick, 25, 3)->Name("RepaintAfterTick/4000x3000/1800/zoom25")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Render, 820x615, QSize(820, 615))->Name("Render/820x615")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Render, 4000x3000, QSize(4000, 3000))->Name("Render/4000x3000")->Unit(benchmark::kMillisecond);

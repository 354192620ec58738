// The before-to-after film: a 3 s WebM at 25 frames a second of a warped 820 x 615 job,
// frames made and encoded and the file written.
#include "bench/BenchSupport.h"
#include "document/KelvaraDoc.h"
#include "film/FilmExport.h"
#include "film/FilmFrames.h"
#include "support/BasicFrameState.h"
#include "support/FilmSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void Film(benchmark::State& state, QSize size, const char* extension)
{
    klvr::test::BasicFrameState frame;
    klvr::bench::SilentPrompt prompt;
    const auto doc = klvr::test::warpedJob(size, frame, prompt, true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("film.") + QLatin1String(extension));
    klvr::film::FilmOptions options; // 3 s at 25 frames a second, the working size
    for (auto _ : state) {
        const klvr::film::FilmFrames frames(*doc);
        QString reason;
        if (klvr::film::writeFilm(frames, path, options, {}, &reason) != klvr::film::FilmResult::Written)
            state.SkipWithError(reason.toUtf8().constData());
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK_CAPTURE(Film, 820x615, QSize(820, 615), "webm")->Name("Film/820x615")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Film, gif 820x615, QSize(820, 615), "gif")->Name("FilmGif/820x615")->Unit(benchmark::kMillisecond);

} // namespace

// Saving and opening a 4000 x 3000 workspace (about 336 MB), beside a plain write of the same
// number of bytes to the same folder: the two should take about the time the disk needs.
#include "common/FrameState.h"
#include "bench/BenchSupport.h"
#include "support/BasicFrameState.h"
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "document/WorkspaceThumbnail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using klvr::bench::SilentPrompt;

// One 4000 x 3000 job with an edit in its undo store, and a folder on the build's own disk
// (not a memory-backed /tmp) that its workspace is written to.
struct BigJob {
    klvr::test::BasicFrameState frame;
    SilentPrompt prompt;
    std::unique_ptr<CKelvaraDoc> doc;
    QTemporaryDir folder{QDir::current().filePath(QStringLiteral("workspace-bench-XXXXXX"))};

    BigJob()
    {
        frame.setMaxImageSize(4000);
        QImage picture(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                row[x] = qRgb(x * 7 + y, y * 3 + x / 5, (x ^ y) & 255);
        }
        doc = std::make_unique<CKelvaraDoc>(frame, prompt);
        doc->OnNewDocument(klvr::dibFromImage(picture), QStringLiteral("bench"));
        doc->TakeUndoSnapshot();
        // An edited picture unlike the undo state, set directly (the program's edits go through
        // the document's operations).
        const_cast<QImage&>(*doc->edited()).fill(Qt::darkCyan);
    }
    QString file() const { return folder.filePath(QStringLiteral("job.klvr")); }
    // The saved workspace, written first when this run has none yet.
    QString savedFile() const
    {
        if (!QFile::exists(file()))
            doc->SaveWorkspaceAs(file());
        return file();
    }
};

BigJob& bigJob()
{
    static BigJob job;
    return job;
}

void Save(benchmark::State& state)
{
    BigJob& job = bigJob();
    for (auto _ : state) {
        if (!job.doc->SaveWorkspaceAs(job.file()))
            state.SkipWithError("saving failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(job.file()).size());
}
BENCHMARK(Save)->Name("Workspace/Save/4000x3000")->Unit(benchmark::kMillisecond);

void Open(benchmark::State& state)
{
    BigJob& job = bigJob();
    const QString file = job.savedFile();
    for (auto _ : state) {
        CKelvaraDoc doc(job.frame, job.prompt);
        if (!doc.OnOpenDocument(file))
            state.SkipWithError("opening failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}
BENCHMARK(Open)->Name("Workspace/Open/4000x3000")->Unit(benchmark::kMillisecond);

// What the file manager's thumbnailer asks of `klvr-tool thumbnail`: the 256-pixel PNG of the
// saved job, reading the edited picture and skipping the rest.
void Thumbnail(benchmark::State& state)
{
    BigJob& job = bigJob();
    const QString file = job.savedFile();
    const QString png = job.folder.filePath(QStringLiteral("thumbnail.png"));
    for (auto _ : state) {
        if (!klvr::writeWorkspaceThumbnail(file, png, klvr::thumbnail::kDefaultSide))
            state.SkipWithError("thumbnail failed");
    }
}
BENCHMARK(Thumbnail)->Name("Thumbnail/4000x3000")->Unit(benchmark::kMillisecond);

// The same bytes written in 1 MB pieces and flushed to the disk, as the save does.
void WriteBytes(benchmark::State& state)
{
    BigJob& job = bigJob();
    const qint64 total = QFileInfo(job.savedFile()).size();
    const std::vector<char> piece(1 << 20, '\x5a');
    const QString target = job.folder.filePath(QStringLiteral("bytes.bin"));
    for (auto _ : state) {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("cannot write");
            break;
        }
        for (qint64 done = 0; done < total; done += qint64(piece.size()))
            file.write(piece.data(), std::min<qint64>(qint64(piece.size()), total - done));
        file.flush();
        ::fsync(file.handle());
    }
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(WriteBytes)->Name("Workspace/WriteBytes/4000x3000")->Unit(benchmark::kMillisecond);

} // namespace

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

#include <QCoreApplication>
#include <QProcess>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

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

// The floor of opening: the file read into memory in 1 MB pieces, and its four pictures
// converted once from the file's 24-bit rows to 32-bit pixels.
void ReadBytes(benchmark::State& state)
{
    BigJob& job = bigJob();
    const QString path = job.savedFile();
    const qint64 total = QFileInfo(path).size();
    const int w = job.doc->edited()->width();
    const int h = job.doc->edited()->height();
    // Where the picture blocks start: header, name, then width, height and rows each, the
    // mesh block between the third and the fourth.
    const qint64 nameBytes = 3 + 1 + 2 * qint64(job.doc->name().size());
    const qint64 pictureBytes = 8 + 3 * qint64(w) * h;
    const qint64 meshBytes = 12 + 8 * qint64(w + 1) * (h + 1);
    const qint64 first = 8 + nameBytes;
    const qint64 starts[4] = {first, first + pictureBytes, first + 2 * pictureBytes, first + 3 * pictureBytes + meshBytes};
    std::vector<char> bytes(static_cast<std::size_t>(total));
    std::vector<QImage> pictures(4, QImage(w, h, QImage::Format_RGB32));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read");
            break;
        }
        for (qint64 done = 0; done < total;)
            done += file.read(bytes.data() + done, std::min<qint64>(1 << 20, total - done));
        for (int p = 0; p < 4; ++p) {
            const auto* from = reinterpret_cast<const unsigned char*>(bytes.data() + starts[p] + 8);
            for (int y = 0; y < h; ++y) {
                auto* out = reinterpret_cast<QRgb*>(pictures[p].scanLine(y));
                for (int x = 0; x < w; ++x, from += 3)
                    out[x] = qRgb(from[2], from[1], from[0]);
            }
        }
        benchmark::DoNotOptimize(pictures[3].constBits());
    }
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(ReadBytes)->Name("Workspace/ReadBytes/4000x3000")->Unit(benchmark::kMillisecond);

// `klvr-tool export` of the saved job into a new set (the process as a user runs it).
void Export(benchmark::State& state)
{
    BigJob& job = bigJob();
    const QString file = job.savedFile();
    // KLVR_BENCH_TOOL names another klvr-tool to measure (an earlier build, side by side).
    const QString tool = qEnvironmentVariable("KLVR_BENCH_TOOL",
                                              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("klvr-tool")));
    const QString out = job.folder.filePath(QStringLiteral("set"));
    for (auto _ : state) {
        QProcess process;
        process.start(tool, {QStringLiteral("export"), file, out});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            state.SkipWithError("export failed");
            break;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.counters["peakMB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(Export)->Name("Export/4000x3000")->Unit(benchmark::kMillisecond);

// The floor of the export: the workspace's bytes read (as dd would) and the three pictures of
// the set encoded by libjpeg-turbo at quality 100 from 24-bit rows (as cjpeg would), one after
// the other.
void ExportFloor(benchmark::State& state)
{
    BigJob& job = bigJob();
    const QString path = job.savedFile();
    const qint64 total = QFileInfo(path).size();
    std::vector<QImage> pictures;
    for (const QImage& picture : {*job.doc->original(), *job.doc->edited(), job.doc->BuildCombinedPicture()})
        pictures.push_back(picture.convertToFormat(QImage::Format_RGB888));
    std::vector<char> piece(1 << 20);
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read");
            break;
        }
        for (qint64 done = 0; done < total;)
            done += file.read(piece.data(), qint64(piece.size()));
        for (const QImage& picture : pictures) {
            jpeg_compress_struct info;
            jpeg_error_mgr error;
            info.err = jpeg_std_error(&error);
            jpeg_create_compress(&info);
            unsigned char* buffer = nullptr;
            unsigned long size = 0;
            jpeg_mem_dest(&info, &buffer, &size);
            info.image_width = JDIMENSION(picture.width());
            info.image_height = JDIMENSION(picture.height());
            info.input_components = 3;
            info.in_color_space = JCS_RGB;
            jpeg_set_defaults(&info);
            jpeg_set_quality(&info, 100, TRUE);
            jpeg_start_compress(&info, TRUE);
            while (info.next_scanline < info.image_height) {
                auto* row = const_cast<JSAMPLE*>(picture.constScanLine(int(info.next_scanline)));
                jpeg_write_scanlines(&info, &row, 1);
            }
            jpeg_finish_compress(&info);
            jpeg_destroy_compress(&info);
            benchmark::DoNotOptimize(buffer);
            std::free(buffer);
        }
    }
}
BENCHMARK(ExportFloor)->Name("Export/Floor/4000x3000")->Unit(benchmark::kMillisecond);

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

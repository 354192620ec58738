#include "common/FrameState.h"
#include "bench/BenchSupport.h"
#include "support/BasicFrameState.h"
#include "document/KelvaraDoc.h"
#include "document/PictureLoader.h"

#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

using klvr::bench::SilentPrompt;

// A photo-like 4000 x 3000 JPEG written once: gradients and shapes, so the codec has work.
const QString& bigJpeg()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, QColor(230, 190, 160));
        gradient.setColorAt(1, QColor(60, 40, 90));
        painter.fillRect(image.rect(), gradient);
        painter.setBrush(QColor(200, 120, 100));
        painter.drawEllipse(QRect(1200, 600, 1600, 2000));
        painter.end();
        const QString file = dir.filePath("photo.jpg");
        QImageWriter writer(file, "jpeg");
        writer.setQuality(92);
        writer.write(image);
        return file;
    }();
    return path;
}

void LoadFit(benchmark::State& state)
{
    const QString& path = bigJpeg();
    for (auto _ : state) {
        const QImage picture = klvr::loadFittedPicture(path, 820).picture;
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(LoadFit)->Name("LoadFit/4000x3000")->Unit(benchmark::kMillisecond);

// The floor of LoadFit: what djpeg -scale 1/4 does (the scale the fit to 820 pixels decodes
// at: 1000 x 750), through libjpeg-turbo's own interface: read the file, decode it to RGB rows.
void DjpegScale(benchmark::State& state)
{
    const QString& path = bigJpeg();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read");
            break;
        }
        const QByteArray data = file.readAll();
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
        jpeg_read_header(&info, TRUE);
        info.scale_num = 1;
        info.scale_denom = unsigned(state.range(0));
        jpeg_start_decompress(&info);
        const std::size_t rowBytes = std::size_t(info.output_width) * info.output_components;
        std::vector<unsigned char> pixels(rowBytes * info.output_height);
        while (info.output_scanline < info.output_height) {
            unsigned char* row = pixels.data() + rowBytes * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(DjpegScale)->Name("DjpegScale/4000x3000")->Arg(4)->Unit(benchmark::kMillisecond);

void CreateUndoStore(benchmark::State& state)
{
    klvr::test::BasicFrameState frame;
    SilentPrompt prompt;
    CKelvaraDoc doc(frame, prompt);
    QImage picture(820, 615, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    QTemporaryDir dir;
    picture.save(dir.filePath("p.png"));
    doc.LoadPictureFile(dir.filePath("p.png"));
    for (auto _ : state)
        doc.CreateUndoStore();
}
BENCHMARK(CreateUndoStore)->Name("CreateUndoStore/820x615")->Unit(benchmark::kMillisecond);

} // namespace

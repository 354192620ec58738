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

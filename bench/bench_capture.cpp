// The per-frame work of the capture code while the live flag is set: one camera frame to the
// 24-bit bottom-up frame buffer, at the sizes and pixel formats webcams commonly stream.
#include "capture/FrameConversion.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QVideoFrame>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// A frame of `format` with varied bytes, so no conversion takes a shortcut.
QVideoFrame sampleFrame(int w, int h, QVideoFrameFormat::PixelFormat format)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(w, h), format));
    frame.map(QVideoFrame::WriteOnly);
    if (format == QVideoFrameFormat::Format_Jpeg) {
        QImage scene(w, h, QImage::Format_RGB32);
        QPainter painter(&scene);
        QLinearGradient gradient(0, 0, w, h);
        gradient.setColorAt(0, QColor(230, 190, 160));
        gradient.setColorAt(1, QColor(60, 40, 90));
        painter.fillRect(scene.rect(), gradient);
        painter.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        scene.save(&buffer, "JPEG", 85);
        std::memcpy(frame.bits(0), jpeg.constData(), std::min<qsizetype>(jpeg.size(), frame.mappedBytes(0)));
    } else {
        for (int plane = 0; plane < frame.planeCount(); ++plane) {
            uchar* bits = frame.bits(plane);
            for (int i = 0; i < frame.mappedBytes(plane); ++i)
                bits[i] = uchar((i * 7 + plane * 50) & 0xFF);
        }
    }
    frame.unmap();
    return frame;
}

void FrameToBuffer(benchmark::State& state, int w, int h, QVideoFrameFormat::PixelFormat format)
{
    const QVideoFrame frame = sampleFrame(w, h, format);
    for (auto _ : state) {
        const QByteArray dib = klvr::dibFromVideoFrame(frame);
        benchmark::DoNotOptimize(dib.constData());
    }
}

} // namespace

BENCHMARK_CAPTURE(FrameToBuffer, NV12_1280x720, 1280, 720, QVideoFrameFormat::Format_NV12)
    ->Name("FrameToBuffer/NV12_1280x720")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameToBuffer, YUYV_640x480, 640, 480, QVideoFrameFormat::Format_YUYV)
    ->Name("FrameToBuffer/YUYV_640x480")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameToBuffer, MJPEG_1280x720, 1280, 720, QVideoFrameFormat::Format_Jpeg)
    ->Name("FrameToBuffer/MJPEG_1280x720")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameToBuffer, BGRA_1920x1080, 1920, 1080, QVideoFrameFormat::Format_BGRA8888)
    ->Name("FrameToBuffer/BGRA_1920x1080")->Unit(benchmark::kMillisecond);

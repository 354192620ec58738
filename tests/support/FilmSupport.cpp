/*
 * Supplies the two sides of a film comparison and the yardstick between them. warpedJob makes a
 * repeatable job, renderedWithDisplacement draws what a frame at a given amount should show,
 * decodeWebm reads a film back into pictures, and meanDifference puts a number on how far two
 * pictures are apart. The decoder's colours are computed here in floating point, so that the
 * difference measured comes from the film and not from a rough conversion.
 */
#include "support/FilmSupport.h"

#include "document/KelvaraDoc.h"
#include "document/WarpAdapter.h"
#include "warp/VertexCodec.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cmath>
#include <cstdlib>

namespace klvr::test {

std::unique_ptr<CKelvaraDoc> warpedJob(QSize size, FrameState& frame, Prompt& prompt, bool painted)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(230, 190, 160));
    gradient.setColorAt(1, QColor(60, 40, 90));
    painter.fillRect(picture.rect(), gradient);
    painter.setBrush(QColor(200, 120, 100));
    painter.drawEllipse(QRectF(size.width() * 0.3, size.height() * 0.15, size.width() * 0.4, size.height() * 0.7));
    painter.setBrush(QColor(40, 30, 30));
    painter.drawEllipse(QRectF(size.width() * 0.4, size.height() * 0.35, size.width() * 0.06, size.height() * 0.06));
    painter.drawEllipse(QRectF(size.width() * 0.54, size.height() * 0.35, size.width() * 0.06, size.height() * 0.06));
    // The painter has to let go of the picture before its pixels are written directly below.
    painter.end();
    // Fine texture, as skin and hair have, so that the filter and the codec have detail.
    QRandomGenerator random(38);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // A value from -3 to 3, the same for all three colours, so the texture changes the
            // brightness and hardly the hue. The fixed seed makes it the same on each run.
            const int n = int(random.bounded(7)) - 3;
            line[x] = qRgb(std::clamp(qRed(line[x]) + n, 0, 255), std::clamp(qGreen(line[x]) + n, 0, 255),
                           std::clamp(qBlue(line[x]) + n, 0, 255));
        }
    }
    // The directory and the picture in it are deleted when this function returns. PNG keeps the
    // pixels exactly.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("portrait.png"));
    picture.save(path);
    auto doc = std::make_unique<CKelvaraDoc>(frame, prompt);
    if (!doc->LoadPictureFile(path))
        return nullptr;
    const int w = size.width(), h = size.height();
    const int brush = std::max(8, w / 2);
    // Each stroke takes its undo snapshot before the first change and is finished after its last
    // step; keep that order when adding strokes.
    doc->TakeUndoSnapshot();
    // Each step starts where the one before ended. At 160 x 120 the drag runs from (53, 60) to
    // (133, 39).
    for (int i = 0; i < 18; ++i)
        doc->warp(QPoint(w / 3 + i * w / 36, h / 2 - i * h / 100), QPoint(w / 3 + (i + 1) * w / 36, h / 2 - (i + 1) * h / 100),
                  brush, DistortDrag);
    doc->finishWarpStroke();
    doc->TakeUndoSnapshot();
    // The pointer stays in place, so the effect comes from 40 repetitions at one point, (53, 40)
    // at 160 x 120. The shrinking stroke below works the same way at (106, 80).
    for (int i = 0; i < 40; ++i)
        doc->warp(QPoint(w / 3, h / 3), QPoint(w / 3, h / 3), brush / 2, DistortGrow);
    doc->finishWarpStroke();
    doc->TakeUndoSnapshot();
    for (int i = 0; i < 40; ++i)
        doc->warp(QPoint(2 * w / 3, 2 * h / 3), QPoint(2 * w / 3, 2 * h / 3), brush / 2, DistortShrink);
    doc->finishWarpStroke();
    if (painted) {
        doc->TakeUndoSnapshot();
        doc->paintStroke(QPoint(w / 5, h / 5), QPoint(w / 2, h / 4), std::max(3, w / 40), qRgb(20, 200, 40));
    }
    return doc;
}

QImage renderedWithDisplacement(const CKelvaraDoc& doc, double amount)
{
    const OffsetMesh& mesh = *doc.mesh();
    // A copy is scaled, so the job's own mesh stays as it is.
    std::vector<_VERTEX> scaled(mesh.offsets(), mesh.offsets() + mesh.vertexCount());
    // Displacements are whole units, so the scaled ones are rounded to the nearest, halves away
    // from zero: 5 units at 0.5 become 3. The protection is carried over unscaled.
    for (_VERTEX& v : scaled)
        v = warp::MakeVertex(std::int32_t(std::lround(warp::DisplacementX(v) * amount)),
                             std::int32_t(std::lround(warp::DisplacementY(v) * amount)), warp::Protection(v));
    // A separate copy to draw into, because the filter reads the source's neighbouring pixels
    // while it writes.
    QImage shown = doc.warpSource()->copy();
    WarpRenderSharp(writableBitmap(shown), readOnlyBitmap(*doc.warpSource()), scaled.data(), 0, 0, shown.width(),
                    shown.height());
    return shown;
}

std::vector<QImage> decodeWebm(const QString& path)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* demux = gst_element_factory_make("matroskademux", nullptr);
    GstElement* decode = gst_element_factory_make("vp8dec", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    std::vector<QImage> frames;
    if (!pipeline || !source || !demux || !decode || !sink)
        return frames;
    g_object_set(source, "location", path.toLocal8Bit().constData(), nullptr);
    // The decoder's own planes, turned into colours here with the exact BT.601 formula: the
    // fast integer path of GStreamer's videoconvert comes out about 3 levels too dark.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", nullptr);
    // Without sync the sink hands frames over as soon as they are decoded and does not wait for
    // their time in the film.
    g_object_set(sink, "caps", caps, "sync", FALSE, nullptr);
    gst_caps_unref(caps);
    // The pipeline takes the elements over here, so releasing it at the end releases them too.
    gst_bin_add_many(GST_BIN(pipeline), source, demux, decode, sink, nullptr);
    gst_element_link(source, demux);
    gst_element_link(decode, sink);
    // The demuxer has no output pads until it has read the film's headers, so this link is made
    // when a pad appears. Only the first pad is linked; later ones find the decoder taken. The
    // plus turns the lambda into a plain function pointer, which G_CALLBACK needs.
    g_signal_connect(demux, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer decoder) {
                         GstPad* sinkPad = gst_element_get_static_pad(GST_ELEMENT(decoder), "sink");
                         if (!gst_pad_is_linked(sinkPad))
                             gst_pad_link(pad, sinkPad);
                         // gst_element_get_static_pad returned a reference of our own, which is
                         // given back whether or not a link was made.
                         gst_object_unref(sinkPad);
                     }),
                     decode);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // Waits for the next frame and returns null at the end of the stream, which ends the loop.
    // Each sample belongs to us and is released below.
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
        GstVideoInfo info;
        GstVideoFrame planes;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample))
            && gst_video_frame_map(&planes, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
            const int w = GST_VIDEO_INFO_WIDTH(&info), h = GST_VIDEO_INFO_HEIGHT(&info);
            QImage frame(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y) {
                // Rows are stepped by the stride, since a plane's rows may be padded beyond the
                // picture's width. The two colour planes have half the resolution both ways, hence
                // y / 2 here and x / 2 below.
                const auto* luma = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&planes, 0))
                                   + y * GST_VIDEO_FRAME_PLANE_STRIDE(&planes, 0);
                const auto* cb = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&planes, 1))
                                 + (y / 2) * GST_VIDEO_FRAME_PLANE_STRIDE(&planes, 1);
                const auto* cr = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&planes, 2))
                                 + (y / 2) * GST_VIDEO_FRAME_PLANE_STRIDE(&planes, 2);
                auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    // Luma runs from 16 to 235 and is stretched to 0 .. 255, and the colour parts
                    // are centred on 128. With both at 128, luma 16 gives black and 235 gives
                    // 1.164383 * 219 = 255, white.
                    const double l = 1.164383 * (luma[x] - 16), u = cb[x / 2] - 128.0, v = cr[x / 2] - 128.0;
                    // Decoded values can fall outside the range, so they are rounded and then
                    // clamped to a byte.
                    const auto channel = [](double c) { return std::clamp(int(std::lround(c)), 0, 255); };
                    line[x] = qRgb(channel(l + 1.596027 * v), channel(l - 0.391762 * u - 0.812968 * v),
                                   channel(l + 2.017232 * u));
                }
            }
            // The QImage owns its pixels, so it outlives the buffer unmapped next.
            frames.push_back(frame);
            gst_video_frame_unmap(&planes);
        }
        gst_sample_unref(sample);
    }
    GstBus* bus = gst_element_get_bus(pipeline);
    // After an error the frames read so far are dropped, so that a broken film does not pass for a
    // short one.
    if (GstMessage* error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        frames.clear();
        gst_message_unref(error);
    }
    gst_object_unref(bus);
    // GStreamer wants elements back in the NULL state before the last reference goes; this also
    // stops the streaming threads.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return frames;
}

double meanDifference(const QImage& a, const QImage& b)
{
    // The greatest difference there can be, so that pictures that cannot be compared fail any
    // sensible tolerance. It also keeps the division below from dividing by zero.
    if (a.size() != b.size() || a.isNull())
        return 255.0;
    // One common format lets the rows be read as QRgb whatever the inputs were; alpha is not
    // compared.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(qRed(p[c]) - qRed(q[c])) + std::abs(qGreen(p[c]) - qGreen(q[c]))
                   + std::abs(qBlue(p[c]) - qBlue(q[c]));
    }
    // Averaged over three colours a pixel: in a 10 x 10 picture, one pixel off by 30 in red alone
    // gives 30 / 300 = 0.1. A small local fault therefore barely shows in this number.
    return sum / (3.0 * x.width() * x.height());
}

} // namespace klvr::test

// VP8 in WebM: appsrc -> videoconvert -> vp8enc -> webmmux -> appsink. The muxer may go back
// to rewrite its header (a segment in bytes says where the next bytes go), so the film is
// gathered in memory and written out whole at the end.
#include "film/FilmEncoder.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <cstring>

namespace klvr::film {
namespace {

class WebmEncoder : public FilmEncoder {
public:
    ~WebmEncoder() override { stop(); }

    bool start(QIODevice& out, QSize size, int framesPerSecond, QString* reason) override
    {
        m_out = &out;
        m_size = size;
        m_fps = framesPerSecond;
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        // VP8's colours are BT.601 (what players assume); without saying so GStreamer would
        // take BT.709 for large pictures. About a third of a bit a pixel: the codec's error
        // stays well below what the eye notices in a portrait; real-time mode keeps a 3 s film
        // within seconds. One encoder thread: libvpx's threads wait for each other by
        // spinning, which on a busy machine cost twenty times the work (8.5 s against 0.4 s of
        // processor time for 75 frames); the frames are drawn on the caller's thread meanwhile.
        const long long bitrate = std::clamp(3LL * size.width() * size.height() * framesPerSecond / 10,
                                             200000LL, 40000000LL);
        const QByteArray description =
            QStringLiteral("appsrc name=src format=time block=true max-bytes=%1 ! videoconvert ! "
                           "video/x-raw,format=I420,colorimetry=bt601 ! "
                           "vp8enc deadline=1 cpu-used=8 threads=1 end-usage=vbr target-bitrate=%2 "
                           "min-quantizer=2 max-quantizer=40 keyframe-max-dist=%3 ! "
                           "webmmux ! appsink name=sink sync=false")
                .arg(4LL * size.width() * size.height() * 3)
                .arg(bitrate)
                .arg(framesPerSecond * 2)
                .toUtf8();
        GError* error = nullptr;
        m_pipeline = gst_parse_launch(description.constData(), &error);
        if (error) {
            if (reason)
                *reason = QStringLiteral("the WebM encoder is missing (GStreamer: %1)").arg(QString::fromUtf8(error->message));
            g_error_free(error);
            stop();
            return false;
        }
        m_src = gst_bin_get_by_name(GST_BIN(m_pipeline), "src");
        m_sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "sink");
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                                            size.width(), "height", G_TYPE_INT, size.height(), "framerate",
                                            GST_TYPE_FRACTION, framesPerSecond, 1, nullptr);
        gst_app_src_set_caps(GST_APP_SRC(m_src), caps);
        gst_caps_unref(caps);
        if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            return failed(reason);
        return true;
    }

    bool addFrame(const QImage& frame, QString* reason) override
    {
        const gsize rowBytes = gsize(m_size.width()) * 4;
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, rowBytes * gsize(m_size.height()), nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        for (int y = 0; y < m_size.height(); ++y)
            std::memcpy(map.data + rowBytes * gsize(y), frame.constScanLine(y), rowBytes);
        gst_buffer_unmap(buffer, &map);
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(guint64(m_frames), GST_SECOND, guint64(m_fps));
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(guint64(m_frames + 1), GST_SECOND, guint64(m_fps))
                                      - GST_BUFFER_PTS(buffer);
        ++m_frames;
        if (gst_app_src_push_buffer(GST_APP_SRC(m_src), buffer) != GST_FLOW_OK)
            return failed(reason);
        return drain(0, reason);
    }

    bool finish(QString* reason) override
    {
        gst_app_src_end_of_stream(GST_APP_SRC(m_src));
        while (!gst_app_sink_is_eos(GST_APP_SINK(m_sink))) {
            if (!drain(100 * GST_MSECOND, reason))
                return false;
        }
        if (!drain(0, reason))
            return false;
        stop();
        const qint64 written = m_out->write(m_bytes);
        if (written != m_bytes.size()) {
            if (reason)
                *reason = m_out->errorString();
            return false;
        }
        return true;
    }

private:
    // Takes the muxer's output; waits up to `timeout` for the first piece.
    bool drain(GstClockTime timeout, QString* reason)
    {
        for (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink), timeout); sample;
             sample = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink), 0)) {
            const GstSegment* segment = gst_sample_get_segment(sample);
            if (segment && segment->format == GST_FORMAT_BYTES && qint64(segment->start) != m_segmentStart) {
                m_segmentStart = qint64(segment->start);
                m_position = m_segmentStart;
            }
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                const qint64 end = m_position + qint64(map.size);
                if (end > m_bytes.size())
                    m_bytes.resize(end);
                std::memcpy(m_bytes.data() + m_position, map.data, map.size);
                m_position = end;
                gst_buffer_unmap(buffer, &map);
            }
            gst_sample_unref(sample);
        }
        return !busError(reason);
    }

    bool busError(QString* reason)
    {
        GstBus* bus = gst_element_get_bus(m_pipeline);
        GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        gst_object_unref(bus);
        if (!message)
            return false;
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        if (reason)
            *reason = QStringLiteral("the WebM encoder failed (GStreamer: %1)")
                          .arg(error ? QString::fromUtf8(error->message) : QString());
        if (error)
            g_error_free(error);
        gst_message_unref(message);
        return true;
    }

    bool failed(QString* reason)
    {
        if (!busError(reason) && reason)
            *reason = QStringLiteral("the WebM encoder did not start");
        return false;
    }

    void stop()
    {
        if (m_pipeline)
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
        for (GstElement** element : {&m_src, &m_sink, &m_pipeline}) {
            if (*element)
                gst_object_unref(*element);
            *element = nullptr;
        }
    }

    QIODevice* m_out = nullptr;
    QSize m_size;
    int m_fps = 25;
    int m_frames = 0;
    GstElement* m_pipeline = nullptr;
    GstElement* m_src = nullptr;
    GstElement* m_sink = nullptr;
    QByteArray m_bytes;
    qint64 m_position = 0;
    qint64 m_segmentStart = -1;
};

} // namespace

std::unique_ptr<FilmEncoder> makeWebmEncoder()
{
    return std::make_unique<WebmEncoder>();
}

} // namespace klvr::film

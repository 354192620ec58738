// The animated GIF: a picture of its own 256 colours (median cut) per frame, only the
// rectangle that changed since the frame before, and runs of equal frames as one frame
// shown longer. It loops for ever.
#include "film/FilmEncoder.h"

#include <QIODevice>
#include <QImage>
#include <QRect>

#include <gif_lib.h>

#include <cmath>
#include <vector>

namespace klvr::film {
namespace {

// The rectangle where two pictures of one size differ; empty when they are equal.
QRect changedRect(const QImage& a, const QImage& b)
{
    // Grows over the differing rows: differences at x 3 .. 5 in row 4 and x 1 .. 2 in row 6 give x
    // 1 .. 5, y 4 .. 6.
    int left = a.width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        int first = 0;
        // The mask leaves out the fourth byte, so only a change of colour counts.
        while (first < a.width() && (pa[first] & 0xffffff) == (pb[first] & 0xffffff))
            ++first;
        if (first == a.width())
            continue;
        int last = a.width() - 1;
        // Stops at `first` at the latest, which is known to differ.
        while (last > first && (pa[last] & 0xffffff) == (pb[last] & 0xffffff))
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = top < 0 ? y : top;
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The write callback giflib calls for its output. UserData is the QIODevice pointer that start()
// handed to EGifOpen; a short write is reported as 0, which giflib turns into a write error.
int writeToDevice(GifFileType* gif, const GifByteType* data, int length)
{
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return device->write(reinterpret_cast<const char*>(data), length) == length ? length : 0;
}

// Keeps one frame back, because a GIF stores a frame's delay ahead of its pixels and the delay is
// known only when a different frame arrives. addFrame() writes the pending frame at that moment
// and finish() writes the last one. start() must have succeeded before either is called.
class GifEncoder : public FilmEncoder {
public:
    // Still open only when finish() did not close it. Closing may write to the device, so the
    // device must outlive the encoder.
    ~GifEncoder() override
    {
        if (m_gif)
            EGifCloseFile(m_gif, nullptr);
    }

    bool start(QIODevice& out, QSize size, int framesPerSecond, QString* reason) override
    {
        m_fps = framesPerSecond;
        int error = 0;
        m_gif = EGifOpen(&out, &writeToDevice, &error);
        if (!m_gif)
            return fail(error, reason);
        // Delays and the looping block belong to GIF89a; the version has to be set before the
        // screen descriptor, which writes the file's header.
        EGifSetGifVersion(m_gif, true);
        // No shared colour map: each image brings its own palette.
        if (EGifPutScreenDesc(m_gif, size.width(), size.height(), 8, 0, nullptr) != GIF_OK)
            return fail(m_gif->Error, reason);
        // The application block that makes players loop for ever.
        static const GifByteType loop[] = {1, 0, 0};
        if (EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK
            || EGifPutExtensionBlock(m_gif, 11, "NETSCAPE2.0") != GIF_OK
            || EGifPutExtensionBlock(m_gif, 3, loop) != GIF_OK || EGifPutExtensionTrailer(m_gif) != GIF_OK)
            return fail(m_gif->Error, reason);
        return true;
    }

    bool addFrame(const QImage& frame, QString* reason) override
    {
        // Counts repeated frames as well, so the indices stay true to the film's time.
        const int index = m_frames++;
        if (m_pending.isNull()) {
            m_pending = frame;
            m_pendingRect = frame.rect();
            m_pendingStart = index;
            return true;
        }
        // The pending frame is what the screen shows at this point, so the difference from it is
        // all the next image has to carry.
        const QRect changed = changedRect(m_pending, frame);
        if (changed.isEmpty())
            return true; // the pending frame is shown longer
        if (!writePending(index, reason))
            return false;
        // The whole frame is kept although only `changed` will be written, since the next
        // comparison needs all its pixels.
        m_pending = frame;
        m_pendingRect = changed;
        m_pendingStart = index;
        return true;
    }

    bool finish(QString* reason) override
    {
        // m_frames is one past the last index, so the last picture lasts to the end of the film.
        if (!m_pending.isNull() && !writePending(m_frames, reason))
            return false;
        int error = 0;
        const int result = EGifCloseFile(m_gif, &error);
        // Cleared whatever the result, so the destructor does not close it a second time.
        m_gif = nullptr;
        return result == GIF_OK || fail(error, reason);
    }

private:
    // The pending frame, shown until frame `end` starts.
    bool writePending(int end, QString* reason)
    {
        // Start times are rounded, not single delays, so errors do not add up: at 30 frames a
        // second the starts 0, 3, 7, 10 give delays of 3, 4 and 3 hundredths.
        const auto at = [this](int index) { return int(std::lround(index * 100.0 / m_fps)); };
        GraphicsControlBlock control{};
        // Leaves the picture on the screen, which the next image relies on when it covers only a
        // rectangle.
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = std::max(2, at(end) - at(m_pendingStart));
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK)
            return fail(m_gif->Error, reason);

        const QRect r = m_pendingRect;
        const std::size_t count = std::size_t(r.width()) * std::size_t(r.height());
        // The quantizer takes separate colour planes; they hold just the rectangle, row after row
        // without gaps.
        std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
        std::size_t i = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(m_pending.constScanLine(y));
            for (int x = r.left(); x <= r.right(); ++x, ++i) {
                red[i] = GifByteType(qRed(line[x]));
                green[i] = GifByteType(qGreen(line[x]));
                blue[i] = GifByteType(qBlue(line[x]));
            }
        }
        int colours = 256;
        // Zeroed so that entries the quantizer leaves unused are defined when all 256 are copied
        // into the map.
        GifColorType palette[256] = {};
        if (GifQuantizeBuffer(unsigned(r.width()), unsigned(r.height()), &colours, red.data(), green.data(),
                              blue.data(), indices.data(), palette) != GIF_OK)
            return fail(D_GIF_ERR_NOT_ENOUGH_MEM, reason);
        // Always 256 entries, even if the quantizer lowered `colours`, because giflib accepts only
        // powers of two here.
        ColorMapObject* map = GifMakeMapObject(256, palette);
        const bool described = map && EGifPutImageDesc(m_gif, r.left(), r.top(), r.width(), r.height(), false, map) == GIF_OK;
        // The image descriptor keeps its own copy of the map, so this one can go at once, on
        // failure too.
        GifFreeMapObject(map);
        if (!described)
            return fail(m_gif->Error, reason);
        for (int y = 0; y < r.height(); ++y) {
            if (EGifPutLine(m_gif, indices.data() + std::size_t(y) * std::size_t(r.width()), r.width()) != GIF_OK)
                return fail(m_gif->Error, reason);
        }
        return true;
    }

    // Returns false in every case, so callers can report and leave in one statement.
    static bool fail(int error, QString* reason)
    {
        if (reason) {
            const char* text = GifErrorString(error);
            *reason = error == E_GIF_ERR_WRITE_FAILED ? QStringLiteral("the file could not be written")
                                                      : QStringLiteral("the GIF encoder failed (%1)")
                                                            .arg(QString::fromUtf8(text ? text : "unknown"));
        }
        return false;
    }

    // Null before start() and after finish().
    GifFileType* m_gif = nullptr;
    int m_fps = 25;
    int m_frames = 0;
    QImage m_pending;
    QRect m_pendingRect;
    // Index of the first frame that showed the pending picture; its delay is counted from here.
    int m_pendingStart = 0;
};

} // namespace

std::unique_ptr<FilmEncoder> makeGifEncoder()
{
    return std::make_unique<GifEncoder>();
}

} // namespace klvr::film

/*
 * Shows one picture at a zoom step, with the marks that belong on it. RenderBackBuffer and the
 * partial Redraw both go through renderPart, which paints picture, Before side, protection tint
 * and caption into a buffer the size of the host's visible rectangle. paintEvent copies that
 * buffer to the widget and draws overlay, mirror axis, face points and divider on top, so these
 * can change without scaling the picture again. Pictures are bound first; an outline goes through
 * SetOverlay, then paintOverlay, then Present.
 */
#include "canvas/PicControl.h"

#include "document/OffsetMesh.h"
#include "common/CaptionFont.h"

#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <array>
#include <utility>
#include <vector>

namespace {

// Must stay in ascending order, since zooming moves to the neighbouring entry.
constexpr std::array kZoomLadder{25, 50, 75, 100, 125, 150, 200, 400};

QFont captionFont()
{
    QFont font = klvr::BoldTahoma();
    font.setPixelSize(14);
    return font;
}

// Colour table of the protection tint: 0 clear ... 255 the strongest tint.
const QList<QRgb>& tintTable()
{
    // Built once on first use. Only alpha varies: entry 128 gets 128 * 110 / 255 = 55, and entry
    // 255 gets 110, so the picture shows through even at full strength.
    static const QList<QRgb> table = [] {
        QList<QRgb> colors(256);
        for (int i = 0; i < 256; ++i)
            colors[i] = qRgba(220, 40, 40, i * 110 / 255);
        return colors;
    }();
    return table;
}

} // namespace

CPicControl::CPicControl(klvr::PicControlHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    // Mouse input belongs to the canvas: the control is only a picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt no longer clears the background, so paintEvent has to cover every exposed pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The control receives no mouse events, so a timer polls the pointer to notice when it has
    // left.
    m_watcher.setInterval(50);
    connect(&m_watcher, &QTimer::timeout, this, &CPicControl::watchOverlay);
}

CPicControl::~CPicControl() = default;

void CPicControl::BindPictures(const QImage* shown, const QImage* second, const klvr::OffsetMesh* mesh)
{
    // Only the addresses are kept. The pictures and the mesh must stay alive until others are
    // bound.
    m_pShown = shown;
    m_pSecond = second;
    m_pMesh = mesh;
    m_bStale = true;
    invalidateProtection();
}

void CPicControl::setProtectionQuery(klvr::ProtectionQuery query)
{
    m_protectionQuery = std::move(query);
    invalidateProtection();
}

QSize CPicControl::zoomedSize() const
{
    if (!m_pShown)
        return {};
    const auto scale = [this](int size) {
        // The result is rounded down: 333 pixels at 125 % become 416.
        return static_cast<int>(static_cast<unsigned>(size) * static_cast<unsigned>(m_nZoom) / 100u);
    };
    return {scale(m_pShown->width()), scale(m_pShown->height())};
}

void CPicControl::FitToZoom()
{
    if (m_pShown)
        resize(zoomedSize());
}

void CPicControl::ZoomIn()
{
    // A zoom that is not on the ladder, or is already its last step, stays as it is. The widget's
    // size is not touched here; FitToZoom does that.
    const auto* it = std::find(kZoomLadder.begin(), kZoomLadder.end(), m_nZoom);
    if (it != kZoomLadder.end() && it + 1 != kZoomLadder.end())
        m_nZoom = *(it + 1);
    Redraw();
}

void CPicControl::ZoomOut()
{
    const auto* it = std::find(kZoomLadder.begin(), kZoomLadder.end(), m_nZoom);
    if (it != kZoomLadder.end() && it != kZoomLadder.begin())
        m_nZoom = *(it - 1);
    Redraw();
}

void CPicControl::setCaption(bool on)
{
    // Only a real change makes the buffer stale, and an earlier stale mark is kept. Nothing is
    // repainted until the next redraw or paint event.
    m_bStale = m_bStale || on != m_bCaption;
    m_bCaption = on;
}

void CPicControl::setCaptionSelector(int selector)
{
    m_bStale = m_bStale || selector != m_nCaptionSelector;
    m_nCaptionSelector = selector;
}

QRect CPicControl::sourceOf(const QRect& view) const
{
    const int z = m_nZoom;
    // Converts zoomed pixels to picture pixels, rounding toward zero: at 150 %, a view 301 wide
    // covers 200 picture pixels.
    return {view.x() * 100 / z, view.y() * 100 / z, view.width() * 100 / z, view.height() * 100 / z};
}

void CPicControl::RenderBackBuffer()
{
    if (!m_pShown)
        return;
    const QRect view = m_host.ViewRect();
    // Remembers what the buffer shows. Later paints compare this rectangle with the host's current
    // one to detect scrolling or resizing.
    m_renderedView = view;
    m_bStale = false;
    m_bTinted = m_host.showsProtection();
    ++m_nRenders;
    if (view.width() <= 0 || view.height() <= 0) {
        *m_pBackBuffer = QImage();
        return;
    }
    // The buffer is reused while the size stays the same, so renderPart has to overwrite old
    // pixels.
    if (m_pBackBuffer->size() != view.size())
        *m_pBackBuffer = QImage(view.size(), QImage::Format_RGB32);
    renderPart(m_pBackBuffer->rect());
}

void CPicControl::renderPart(const QRect& part)
{
    // Uses the rectangle of the last full render, not the host's current one, so a part fits the
    // pixels around it.
    const QRect view = m_renderedView;
    const QRect source = sourceOf(view);
    const int z = m_nZoom;
    QPainter painter(m_pBackBuffer.get());
    painter.setClipRect(part);
    // Where the view reaches past the picture, drawImage paints nothing, and old buffer pixels
    // would remain.
    if (!m_pShown->rect().contains(source))
        painter.fillRect(part, Qt::black);
    // Only the visible part is scaled, with bilinear sampling (the toolkit's own default is
    // nearest, which aliases below 100 % and doubles rows unevenly at 125 and 150 %). A part
    // is drawn with the whole transform and clipped, so it matches a full render.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, z != 100);
    painter.drawImage(QRect(QPoint(0, 0), view.size()), *m_pShown, source);
    const double divider = m_host.dividerX();
    const QImage* before = m_host.beforePicture();
    if (divider >= 0 && before && before->size() == m_pShown->size()) {
        // Left of the divider the Before picture, drawn with the same transform.
        const int left = dividerColumn(divider) - view.x();
        if (left > part.left()) {
            painter.setClipRect(part & QRect(0, 0, left, view.height()));
            painter.drawImage(QRect(QPoint(0, 0), view.size()), *before, source);
        }
    }
    // Must end here, because the tint and the caption open their own painters on the same image.
    painter.end();
    // The tint comes before the caption, whose ink is the negative of the pixels already in the
    // buffer.
    if (m_bTinted)
        tintProtection(source, view, part);
    if (m_bCaption)
        printCaption(view, part);
}

void CPicControl::Redraw(const QRect& changed)
{
    // A hidden control does no rendering; the stale mark makes the first paint event after showing
    // do it.
    if (!isVisible()) {
        m_bStale = true;
        return;
    }
    // A partial update is valid only on top of a current frame, so any mismatch falls back to a
    // full render.
    if (!m_pShown || m_bStale || m_pBackBuffer->isNull() || m_renderedView != m_host.ViewRect() || tintOutdated()) {
        Redraw();
        return;
    }
    // Back-buffer pixels whose bilinear samples reach into `changed`, one more for rounding.
    const QRect source = sourceOf(m_renderedView);
    const QSize size = m_pBackBuffer->size();
    if (source.isEmpty())
        return;
    const auto toBuffer = [](long long p, int sourceStart, int sourceLength, int length) {
        return (p - sourceStart) * length / sourceLength;
    };
    // At 200 % the margin is 4. With a view 400 wide over 200 source pixels from 0, a change in
    // columns 50 to 59 maps to 100 and 120, and widens to buffer columns 96 to 123.
    const int margin = m_nZoom / 100 + 2;
    const long long left = toBuffer(changed.left(), source.x(), source.width(), size.width()) - margin;
    const long long top = toBuffer(changed.top(), source.y(), source.height(), size.height()) - margin;
    const long long right = toBuffer(changed.right() + 1LL, source.x(), source.width(), size.width()) + margin;
    const long long bottom = toBuffer(changed.bottom() + 1LL, source.y(), source.height(), size.height()) + margin;
    const auto clamp = [](long long v, int limit) { return int(std::clamp<long long>(v, 0, limit)); };
    QRect part(QPoint(clamp(left, size.width()), clamp(top, size.height())),
               QPoint(clamp(right, size.width()) - 1, clamp(bottom, size.height()) - 1));
    part &= m_pBackBuffer->rect();
    if (part.isEmpty())
        return;
    // Scaled, the toolkit steps its samples along each row from where the row's drawing
    // starts: whole rows keep every pixel exactly as a full render makes it.
    if (m_nZoom != 100)
        part = QRect(0, part.top(), size.width(), part.height());
    ++m_nRenders;
    renderPart(part);
    // The part is in buffer coordinates, so it is shifted by the view's corner to get widget
    // coordinates.
    repaint(part.translated(m_renderedView.topLeft()));
}

void CPicControl::tintProtection(const QRect& source, const QRect& view, const QRect& part)
{
    if (!m_pMesh || !m_protectionQuery || source.isEmpty())
        return;
    // The tint is kept in picture pixels and reused until the visible source area or the mesh's
    // protection revision changes.
    if (!m_tint.valid || m_tint.source != source || m_tint.revision != m_pMesh->protectionRevision()) {
        // Rounds the row length up to a multiple of 4, so a width of 101 gives 104 bytes. The
        // query and the QImage must use the same value.
        const int stride = (source.width() + 3) & ~3;
        std::vector<std::uint8_t> mask(std::size_t(stride) * std::size_t(source.height()));
        m_protectionQuery(m_pMesh->offsets(), m_pShown->width(), m_pShown->height(), source.x(),
                          source.y(), source.width(), source.height(), mask.data(), stride);
        m_tint.valid = true;
        m_tint.source = source;
        m_tint.revision = m_pMesh->protectionRevision();
        m_tint.image = QImage();
        // An all-zero mask leaves the image null but the cache valid, so later renders skip both
        // the query and the drawing.
        if (std::any_of(mask.begin(), mask.end(), [](std::uint8_t v) { return v != 0; })) {
            QImage indexed(mask.data(), source.width(), source.height(), stride, QImage::Format_Indexed8);
            indexed.setColorTable(tintTable());
            // The indexed image only wraps the mask's memory, which is freed at the end of this
            // block; the conversion makes a copy that can be kept.
            m_tint.image = indexed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }
    if (m_tint.image.isNull())
        return;
    QPainter painter(m_pBackBuffer.get());
    painter.setClipRect(part);
    painter.drawImage(QRect(QPoint(0, 0), view.size()), m_tint.image);
}

void CPicControl::printCaption(const QRect& view, const QRect& part)
{
    const QString text = m_host.captionText(m_nCaptionSelector);
    if (text.isEmpty())
        return;
    const QFont font = captionFont();
    const QFontMetrics metrics(font);
    // Selector 1 puts the caption at the right edge, any other value at the left.
    const bool right = m_nCaptionSelector == 1;
    const QRectF box = right ? QRectF(0, 1, view.width() - 1.0, metrics.height() + 2)
                             : QRectF(1, 1, view.width() - 1.0, metrics.height() + 2);
    // The ink is the negative of what lies beneath each letter, pixel by pixel, so a part
    // needs the negative of itself only.
    QImage negative = m_pBackBuffer->copy(part);
    negative.invertPixels();
    QBrush ink(negative);
    // A texture brush starts at the buffer's origin. Shifting it by the part's corner puts each
    // negative pixel over the pixel it came from.
    ink.setTransform(QTransform::fromTranslate(part.x(), part.y()));
    QPainter painter(m_pBackBuffer.get());
    painter.setClipRect(part);
    painter.setFont(font);
    painter.setPen(QPen(ink, 1));
    painter.drawText(box, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextDontClip, text);
}

int CPicControl::dividerColumn(double divider) const
{
    // Rounds to the nearest column: 33 at 150 % is 49.5 and gives 50. Rendering, line and grip
    // share this so that they line up.
    return int(std::lround(divider * m_nZoom / 100.0));
}

QRect CPicControl::facePointMark(QPointF p) const
{
    const int x = int(std::floor(p.x() * m_nZoom / 100.0));
    const int y = int(std::floor(p.y() * m_nZoom / 100.0));
    // The odd side length keeps the point's own pixel in the centre.
    return QRect(x - kFacePointRadius, y - kFacePointRadius, 2 * kFacePointRadius + 1, 2 * kFacePointRadius + 1);
}

QRect CPicControl::dividerHandle() const
{
    const double divider = m_host.dividerX();
    // An empty rectangle tells callers that there is no divider to draw or grab.
    if (divider < 0 || !m_pShown)
        return {};
    // A grip on the line, halfway down the visible part of the picture.
    const QRect view = m_host.ViewRect();
    const int x = dividerColumn(divider);
    return QRect(x - kDividerGrip.width() / 2, view.top() + view.height() / 2 - kDividerGrip.height() / 2,
                 kDividerGrip.width(), kDividerGrip.height());
}

void CPicControl::Present()
{
    if (m_pBackBuffer->isNull())
        return;
    repaint(m_renderedView);
}

void CPicControl::Redraw()
{
    if (!isVisible()) {
        m_bStale = true;
        return;
    }
    RenderBackBuffer();
    Present();
}

void CPicControl::paintEvent(QPaintEvent* event)
{
    // Catches what changed without a redraw, such as a scrolled view, before the old frame is
    // shown.
    if (m_bStale || m_pBackBuffer->isNull() || m_renderedView != m_host.ViewRect() || tintOutdated())
        RenderBackBuffer();
    QPainter painter(this);
    // What the frame does not cover (a scrolled picture starts one pixel into the canvas).
    for (const QRect& rest : event->region() - QRegion(m_renderedView))
        painter.fillRect(rest, palette().window());
    if (m_pBackBuffer->isNull())
        return;
    const QPoint origin = m_renderedView.topLeft();
    painter.drawImage(origin, *m_pBackBuffer);
    // The overlay is stored relative to the visible frame, so the frame's corner is added. It goes
    // onto the widget and not into the buffer, which lets it be erased without a new render.
    if (!m_pOverlay->isNull() && !m_host.isReadOnly())
        painter.drawImage(origin + m_overlayClip.topLeft(), *m_pOverlay);
    const double axis = m_host.mirrorAxisX();
    // A negative axis means there is none. The added half pixel centres the line in its column.
    if (axis >= 0) {
        // A thin dashed line, dark on light dashes, visible on any picture.
        const double x = std::floor(axis * m_nZoom / 100.0) + 0.5;
        QPen light(QColor(255, 255, 255, 200), 1);
        painter.setPen(light);
        painter.drawLine(QPointF(x, m_renderedView.top()), QPointF(x, m_renderedView.bottom() + 1));
        QPen dark(QColor(20, 90, 200), 1, Qt::DashLine);
        painter.setPen(dark);
        painter.drawLine(QPointF(x, m_renderedView.top()), QPointF(x, m_renderedView.bottom() + 1));
    }
    const std::vector<QPointF> points = m_host.facePoints();
    if (!points.empty()) {
        // Small light dots with a dark ring: visible on skin, hair and background alike.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 0, 200), 1));
        painter.setBrush(QColor(255, 230, 60));
        const double radius = kFacePointRadius - 0.5;
        for (const QPointF& p : points) {
            const QRect mark = facePointMark(p);
            // Marks outside the exposed region are skipped.
            if (event->region().intersects(mark))
                painter.drawEllipse(QRectF(mark).center(), radius, radius);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
    }
    const QRect grip = dividerHandle();
    if (!grip.isEmpty()) {
        // A white line with a dark edge on each side, and the grip that alone moves it.
        const double x = dividerColumn(m_host.dividerX()) - 0.5;
        painter.setPen(QPen(QColor(0, 0, 0, 160), 3));
        painter.drawLine(QPointF(x, m_renderedView.top()), QPointF(x, m_renderedView.bottom() + 1));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawLine(QPointF(x, m_renderedView.top()), QPointF(x, m_renderedView.bottom() + 1));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 0, 200), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(grip).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setPen(QPen(QColor(90, 90, 90), 1));
        // Three short ridges, two pixels apart, mark the grip.
        for (int i = -1; i <= 1; ++i)
            painter.drawLine(QPointF(grip.center().x() + 0.5 + 2 * i, grip.top() + 8.0),
                             QPointF(grip.center().x() + 0.5 + 2 * i, grip.bottom() - 7.0));
    }
}

void CPicControl::SetOverlay(int x, int y, int width, int height)
{
    m_rcOverlay = QRect(x, y, width, height);
    // An outline can be far larger than the window (big brush, high zoom); only the part
    // that can show is allocated.
    const QRect frame(QPoint(0, 0), m_host.ViewRect().size());
    // In a 400 by 300 frame, an outline 200 by 100 at (-50, 10) is cut to 150 by 100 at (0, 10).
    m_overlayClip = m_rcOverlay & frame;
    if (m_overlayClip.isEmpty())
        *m_pOverlay = QImage();
    else {
        *m_pOverlay = QImage(m_overlayClip.size(), QImage::Format_ARGB32_Premultiplied);
        m_pOverlay->fill(Qt::transparent);
    }
    // A read-only canvas does not show its overlay, so there is nothing to watch.
    if (!m_host.isReadOnly() && !m_watcher.isActive())
        m_watcher.start();
}

void CPicControl::paintOverlay(const std::function<void(QPainter&)>& paint)
{
    if (m_pOverlay->isNull())
        return;
    QPainter painter(m_pOverlay.get());
    // Lets the callback draw in the coordinates of the full outline. When 50 columns are cut off
    // at the left, the shift is -50 and the image's edge clips them.
    painter.translate(m_rcOverlay.topLeft() - m_overlayClip.topLeft());
    paint(painter);
}

void CPicControl::ClearOverlay()
{
    // Only the pixels are cleared; the screen keeps the old outline until the next paint, for
    // example through Present.
    if (!m_pOverlay->isNull())
        m_pOverlay->fill(Qt::transparent);
}

void CPicControl::watchOverlay()
{
    // Both sides are in screen coordinates. Once the pointer is outside, the outline is removed
    // and polling ends until SetOverlay starts it again.
    if (m_host.visibleScreenRect().contains(QCursor::pos()))
        return;
    ClearOverlay();
    Present();
    m_watcher.stop();
}

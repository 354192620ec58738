/*
 * Keeps the last picture given and repaints from it, working out its place from the widget's
 * current size each time, so resizing needs no extra step.
 */
#include "capture/CapturePreview.h"

#include <QPainter>

namespace klvr {

CapturePreview::CapturePreview(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers the whole widget, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CapturePreview::showPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void CapturePreview::clear()
{
    m_picture = QImage();
    update();
}

QRect CapturePreview::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    // A 1280x720 picture in an 800x480 widget becomes 800x450, placed 15 pixels down.
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void CapturePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), m_picture);
}

} // namespace klvr

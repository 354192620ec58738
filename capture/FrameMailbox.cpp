#include "capture/FrameMailbox.h"

#include <QMetaObject>

#include <utility>

namespace klvr {

std::shared_ptr<FrameMailbox> FrameMailbox::create(QObject& owner, std::function<void(const QVideoFrame&)> deliver)
{
    return std::shared_ptr<FrameMailbox>(new FrameMailbox(owner, std::move(deliver)));
}

FrameMailbox::FrameMailbox(QObject& owner, std::function<void(const QVideoFrame&)> deliver)
    : m_owner(&owner), m_deliver(std::move(deliver))
{
}

void FrameMailbox::put(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return;
    const std::lock_guard lock(m_mutex);
    if (!m_owner)
        return;
    m_pending = frame;
    if (m_deliveryPosted)
        return;
    m_deliveryPosted = true;
    // The owner is alive while the lock is held and it is set: close() takes the lock first.
    // A delivery still queued when the owner goes is dropped with it.
    QMetaObject::invokeMethod(
        m_owner, [self = shared_from_this()] { self->deliverPending(); }, Qt::QueuedConnection);
}

void FrameMailbox::deliverPending()
{
    QVideoFrame frame;
    {
        const std::lock_guard lock(m_mutex);
        m_deliveryPosted = false;
        if (!m_owner)
            return;
        frame = std::exchange(m_pending, QVideoFrame());
    }
    if (frame.isValid())
        m_deliver(frame);
}

void FrameMailbox::drop()
{
    const std::lock_guard lock(m_mutex);
    m_pending = QVideoFrame();
}

void FrameMailbox::close()
{
    QVideoFrame released;
    {
        const std::lock_guard lock(m_mutex);
        m_owner = nullptr;
        released = std::exchange(m_pending, QVideoFrame());
    }
}

} // namespace klvr

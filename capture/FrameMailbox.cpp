/*
 * Hands frames from a producing thread to the owner's thread. One mutex guards the pending frame,
 * the posted flag and the notifier pointer, whose null value means closed. put() stores the frame
 * and posts a queued call, which runs Notifier::deliver() and, through it, deliverPending() to
 * empty the slot.
 */
#include "capture/FrameMailbox.h"

#include <QMetaObject>

#include <utility>

namespace klvr {

std::shared_ptr<FrameMailbox> FrameMailbox::create(QObject& owner, std::function<void(const QVideoFrame&)> deliver)
{
    std::shared_ptr<FrameMailbox> mailbox(new FrameMailbox(std::move(deliver)));
    // The notifier holds the mailbox weakly, so the two do not keep each other alive.
    mailbox->m_notifier = new Notifier(owner, mailbox);
    return mailbox;
}

FrameMailbox::FrameMailbox(std::function<void(const QVideoFrame&)> deliver) : m_deliver(std::move(deliver)) {}

void FrameMailbox::put(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return;
    const std::lock_guard lock(m_mutex);
    if (!m_notifier)
        return;
    m_pending = frame;
    if (m_deliveryPosted)
        return;
    m_deliveryPosted = true;
    // The notifier is alive while the lock is held and it is set: close() takes the lock first.
    QMetaObject::invokeMethod(m_notifier, "deliver", Qt::QueuedConnection);
}

void FrameMailbox::deliverPending()
{
    QVideoFrame frame;
    {
        const std::lock_guard lock(m_mutex);
        // Cleared under the same lock that takes the frame, so a later put() posts a new call.
        m_deliveryPosted = false;
        if (!m_notifier)
            return;
        frame = std::exchange(m_pending, QVideoFrame());
    }
    // The callback runs without the lock, so it may itself call put() or drop().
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
    // Both are released after the lock: ~Notifier() takes the same non-recursive mutex.
    QVideoFrame released;
    Notifier* notifier = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        notifier = std::exchange(m_notifier, nullptr);
        released = std::exchange(m_pending, QVideoFrame());
    }
    // A delivery still queued goes with it.
    delete notifier;
}

FrameMailbox::Notifier::Notifier(QObject& owner, std::weak_ptr<FrameMailbox> mailbox)
    : QObject(&owner), m_mailbox(std::move(mailbox))
{
}

FrameMailbox::Notifier::~Notifier()
{
    if (const std::shared_ptr<FrameMailbox> mailbox = m_mailbox.lock()) {
        const std::lock_guard lock(mailbox->m_mutex);
        if (mailbox->m_notifier == this)
            mailbox->m_notifier = nullptr;
    }
}

void FrameMailbox::Notifier::deliver()
{
    if (const std::shared_ptr<FrameMailbox> mailbox = m_mailbox.lock())
        mailbox->deliverPending();
}

} // namespace klvr

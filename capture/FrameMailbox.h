// Where a camera's frames wait for the thread that owns the camera. The video sink may put a
// frame in from the streaming thread at any moment; the owner's thread is told once per batch
// and takes only the newest frame, so a slow receiver never makes a queue of old frames.
// The mailbox is shared with the sink's connection, so a frame being put in never touches a
// camera that is gone: close() waits for a put already running, and later puts do nothing.
#pragma once

#include <QObject>
#include <QVideoFrame>

#include <functional>
#include <memory>
#include <mutex>

namespace klvr {

class FrameMailbox : public std::enable_shared_from_this<FrameMailbox> {
public:
    // `deliver` runs on `owner`'s thread with the newest frame, while the mailbox is open.
    static std::shared_ptr<FrameMailbox> create(QObject& owner, std::function<void(const QVideoFrame&)> deliver);

    // Any thread. An invalid frame (the sink's "no picture now") is not a frame to deliver.
    void put(const QVideoFrame& frame);
    // Forgets a frame not yet delivered.
    void drop();
    // Owner's thread: no frame is delivered after this returns, and none is being put in.
    void close();

private:
    class Notifier;

    explicit FrameMailbox(std::function<void(const QVideoFrame&)> deliver);
    void deliverPending();

    std::mutex m_mutex;
    Notifier* m_notifier = nullptr; // a child of the owner; null once closed
    std::function<void(const QVideoFrame&)> m_deliver;
    QVideoFrame m_pending;
    bool m_deliveryPosted = false;
};

// Lives in the owner's thread as its child: a delivery posted to it goes with the owner. The
// posted call carries no data, so nothing crosses threads but through the mailbox's lock.
class FrameMailbox::Notifier : public QObject {
    Q_OBJECT
public:
    Notifier(QObject& owner, std::weak_ptr<FrameMailbox> mailbox);
    // An owner that goes without closing the mailbox closes it this way.
    ~Notifier() override;

    Q_INVOKABLE void deliver();

private:
    const std::weak_ptr<FrameMailbox> m_mailbox;
};

} // namespace klvr

/*
 * Lets a helper thread wait for queued work or for time to pass, with a stop request ending either
 * wait early.
 */
#include "canvas/TickDelivery.h"

#include <QMetaObject>
#include <QObject>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace klvr {

namespace {
// Shared by both sides, since a stopped waiter may leave before the queued work runs.
struct Handoff {
    std::mutex mutex;
    std::condition_variable_any done;
    bool ran = false;
};
} // namespace

// Not for the receiver's own thread, which would wait for itself until stopped.
bool invokeAndWait(QObject* receiver, std::function<void()> work, const std::stop_token& stop)
{
    auto handoff = std::make_shared<Handoff>();
    QMetaObject::invokeMethod(
        receiver,
        [handoff, work = std::move(work)] {
            // Runs without the lock, which the waiter must retake to return on a stop.
            work();
            {
                const std::lock_guard lock(handoff->mutex);
                handoff->ran = true;
            }
            handoff->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handoff->mutex);
    std::stop_token token = stop;
    return handoff->done.wait(lock, token, [&] { return handoff->ran; });
}

void sleepUnlessStopped(std::chrono::milliseconds duration, const std::stop_token& stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    std::stop_token token = stop;
    // The predicate stays false, so spurious wake-ups do not end the sleep.
    wake.wait_for(lock, token, duration, [] { return false; });
}

} // namespace klvr

// Hands work from a helper thread to the GUI thread and waits for it, without ever making
// the helper's own shutdown depend on the GUI thread.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>

class QObject;

namespace klvr {

// Queues `work` to run on `receiver`'s thread (dropped if the receiver is destroyed first) and
// waits until it has run or `stop` is requested. True when it ran before the wait ended.
bool invokeAndWait(QObject* receiver, std::function<void()> work, const std::stop_token& stop);

// Sleeps for `duration` unless `stop` is requested first.
void sleepUnlessStopped(std::chrono::milliseconds duration, const std::stop_token& stop);

} // namespace klvr

// A periodic timer on its own thread. Each run calls the callback once per period, one call
// at a time, the first one period after Start; Stop ends the run without waiting for it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

namespace klvr {

class LRTimer {
public:
    // Runs on the timer thread with the process-wide tick number and the user data. `stop`
    // is requested when the run ends: a callback that waits for anything must wake on it too,
    // so that ending a run never depends on whoever the callback waits for.
    using Callback = std::function<void(unsigned tick, void* userData, std::stop_token stop)>;

    LRTimer() = default;
    LRTimer(Callback callback, void* userData, int periodMs);
    // Ends every run and joins its thread; a callback blocked in a stop-aware wait is woken.
    ~LRTimer();
    LRTimer(const LRTimer&) = delete;
    LRTimer& operator=(const LRTimer&) = delete;

    void setCallback(Callback callback, void* userData);
    // Milliseconds; a run keeps the period it was started with.
    void setPeriod(int periodMs) { m_period = periodMs; }
    int period() const { return m_period; }

    // Starts a run (ending a run still active first).
    void Start();
    // Ends the current run; does not wait for its thread.
    void Stop();
    bool isRunning() const;

    // The tick number the next delivered tick of any timer will carry.
    static unsigned nextTickNumber();

private:
    struct RunState;
    struct Worker {
        std::shared_ptr<RunState> state;
        std::jthread thread;
    };

    static void Run(RunState& run, std::stop_token stop);
    static void Tick(RunState& run, const std::stop_token& stop);
    void reapFinished();

    Callback m_callback;
    void* m_userData = nullptr;
    int m_period = 1000;
    std::vector<Worker> m_workers; // the last one is the current run while it is not stopped
};

} // namespace klvr

/*
 * Runs a callback periodically, with a new thread and a new RunState for each run. Start stops the
 * current run, drops finished ones and appends a worker; Stop only requests the end, so several
 * old threads may still be winding down in m_workers. The destructor is where all of them are
 * joined.
 */
#include "canvas/LRTimer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace klvr {

namespace {
std::atomic<unsigned> g_tickNumber{0};
} // namespace

// Everything a run's thread reads lives here, so a run never touches the timer object.
struct LRTimer::RunState {
    Callback callback;
    void* userData = nullptr;
    std::chrono::milliseconds period{1000};
    // The loop in Run expires once immediately; skipping that puts the first callback one full
    // period after Start.
    bool skipNext = true; // swallows the immediate first expiry
    std::atomic<bool> finished{false};
};

LRTimer::LRTimer(Callback callback, void* userData, int periodMs)
    : m_callback(std::move(callback)), m_userData(userData), m_period(periodMs)
{
}

LRTimer::~LRTimer()
{
    // All runs are asked to stop before the first join, so they wind down side by side.
    for (Worker& worker : m_workers)
        worker.thread.request_stop();
    m_workers.clear(); // joins
}

void LRTimer::setCallback(Callback callback, void* userData)
{
    m_callback = std::move(callback);
    m_userData = userData;
}

unsigned LRTimer::nextTickNumber()
{
    return g_tickNumber.load();
}

void LRTimer::Start()
{
    Stop();
    reapFinished();
    auto state = std::make_shared<RunState>();
    state->callback = m_callback;
    state->userData = m_userData;
    state->period = std::chrono::milliseconds(m_period > 0 ? m_period : 1);
    try {
        // The lambda holds its own reference to the state, so the state outlives its removal from
        // the list.
        std::jthread thread([state](std::stop_token stop) {
            Run(*state, stop);
            state->finished = true;
        });
        m_workers.push_back({std::move(state), std::move(thread)});
    } catch (const std::system_error& error) {
        std::printf("CreateThread failed (%d)\n", error.code().value());
        std::fflush(stdout);
    }
}

void LRTimer::Stop()
{
    if (!m_workers.empty())
        m_workers.back().thread.request_stop();
}

bool LRTimer::isRunning() const
{
    return !m_workers.empty() && !m_workers.back().thread.get_stop_token().stop_requested();
}

void LRTimer::reapFinished()
{
    // Erasing a worker joins its thread, which is brief here because setting the flag is the run's
    // last step.
    std::erase_if(m_workers, [](const Worker& worker) { return worker.state->finished.load(); });
}

void LRTimer::Run(RunState& run, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    auto due = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex);
    while (!stop.stop_requested()) {
        // Sleeps until the next expiry, or until the run is stopped.
        wake.wait_until(lock, stop, due, [] { return false; });
        if (stop.stop_requested())
            break;
        // The callback runs without the lock, which exists only for the wait.
        lock.unlock();
        Tick(run, stop);
        lock.lock();
        // One expiry per period; a late tick is followed by the next one at once, never by a burst.
        due += run.period;
        // With a 100 ms period, a tick due at 100 that ends at 350 moves due to 200, then up to
        // 350, so missed expiries are dropped.
        due = std::max(due, std::chrono::steady_clock::now());
    }
}

void LRTimer::Tick(RunState& run, const std::stop_token& stop)
{
    if (run.skipNext) {
        run.skipNext = false;
        return;
    }
    if (!run.callback) {
        std::fputs("No callback function set\n", stdout);
        std::fflush(stdout);
        return;
    }
    // The counter is shared by all timers, and fetch_add gives each tick its own number.
    run.callback(g_tickNumber.fetch_add(1), run.userData, stop);
}

} // namespace klvr

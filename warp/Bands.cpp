#include "warp/Bands.h"

#include "warp/Dispatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <latch>
#include <mutex>
#include <system_error>
#include <thread>

namespace warp {

namespace {

// Below this many elements per band, handing a band to another thread costs more than
// it saves.
constexpr std::int64_t kWorkPerBand = 40000;
constexpr int kMaxBands = 8;
// Large jobs take up to this many bands per thread, each of at least kBalancedBand
// elements: equal halves need not finish together (a thread may start late, or its rows
// cost more), so with several bands per thread whichever thread is free takes the next.
constexpr int kBandsPerThread = 4;
constexpr std::int64_t kBalancedBand = 500000;

// Waking a sleeping thread can take longer than a small step's band, so a thread that
// waits for something about to happen keeps looking for a while before it sleeps.
constexpr std::chrono::microseconds kSpin{200};

// Polls `ready` (yielding in between) for up to kSpin; whether it became true.
template <typename Ready>
bool SpinUntil(const Ready& ready)
{
    const auto until = std::chrono::steady_clock::now() + kSpin;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The bands of one ForBands call still waiting for a thread.
struct Group {
    std::latch done;
    std::mutex failureMutex;
    std::exception_ptr failure;

    explicit Group(int count) : done(count) {}

    void run(const std::function<void()>& band)
    {
        try {
            band();
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            failure = std::current_exception();
        }
        done.count_down();
    }
};

struct Task {
    Group* group;
    std::function<void()> band;
};

// Worker threads shared by every mesh of the process, started on first use: starting a
// thread per band would cost about 50 microseconds each time. Tasks from several callers
// simply queue; a caller runs its own queued bands itself when no worker has taken them,
// so a busy or descheduled worker never holds a step up. An idle worker keeps looking for
// work for a short while before it sleeps (SpinUntil).
class Workers {
public:
    static Workers& instance()
    {
        static Workers workers;
        return workers;
    }

    int count() const { return static_cast<int>(m_threads.size()); }

    void post(Task task)
    {
        bool sleeping;
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
            m_queued.store(static_cast<int>(m_tasks.size()), std::memory_order_release);
            sleeping = m_sleeping > 0;
        }
        if (sleeping)
            m_wake.notify_one();
    }

    // Takes one queued band of `group`, if any is left.
    bool takeOwn(Group* group, Task& task)
    {
        const std::lock_guard lock(m_mutex);
        const auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [group](const Task& t) { return t.group == group; });
        if (it == m_tasks.end())
            return false;
        task = std::move(*it);
        m_tasks.erase(it);
        m_queued.store(static_cast<int>(m_tasks.size()), std::memory_order_release);
        return true;
    }

private:
    Workers()
    {
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        try {
            for (int i = 1; i < std::min(cores, kMaxBands); ++i)
                m_threads.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
            // Fewer helpers (or none): the callers do the rest themselves.
        }
    }

    ~Workers()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_stop.store(true);
        m_wake.notify_all();
    }

    void run()
    {
        for (;;) {
            // Looks for a while without the lock, then sleeps until work comes.
            SpinUntil([this] { return m_queued.load(std::memory_order_acquire) != 0 || m_stop.load(std::memory_order_relaxed); });
            Task task;
            {
                std::unique_lock lock(m_mutex);
                ++m_sleeping;
                m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
                --m_sleeping;
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
                m_queued.store(static_cast<int>(m_tasks.size()), std::memory_order_release);
            }
            task.group->run(task.band);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    std::atomic<int> m_queued{0}; // tasks in the queue, readable without the lock
    std::atomic<bool> m_stop{false};
    int m_sleeping = 0;
    bool m_stopping = false;
    std::vector<std::jthread> m_threads; // last member: joined before the rest goes
};

int BandCount(int rows, std::int64_t work, int helpers)
{
    const int chosen = ChosenBands();
    if (chosen > 0)
        return std::min(chosen, rows);
    const std::int64_t threads = static_cast<std::int64_t>(helpers) + 1;
    std::int64_t bands = std::min(work / kWorkPerBand, threads);
    if (bands == threads)
        bands = std::clamp(work / kBalancedBand, threads, kBandsPerThread * threads);
    return static_cast<int>(std::min<std::int64_t>(bands, rows));
}

} // namespace

std::vector<int> ForBands(int first, int last, std::int64_t work, const std::function<void(int, int)>& body)
{
    const int rows = last - first + 1;
    if (rows <= 0)
        return {};
    Workers& workers = Workers::instance();
    const int bands = BandCount(rows, work, workers.count());
    std::vector<int> starts;
    for (int b = 0; b <= std::max(bands, 1); ++b)
        starts.push_back(first + static_cast<int>(static_cast<std::int64_t>(rows) * b / std::max(bands, 1)));
    if (bands <= 1) {
        body(first, last);
        starts.pop_back();
        return starts;
    }
    Group group(bands - 1);
    for (int b = 0; b + 1 < bands; ++b)
        workers.post({&group, [&body, &starts, b] { body(starts[b], starts[b + 1] - 1); }});
    // The calling thread takes the last band, then any of its bands no worker has taken.
    std::exception_ptr own;
    try {
        body(starts[bands - 1], last);
    } catch (...) {
        own = std::current_exception();
    }
    Task task;
    while (workers.takeOwn(&group, task))
        group.run(task.band);
    // The last band is usually only moments away.
    if (!SpinUntil([&group] { return group.done.try_wait(); }))
        group.done.wait();
    if (own)
        std::rethrow_exception(own);
    if (group.failure)
        std::rethrow_exception(group.failure);
    starts.pop_back();
    return starts;
}

} // namespace warp

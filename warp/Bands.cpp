#include "warp/Bands.h"

#include "warp/Dispatch.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <latch>
#include <mutex>
#include <numeric>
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

    // Whether a worker sleeps now, and would take a while to wake.
    bool anyAsleep() const { return m_sleeping.load(std::memory_order_relaxed) > 0; }

    void post(Task task)
    {
        bool sleeping;
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
            m_queued.store(static_cast<int>(m_tasks.size()), std::memory_order_release);
            sleeping = m_sleeping > 0;
        }
        if (sleeping) {
            keepOffCallersCore();
            m_wake.notify_one();
        }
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
    // A sleeping worker woken by a caller tends to be woken on the caller's own core when
    // the other cores idle deeply (as virtual ones do): the two then share one core until
    // the system moves one of them, milliseconds later, and a large step takes nearly
    // twice as long. So the workers are kept off the caller's core before one is woken
    // (asking the system only when that core changes: it costs tens of microseconds).
    void keepOffCallersCore()
    {
        const int core = sched_getcpu();
        if (core < 0 || core >= CPU_SETSIZE || !CPU_ISSET(core, &m_cores) || CPU_COUNT(&m_cores) < 2 ||
            m_offCore.exchange(core, std::memory_order_relaxed) == core)
            return;
        cpu_set_t others = m_cores;
        CPU_CLR(core, &others);
        for (std::jthread& t : m_threads)
            pthread_setaffinity_np(t.native_handle(), sizeof(others), &others); // a hint: failure changes nothing
    }

    Workers()
    {
        CPU_ZERO(&m_cores);
        if (sched_getaffinity(0, sizeof(m_cores), &m_cores) != 0)
            CPU_ZERO(&m_cores);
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
                auto ready = [this] { return m_stopping || !m_tasks.empty(); };
                if (!ready()) {
                    ++m_sleeping;
                    m_wake.wait(lock, ready);
                    --m_sleeping;
                }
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
    std::atomic<int> m_sleeping{0}; // changed under the lock
    cpu_set_t m_cores; // the cores the process may run on
    std::atomic<int> m_offCore{-1}; // the core the workers were last kept off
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

// Threads do not keep the same speed: a virtual core shared with other machines, or one
// that also takes the interrupts, may get through the same rows a third slower than
// another for seconds at a time, and a job is as slow as its slowest band. So when a job
// takes one band per thread, the caller's band is sized by how fast the caller got
// through its bands against the workers in its recent jobs, each caller keeping its own
// figures (running geometric means). A worker that sleeps when the job comes starts late
// (tens of microseconds on some machines): the caller then takes on what it can do
// meanwhile.
struct Pace {
    double relative = 1.0; // the caller's pace over the workers'
    double alone = 0.0;    // nanoseconds the caller would take for its last jobs alone (0: none yet)
};
thread_local Pace t_pace;
// Nanoseconds from handing a band to a sleeping worker to its start (0: none seen yet).
std::atomic<double> g_wakeLag{0.0};
constexpr double kPaceMemory = 0.7;
constexpr double kPaceLimit = 2.5;
constexpr double kMostCallerShare = 0.9;

double RunningMean(double old, double now)
{
    return old > 0 ? std::exp(kPaceMemory * std::log(old) + (1 - kPaceMemory) * std::log(now)) : now;
}

// The time one band took, and its work; for a worker's band, how long it waited to start.
struct BandTime {
    std::int64_t work = 0;
    std::int64_t nanoseconds = 0;
    std::int64_t waited = 0;
    bool byCaller = false;
};

// The share of a job's work the caller's band takes, of `bands` bands one per thread.
double CallerShare(int bands, bool waking)
{
    const double others = bands - 1;
    const double lag = g_wakeLag.load(std::memory_order_relaxed);
    const double late = waking && t_pace.alone > 0 ? others * lag / t_pace.alone : 0.0;
    return std::min((t_pace.relative + late) / (t_pace.relative + others), kMostCallerShare);
}

void LearnPace(const std::vector<BandTime>& times, bool waking)
{
    double callerWork = 0, callerTime = 0, workerWork = 0, workerTime = 0, waited = 0;
    for (const BandTime& t : times) {
        (t.byCaller ? callerWork : workerWork) += static_cast<double>(t.work);
        (t.byCaller ? callerTime : workerTime) += static_cast<double>(t.nanoseconds);
        if (!t.byCaller)
            waited = std::max(waited, static_cast<double>(t.waited));
    }
    if (!(callerWork > 0 && callerTime > 0 && workerWork > 0 && workerTime > 0))
        return;
    const double ratio = (callerWork / callerTime) / (workerWork / workerTime);
    t_pace.relative = std::clamp(RunningMean(t_pace.relative, ratio), 1 / kPaceLimit, kPaceLimit);
    t_pace.alone = RunningMean(t_pace.alone, callerTime * (callerWork + workerWork) / callerWork);
    if (waking && waited > 0)
        g_wakeLag.store(RunningMean(g_wakeLag.load(std::memory_order_relaxed), waited), std::memory_order_relaxed);
}

// The first row of each band (and last + 1 at the end): bands of equal work, or with the
// caller's (the last) band scaled by `callerShare` of the whole when that is given.
// Rows weigh rowWork[row - first] each when given, else one each.
std::vector<int> Split(int first, int last, int bands, std::span<const std::int32_t> rowWork, double callerShare)
{
    const int rows = last - first + 1;
    std::vector<std::int64_t> before(static_cast<std::size_t>(rows) + 1, 0);
    for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r)
        before[r + 1] = before[r] + (rowWork.empty() ? 1 : std::max(rowWork[r], 0));
    const double total = static_cast<double>(before.back());
    const double others = callerShare > 0 ? (1 - callerShare) / (bands - 1) : 1.0 / bands;
    std::vector<int> starts(static_cast<std::size_t>(bands) + 1);
    starts[0] = first;
    for (int b = 1; b < bands; ++b) {
        const auto target = static_cast<std::int64_t>(std::llround(total * others * b));
        const int at = static_cast<int>(std::lower_bound(before.begin(), before.end(), target) - before.begin());
        // Every band keeps at least one row.
        starts[static_cast<std::size_t>(b)] =
            std::clamp(first + at, starts[static_cast<std::size_t>(b) - 1] + 1, last - (bands - b) + 1);
    }
    starts[static_cast<std::size_t>(bands)] = last + 1;
    return starts;
}

} // namespace

std::vector<int> ForBands(int first, int last, std::int64_t work, const std::function<void(int, int)>& body,
                          std::span<const std::int32_t> rowWork)
{
    const int rows = last - first + 1;
    if (rows <= 0)
        return {};
    Workers& workers = Workers::instance();
    const int bands = BandCount(rows, work, workers.count());
    if (bands <= 1) {
        body(first, last);
        return {first};
    }
    // With one band per thread the caller's share follows its pace; with more, whichever
    // thread is free takes the next band, which balances by itself.
    const bool paced = bands == workers.count() + 1;
    const bool waking = paced && workers.anyAsleep();
    const std::vector<int> starts = Split(first, last, bands, rowWork, paced ? CallerShare(bands, waking) : 0.0);
    std::vector<BandTime> times(paced ? static_cast<std::size_t>(bands) : 0);
    const std::thread::id caller = std::this_thread::get_id();
    const auto posted = std::chrono::steady_clock::now();
    auto runBand = [&](int b) {
        const int a = starts[static_cast<std::size_t>(b)], z = starts[static_cast<std::size_t>(b) + 1] - 1;
        if (!paced) {
            body(a, z);
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        body(a, z);
        BandTime& t = times[static_cast<std::size_t>(b)];
        t.nanoseconds =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        t.work = rowWork.empty() ? z - a + 1
                                 : std::accumulate(rowWork.begin() + (a - first), rowWork.begin() + (z - first + 1),
                                                   std::int64_t{0});
        t.byCaller = std::this_thread::get_id() == caller;
        t.waited = std::chrono::duration_cast<std::chrono::nanoseconds>(start - posted).count();
    };
    Group group(bands - 1);
    for (int b = 0; b + 1 < bands; ++b)
        workers.post({&group, [&runBand, b] { runBand(b); }});
    // The calling thread takes the last band, then any of its bands no worker has taken.
    std::exception_ptr own;
    try {
        runBand(bands - 1);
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
    if (paced)
        LearnPace(times, waking);
    return {starts.begin(), starts.end() - 1};
}

} // namespace warp

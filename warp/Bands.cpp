#include "warp/Bands.h"

#include <algorithm>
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
constexpr std::int64_t kWorkPerBand = 30000;
constexpr int kMaxBands = 8;

// Worker threads shared by every mesh of the process, started on first use: starting a
// thread per band would cost about 50 microseconds each time. Tasks from several callers
// simply queue; a caller never waits for anything but its own bands.
class Workers {
public:
    static Workers& instance()
    {
        static Workers workers;
        return workers;
    }

    int count() const { return static_cast<int>(m_threads.size()); }

    void post(std::function<void()> task)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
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
        m_wake.notify_all();
    }

    void run()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<std::jthread> m_threads; // last member: joined before the rest goes
};

} // namespace

std::vector<int> ForBands(int first, int last, std::int64_t work, const std::function<void(int, int)>& body)
{
    const int rows = last - first + 1;
    if (rows <= 0)
        return {};
    Workers& workers = Workers::instance();
    const int bands = static_cast<int>(
        std::min<std::int64_t>({work / kWorkPerBand, static_cast<std::int64_t>(workers.count()) + 1, rows}));
    if (bands <= 1) {
        body(first, last);
        return {first};
    }
    std::vector<int> starts;
    for (int b = 0; b <= bands; ++b)
        starts.push_back(first + static_cast<int>(static_cast<std::int64_t>(rows) * b / bands));
    std::latch done(bands - 1);
    std::exception_ptr failure;
    std::mutex failureMutex;
    for (int b = 0; b + 1 < bands; ++b)
        workers.post([&, b] {
            try {
                body(starts[b], starts[b + 1] - 1);
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                failure = std::current_exception();
            }
            done.count_down();
        });
    // The calling thread takes the last band, then waits for the others.
    try {
        body(starts[bands - 1], last);
    } catch (...) {
        done.wait();
        throw;
    }
    done.wait();
    if (failure)
        std::rethrow_exception(failure);
    starts.pop_back();
    return starts;
}

} // namespace warp

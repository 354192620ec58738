#include "warp/Bands.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace warp {

namespace {

// Below this many elements per band, starting a thread costs more than it saves.
constexpr std::int64_t kWorkPerBand = 30000;
constexpr int kMaxBands = 8;

int AvailableCores()
{
    static const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return cores;
}

} // namespace

std::vector<int> ForBands(int first, int last, std::int64_t work, const std::function<void(int, int)>& body)
{
    const int rows = last - first + 1;
    if (rows <= 0)
        return {};
    const std::int64_t byWork = work / kWorkPerBand;
    const int bands = static_cast<int>(std::min<std::int64_t>(
        {byWork, static_cast<std::int64_t>(AvailableCores()), kMaxBands, rows}));
    if (bands <= 1) {
        body(first, last);
        return {first};
    }
    std::vector<int> starts;
    std::vector<std::jthread> helpers; // joined on every way out
    helpers.reserve(static_cast<std::size_t>(bands - 1));
    int start = first;
    for (int b = 0; b < bands; ++b) {
        starts.push_back(start);
        const int end = first + static_cast<int>(static_cast<std::int64_t>(rows) * (b + 1) / bands) - 1;
        if (b == bands - 1) {
            body(start, end); // the calling thread takes the last band
        } else {
            try {
                helpers.emplace_back(body, start, end);
            } catch (const std::system_error&) {
                body(start, end); // no thread to be had: do the band here
            }
        }
        start = end + 1;
    }
    return starts;
}

} // namespace warp

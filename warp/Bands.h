// Splitting row loops over the machine's cores.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace warp {

// Calls body(first, last) for consecutive bands covering rows first .. last (inclusive).
// Large jobs (work = elements processed) run their bands on separate threads; every row
// is computed the same way whatever the split, so results do not depend on it.
// Bands are of equal work: rowWork[row - first] for each row when given, else equal rows.
// Returns the first row of every band.
std::vector<int> ForBands(int first, int last, std::int64_t work, const std::function<void(int, int)>& body,
                          std::span<const std::int32_t> rowWork = {});

} // namespace warp

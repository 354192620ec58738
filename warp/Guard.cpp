#include "warp/Guard.h"

#include "warp/CellArea.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <set>
#include <unordered_map>

namespace warp {

namespace {

// Shares of a move a corner may keep: 0, 1/256 .. 256/256.
constexpr int kLevels = 256;
// Around a held corner the share rises again over this many vertices per pixel of the
// step's move (within the limits below), so that a mended step stays smooth instead of
// leaving a zigzag whose tiny cells would hold every later step.
constexpr float kFadePerPixel = 4.0f;
constexpr int kMinFade = 2;
constexpr int kMaxFade = 64;
// Rounds of holding and fading before the last plain round of holding.
constexpr int kFadeRounds = 3;

struct Partial {
    std::int32_t fullX, fullY; // the whole step
    std::int32_t oldX, oldY;
    int level;                 // share kept, in 1/kLevels
};

std::int32_t Between(std::int32_t from, std::int32_t to, int level)
{
    if (level >= kLevels)
        return to;
    const float share = static_cast<float>(level) / kLevels;
    const float v = static_cast<float>(to - from) * share;
    return from + static_cast<std::int32_t>(v + (v >= 0.0f ? 0.5f : -0.5f));
}

class Mender {
public:
    Mender(const Mesh& mesh, const StepParams& params, const Disc& disc) : m_mesh(mesh), m_params(params), m_disc(disc) {}

    // One corner's displacement with its move held to `level` (or as it stands).
    void corner(int i, int j, int level, std::int32_t& x, std::int32_t& y) const
    {
        const auto it = m_partial.find(key(i, j));
        if (it != m_partial.end()) {
            const Partial& p = it->second;
            const int l = std::min(level, p.level);
            x = Between(p.oldX, p.fullX, l);
            y = Between(p.oldY, p.fullY, l);
            return;
        }
        const _VERTEX& v = m_mesh.row(j)[i];
        x = DisplacementX(v);
        y = DisplacementY(v);
        if (level >= kLevels)
            return;
        std::int32_t ox, oy;
        OldDisplacement(m_mesh, m_params, m_disc, i, j, ox, oy);
        x = Between(ox, x, level);
        y = Between(oy, y, level);
    }

    float area(const Cell& c, int level) const
    {
        std::array<std::int32_t, 8> v;
        corner(c.i, c.j, level, v[0], v[1]);
        corner(c.i + 1, c.j, level, v[2], v[3]);
        corner(c.i, c.j + 1, level, v[4], v[5]);
        corner(c.i + 1, c.j + 1, level, v[6], v[7]);
        auto f = [](std::int32_t u) { return static_cast<float>(u); };
        return CellArea(f(v[0]), f(v[1]), f(v[2]), f(v[3]), f(v[4]), f(v[5]), f(v[6]), f(v[7]));
    }

    float oldArea(const Cell& c) const
    {
        std::array<std::int32_t, 8> v;
        OldDisplacement(m_mesh, m_params, m_disc, c.i, c.j, v[0], v[1]);
        OldDisplacement(m_mesh, m_params, m_disc, c.i + 1, c.j, v[2], v[3]);
        OldDisplacement(m_mesh, m_params, m_disc, c.i, c.j + 1, v[4], v[5]);
        OldDisplacement(m_mesh, m_params, m_disc, c.i + 1, c.j + 1, v[6], v[7]);
        auto f = [](std::int32_t u) { return static_cast<float>(u); };
        return CellArea(f(v[0]), f(v[1]), f(v[2]), f(v[3]), f(v[4]), f(v[5]), f(v[6]), f(v[7]));
    }

    // The largest move (pixels) of a held corner, and the box of held corners.
    float largestMove() const { return m_largestMove; }
    const ChangedBox& held() const { return m_held; }
    int level(int i, int j) const
    {
        const auto it = m_partial.find(key(i, j));
        return it == m_partial.end() ? kLevels : it->second.level;
    }

    // Holds the corner's move to `level`; true if that changed it.
    bool hold(int i, int j, int level)
    {
        auto it = m_partial.find(key(i, j));
        if (it == m_partial.end()) {
            const _VERTEX& v = m_mesh.row(j)[i];
            Partial p{DisplacementX(v), DisplacementY(v), 0, 0, kLevels};
            OldDisplacement(m_mesh, m_params, m_disc, i, j, p.oldX, p.oldY);
            if (p.fullX == p.oldX && p.fullY == p.oldY)
                return false; // the step did not move it
            it = m_partial.emplace(key(i, j), p).first;
        }
        Partial& p = it->second;
        if (level >= p.level)
            return false;
        p.level = level;
        const float move = std::hypot(static_cast<float>(p.fullX - p.oldX), static_cast<float>(p.fullY - p.oldY));
        m_largestMove = std::max(m_largestMove, move / kUnitsPerPixel);
        m_held = m_held.empty() ? ChangedBox{i, j, i, j}
                                : ChangedBox{std::min(m_held.i0, i), std::min(m_held.j0, j), std::max(m_held.i1, i),
                                             std::max(m_held.j1, j)};
        _VERTEX& v = m_mesh.row(j)[i];
        v = MakeVertex(Between(p.oldX, p.fullX, level), Between(p.oldY, p.fullY, level), Protection(v));
        return true;
    }

private:
    std::int64_t key(int i, int j) const { return static_cast<std::int64_t>(j) * m_mesh.columns + i; }

    const Mesh& m_mesh;
    const StepParams& m_params;
    const Disc& m_disc;
    std::unordered_map<std::int64_t, Partial> m_partial;
    float m_largestMove = 0;
    ChangedBox m_held;
};

} // namespace

void OldDisplacement(const Mesh& mesh, const StepParams& params, const Disc& disc, int i, int j,
                     std::int32_t& x, std::int32_t& y)
{
    if (disc.contains(i, j)) {
        const std::ptrdiff_t at = 2 * params.oldAt(i, j);
        x = params.old[at];
        y = params.old[at + 1];
        return;
    }
    const _VERTEX& v = mesh.row(j)[i];
    x = DisplacementX(v);
    y = DisplacementY(v);
}

namespace {

// Holds corners of unacceptable cells until every cell in the work list passes.
void Settle(const Mesh& mesh, Mender& mender, std::set<Cell>& work)
{
    while (!work.empty()) {
        const Cell cell = *work.begin();
        work.erase(work.begin());
        const float before = mender.oldArea(cell);
        if (CellAcceptable(mender.area(cell, kLevels), before))
            continue;
        // The largest share found that passes; none at all restores the cell as it was.
        int lo = 0, hi = kLevels;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            (CellAcceptable(mender.area(cell, mid), before) ? lo : hi) = mid;
        }
        for (const auto& [ci, cj] : {std::pair{cell.i, cell.j}, {cell.i + 1, cell.j}, {cell.i, cell.j + 1},
                                     {cell.i + 1, cell.j + 1}})
            if (mender.hold(ci, cj, lo))
                for (int dj = -1; dj <= 0; ++dj) // the cells around the corner changed with it
                    for (int di = -1; di <= 0; ++di) {
                        const int i = ci + di, j = cj + dj;
                        if (i >= 0 && j >= 0 && i <= mesh.columns - 2 && j <= mesh.rows - 2)
                            work.insert({j, i});
                    }
    }
}

// Lets the share rise from every held corner no faster than one level per `rise` of
// distance (chamfer, 3 across an edge and 4 across a diagonal, in thirds of a vertex):
// holds the corners around them accordingly and lists their cells for checking.
void Fade(const Mesh& mesh, const StepParams& params, Mender& mender, std::set<Cell>& work)
{
    const int fade = std::clamp(static_cast<int>(std::ceil(kFadePerPixel * mender.largestMove())), kMinFade, kMaxFade);
    const ChangedBox& held = mender.held();
    // Only vertices of the block can have moved.
    const int i0 = std::max(held.i0 - fade, params.blockX0), i1 = std::min(held.i1 + fade, params.blockX0 + params.blockWidth - 1);
    const int j0 = std::max(held.j0 - fade, params.blockY0), j1 = std::min(held.j1 + fade, params.blockY0 + params.blockHeight - 1);
    const int width = i1 - i0 + 1;
    // Levels scaled by 3 * fade, so that a step of 3 (one vertex) raises by kLevels / fade.
    const int scale = 3 * fade;
    std::vector<int> level(static_cast<std::size_t>(width) * (j1 - j0 + 1));
    auto at = [&](int i, int j) -> int& { return level[static_cast<std::size_t>(j - j0) * width + (i - i0)]; };
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            at(i, j) = mender.level(i, j) * scale;
    auto relax = [&](int i, int j, int di, int dj, int cost) {
        const int ni = i + di, nj = j + dj;
        if (ni < i0 || ni > i1 || nj < j0 || nj > j1)
            return;
        at(i, j) = std::min(at(i, j), at(ni, nj) + cost * kLevels);
    };
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            relax(i, j, -1, 0, 3);
            relax(i, j, 0, -1, 3);
            relax(i, j, -1, -1, 4);
            relax(i, j, 1, -1, 4);
        }
    for (int j = j1; j >= j0; --j)
        for (int i = i1; i >= i0; --i) {
            relax(i, j, 1, 0, 3);
            relax(i, j, 0, 1, 3);
            relax(i, j, 1, 1, 4);
            relax(i, j, -1, 1, 4);
        }
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            if (mender.hold(i, j, at(i, j) / scale))
                for (int dj = -1; dj <= 0; ++dj)
                    for (int di = -1; di <= 0; ++di) {
                        const int ci = i + di, cj = j + dj;
                        if (ci >= 0 && cj >= 0 && ci <= mesh.columns - 2 && cj <= mesh.rows - 2)
                            work.insert({cj, ci});
                    }
}

} // namespace

ChangedBox MendFolds(const Mesh& mesh, const StepParams& params, const Disc& disc, std::vector<Cell> cells)
{
    if (cells.empty())
        return {};
    Mender mender(mesh, params, disc);
    // An ordered work list, so that the result never depends on how the step was split.
    std::set<Cell> work(cells.begin(), cells.end());
    Settle(mesh, mender, work);
    for (int round = 0; round < kFadeRounds && !mender.held().empty(); ++round) {
        Fade(mesh, params, mender, work);
        if (work.empty())
            break;
        Settle(mesh, mender, work);
    }
    // Pixels change wherever a corner was held; a fade only spreads within the block.
    return mender.held();
}

} // namespace warp

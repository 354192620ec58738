#include "warp/Guard.h"

#include "warp/CellArea.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <limits>
#include <memory>
#include <vector>

namespace warp {

namespace {

// Shares of a move a corner may keep: 0, 1/256 .. 256/256.
constexpr int kLevels = 256;
// Around a held corner the share rises again over this many vertices per pixel of the
// step's move (within the limits below), so that a mended step stays smooth instead of
// leaving a zigzag whose tiny cells would hold every later step.
constexpr float kFadePerPixel = 4.0f;
constexpr int kMinFade = 2;
constexpr int kMaxFade = 1 << 14; // within the block in any case
// Rounds of holding and fading before the last plain round of holding.
constexpr int kFadeRounds = 3;
// Searches a mend may spend per cell listed (or at least) before a step that may be
// scaled back as a whole is.
constexpr long kSearchesPerCell = 4;
constexpr long kLeastSearches = 2048;
// So many cells listed at once mean a large squeezed region: such a step is scaled back as
// a whole straight away, where allowed.
constexpr std::size_t kManyCells = 1024;

std::int32_t Between(std::int32_t from, std::int32_t to, int level)
{
    if (level >= kLevels)
        return to;
    const float share = static_cast<float>(level) * (1.0f / kLevels);
    const float v = static_cast<float>(to - from) * share;
    return from + static_cast<std::int32_t>(v + (v >= 0.0f ? 0.5f : -0.5f));
}

// The held shares of the block's vertices, kept in arrays over the block: a mend may hold
// many thousands of them.
class Mender {
public:
    Mender(const Mesh& mesh, const StepParams& params, const Disc& disc)
        : m_mesh(mesh), m_params(params), m_disc(disc),
          m_level(static_cast<std::size_t>(params.blockWidth) * params.blockHeight, kLevels),
          m_full(new std::int32_t[2 * m_level.size()])
    {
    }

    bool inBlock(int i, int j) const
    {
        return i >= m_params.blockX0 && j >= m_params.blockY0 && i < m_params.blockX0 + m_params.blockWidth &&
               j < m_params.blockY0 + m_params.blockHeight;
    }

    // One corner's displacement with its move held to `level` (or as it stands).
    void corner(int i, int j, int level, std::int32_t& x, std::int32_t& y) const
    {
        const std::size_t at = slot(i, j);
        if (m_level[at] < kLevels) {
            const int l = std::min(level, int(m_level[at]));
            std::int32_t ox, oy;
            OldDisplacement(m_mesh, m_params, m_disc, i, j, ox, oy);
            x = Between(ox, m_full[2 * at], l);
            y = Between(oy, m_full[2 * at + 1], l);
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
        return CellAreaOf(c, [&](int i, int j, std::int32_t& x, std::int32_t& y) { corner(i, j, level, x, y); });
    }
    float oldArea(const Cell& c) const { return OldCellArea(m_mesh, m_params, m_disc, c); }

    // The displacement the whole step gives a vertex.
    void full(int i, int j, std::int32_t& x, std::int32_t& y) const
    {
        const std::size_t at = slot(i, j);
        if (inBlock(i, j) && m_level[at] < kLevels) {
            x = m_full[2 * at];
            y = m_full[2 * at + 1];
            return;
        }
        x = DisplacementX(m_mesh.row(j)[i]);
        y = DisplacementY(m_mesh.row(j)[i]);
    }
    void old(int i, int j, std::int32_t& x, std::int32_t& y) const { OldDisplacement(m_mesh, m_params, m_disc, i, j, x, y); }

    float areaNow(const Cell& c) const { return CellAreaNow(m_mesh, c); }

    // A cell's area with each corner's move held to its own level.
    float areaWith(const Cell& c, const std::array<int, 4>& levels) const
    {
        int k = 0;
        return CellAreaOf(c, [&](int i, int j, std::int32_t& x, std::int32_t& y) { corner(i, j, levels[k++], x, y); });
    }

    // The share of a vertex's displacement its move (as held now) removes; a restoring step
    // moves every vertex straight toward rest. A vertex at rest counts as wholly restored.
    double removedShare(int i, int j) const
    {
        std::int32_t ox, oy, fx, fy;
        old(i, j, ox, oy);
        full(i, j, fx, fy);
        const double length = std::hypot(double(ox), double(oy));
        if (!(length > 0.0))
            return 1.0;
        const double share = std::min(std::hypot(double(fx - ox), double(fy - oy)) / length, 1.0);
        return share * level(i, j) / kLevels;
    }

    // The largest move (pixels) of a held corner, and the box of held corners.
    float largestMove() const { return std::sqrt(m_largestMove2) / kUnitsPerPixel; }
    const ChangedBox& held() const { return m_held; }
    int level(int i, int j) const { return inBlock(i, j) ? m_level[slot(i, j)] : kLevels; }

    // Holds the corner's move to `level`; true if that changed it. Only vertices of the
    // disc move in a step, and they all lie in the block.
    bool hold(int i, int j, int level)
    {
        if (!m_disc.contains(i, j))
            return false;
        const std::size_t at = slot(i, j);
        if (level >= m_level[at])
            return false;
        std::int32_t ox, oy;
        OldDisplacement(m_mesh, m_params, m_disc, i, j, ox, oy);
        _VERTEX& v = m_mesh.row(j)[i];
        if (m_level[at] == kLevels) {
            if (DisplacementX(v) == ox && DisplacementY(v) == oy)
                return false; // the step did not move it
            m_full[2 * at] = DisplacementX(v);
            m_full[2 * at + 1] = DisplacementY(v);
        }
        m_level[at] = static_cast<std::uint16_t>(level);
        const std::int32_t fx = m_full[2 * at], fy = m_full[2 * at + 1];
        const float mx = static_cast<float>(fx - ox), my = static_cast<float>(fy - oy);
        m_largestMove2 = std::max(m_largestMove2, mx * mx + my * my);
        m_held = m_held.empty() ? ChangedBox{i, j, i, j}
                                : ChangedBox{std::min(m_held.i0, i), std::min(m_held.j0, j), std::max(m_held.i1, i),
                                             std::max(m_held.j1, j)};
        v = MakeVertex(Between(ox, fx, level), Between(oy, fy, level), Protection(v));
        return true;
    }

    // Takes an unprotected vertex of the disc straight to rest, once per step; true if that
    // changed it. Its move may be held back afterwards like any other.
    bool jump(int i, int j)
    {
        if (!m_disc.contains(i, j))
            return false;
        const std::size_t at = slot(i, j);
        _VERTEX& v = m_mesh.row(j)[i];
        if (m_jumped.empty())
            m_jumped.assign(m_level.size(), 0);
        if (m_jumped[at] || Protection(v) != 0)
            return false;
        std::int32_t ox, oy;
        OldDisplacement(m_mesh, m_params, m_disc, i, j, ox, oy);
        if (ox == 0 && oy == 0)
            return false;
        // Not held, the vertex's whole move is what the mesh holds: the rest position.
        m_jumped[at] = 1;
        m_level[at] = kLevels;
        m_held = m_held.empty() ? ChangedBox{i, j, i, j}
                                : ChangedBox{std::min(m_held.i0, i), std::min(m_held.j0, j), std::max(m_held.i1, i),
                                             std::max(m_held.j1, j)};
        v = MakeVertex(0, 0, 0);
        return true;
    }
    bool jumped(int i, int j) const
    {
        return inBlock(i, j) && !m_jumped.empty() && m_jumped[slot(i, j)] && level(i, j) == kLevels;
    }
    bool atRest(int i, int j) const
    {
        std::int32_t ox, oy;
        old(i, j, ox, oy);
        return ox == 0 && oy == 0;
    }
    bool canJump(int i, int j) const
    {
        if (!m_disc.contains(i, j))
            return false;
        const std::size_t at = slot(i, j);
        return (m_jumped.empty() || !m_jumped[at]) && Protection(m_mesh.row(j)[i]) == 0;
    }

    // Every vertex of the disc at `level` of its move (the whole step scaled back).
    void holdAll(int level)
    {
        for (int j = m_disc.rows.lo; j <= m_disc.rows.hi; ++j) {
            const Span c = m_disc.chord(j);
            for (int i = c.lo; i <= c.hi; ++i) {
                const std::size_t at = slot(i, j);
                _VERTEX& v = m_mesh.row(j)[i];
                if (m_level[at] == kLevels) {
                    m_full[2 * at] = DisplacementX(v);
                    m_full[2 * at + 1] = DisplacementY(v);
                }
                std::int32_t ox, oy;
                old(i, j, ox, oy);
                m_level[at] = static_cast<std::uint16_t>(std::min(level, kLevels - 1));
                v = MakeVertex(Between(ox, m_full[2 * at], level), Between(oy, m_full[2 * at + 1], level), Protection(v));
            }
        }
        if (!m_disc.rows.empty())
            m_held = {0, m_disc.rows.lo, m_mesh.columns - 1, m_disc.rows.hi};
    }

    // True if every cell touching the disc is acceptable as the mesh holds it now.
    bool discAcceptable() const
    {
        for (int j = std::max(m_disc.rows.lo - 1, 0); j <= std::min(m_disc.rows.hi, m_mesh.rows - 2); ++j) {
            const Span s = m_disc.cells(j, m_mesh.columns);
            for (int i = s.lo; i <= s.hi; ++i) {
                const Cell c{j, i};
                const float now = areaNow(c);
                if (!(now > kMinCellArea) && !CellAcceptable(now, oldArea(c)))
                    return false;
            }
        }
        return true;
    }

private:
    std::size_t slot(int i, int j) const
    {
        return static_cast<std::size_t>(j - m_params.blockY0) * m_params.blockWidth + static_cast<std::size_t>(i - m_params.blockX0);
    }

    const Mesh& m_mesh;
    const StepParams& m_params;
    const Disc& m_disc;
    std::vector<std::uint16_t> m_level;        // kLevels: not held
    std::vector<std::uint8_t> m_jumped;        // 1: taken to rest by jump()
    std::unique_ptr<std::int32_t[]> m_full;    // the whole step of each held vertex
    float m_largestMove2 = 0;
    ChangedBox m_held;
};

// Cells waiting to be checked, taken in rounds in row order, so that the result never
// depends on how the step was split; each cell is listed at most once at a time.
class WorkList {
public:
    WorkList(const Mesh& mesh, const StepParams& params)
        : m_mesh(mesh), m_params(params), m_queued(static_cast<std::size_t>(params.blockWidth) * params.blockHeight, 0)
    {
    }

    bool empty() const { return m_next.empty(); }
    void add(int i, int j)
    {
        if (i < std::max(m_params.blockX0, 0) || j < std::max(m_params.blockY0, 0) || i > m_mesh.columns - 2 ||
            j > m_mesh.rows - 2 || i >= m_params.blockX0 + m_params.blockWidth - 1 ||
            j >= m_params.blockY0 + m_params.blockHeight - 1)
            return;
        std::uint8_t& q = m_queued[static_cast<std::size_t>(j - m_params.blockY0) * m_params.blockWidth +
                                   static_cast<std::size_t>(i - m_params.blockX0)];
        if (!q) {
            q = 1;
            m_next.push_back({j, i});
        }
    }
    // The cells around a vertex.
    void around(int i, int j)
    {
        for (int dj = -1; dj <= 0; ++dj)
            for (int di = -1; di <= 0; ++di)
                add(i + di, j + dj);
    }
    // The next round, in row order; its cells may be listed again while it runs.
    std::vector<Cell> take()
    {
        std::vector<Cell> round;
        round.swap(m_next);
        std::sort(round.begin(), round.end());
        for (const Cell& c : round)
            m_queued[static_cast<std::size_t>(c.j - m_params.blockY0) * m_params.blockWidth +
                     static_cast<std::size_t>(c.i - m_params.blockX0)] = 0;
        return round;
    }

private:
    const Mesh& m_mesh;
    const StepParams& m_params;
    std::vector<std::uint8_t> m_queued;
    std::vector<Cell> m_next;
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

float OldCellArea(const Mesh& mesh, const StepParams& params, const Disc& disc, const Cell& c)
{
    return CellAreaOf(c, [&](int i, int j, std::int32_t& x, std::int32_t& y) { OldDisplacement(mesh, params, disc, i, j, x, y); });
}

float CellAreaNow(const Mesh& mesh, const Cell& c)
{
    return CellAreaOf(c, [&](int i, int j, std::int32_t& x, std::int32_t& y) {
        x = DisplacementX(mesh.row(j)[i]);
        y = DisplacementY(mesh.row(j)[i]);
    });
}

namespace {

// The levels that leave each corner of a cell the same share of its displacement removed,
// the least any of them has, times `scale` / kLevels. So held, the cell's corners move
// straight toward their rest positions together: its shape follows the straight line
// toward the rest shape, along which a squeezed cell only widens (unless it is turned
// half round, which no step gets through).
std::array<int, 4> EvenLevels(const Mender& mender, const Cell& cell, int scale)
{
    const auto corners = Corners(cell);
    std::array<double, 4> share{};
    double least = 1.0;
    for (int k = 0; k < 4; ++k) {
        share[k] = mender.removedShare(corners[k].first, corners[k].second);
        least = std::min(least, share[k]);
    }
    std::array<int, 4> levels{};
    for (int k = 0; k < 4; ++k) {
        const int current = mender.level(corners[k].first, corners[k].second);
        const double even = share[k] > 0.0 ? current * (least / share[k]) : current;
        levels[k] = std::clamp(static_cast<int>(std::ceil(even * scale / kLevels)), 0, current);
    }
    return levels;
}

// Steps of the shares a restoring step's cell tries, from the whole step down; a cell that
// takes less than one of them is taken to rest instead where it can be.
constexpr int kLeastEvenScale = 16;

// A restoring step's unacceptable cell: its corners take the same share of their
// displacement away (EvenLevels), as much of it as leaves the cell acceptable. A cell
// turned far enough round passes through no area on the straight line to its rest shape
// and out again: the shares are tried from the whole step down, so that a step may end
// beyond that stretch (only where a step ends is the map shown).
void SettleRestoring(Mender& mender, WorkList& work, const Cell& cell, float before)
{
    const auto corners = Corners(cell);
    const bool beside = std::any_of(corners.begin(), corners.end(), [&](const auto& c) { return mender.jumped(c.first, c.second); });
    int scale = beside ? 0 : kLevels;
    while (scale >= kLeastEvenScale && !CellAcceptable(mender.areaWith(cell, EvenLevels(mender, cell, scale)), before))
        scale -= kLeastEvenScale;
    // A cell turned half round crosses no area on that line however far it goes: its
    // corners are taken to rest, where it has its rest shape, and the cells around them are
    // checked in turn (the region at rest grows until it meets acceptable cells).
    if (scale < kLeastEvenScale && std::all_of(corners.begin(), corners.end(), [&](const auto& c) {
            return mender.canJump(c.first, c.second) || mender.jumped(c.first, c.second) || mender.atRest(c.first, c.second);
        })) {
        for (const auto& [ci, cj] : corners)
            if (mender.jump(ci, cj))
                work.around(ci, cj);
        work.add(cell.i, cell.j);
        return;
    }
    const std::array<int, 4> levels = EvenLevels(mender, cell, scale);
    for (int k = 0; k < 4; ++k)
        if (mender.hold(corners[k].first, corners[k].second, levels[k]))
            work.around(corners[k].first, corners[k].second);
}

// Holds corners of unacceptable cells until every cell in the work list passes.
// Returns false if it gave up after `budget` searches (the work list is then left as is).
bool Settle(Mender& mender, WorkList& work, long& budget, bool restoring)
{
    while (!work.empty())
        for (const Cell& cell : work.take()) {
            const float now = mender.areaNow(cell);
            if (now > kMinCellArea)
                continue;
            const float before = mender.oldArea(cell);
            if (CellAcceptable(now, before))
                continue;
            if (--budget < 0)
                return false;
            if (restoring) {
                SettleRestoring(mender, work, cell, before);
                continue;
            }
            // The largest share found that passes; none at all restores the cell as it was.
            int lo = 0, hi = kLevels;
            while (hi - lo > 1) {
                const int mid = (lo + hi) / 2;
                (CellAcceptable(mender.area(cell, mid), before) ? lo : hi) = mid;
            }
            for (const auto& [ci, cj] : Corners(cell))
                if (mender.hold(ci, cj, lo))
                    work.around(ci, cj); // the cells around the corner changed with it
        }
    return true;
}

// Lets the share rise from every held corner no faster than one level per `rise` of
// distance (chamfer, 3 across an edge and 4 across a diagonal, in thirds of a vertex):
// holds the corners around them accordingly and lists their cells for checking.
void Fade(const StepParams& params, Mender& mender, WorkList& work)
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
                work.around(i, j);
}

// The largest share of the step its four corners may take together and leave the cell
// acceptable, in levels, solved from the triangles' areas: each is a quadratic in the share.
// Slightly on the safe side; the cells are checked afterwards all the same.
int SafeLevel(const Mender& mender, const Cell& c)
{
    double ox[4], oy[4], dx[4], dy[4];
    const auto corners = Corners(c);
    for (int k = 0; k < 4; ++k) {
        std::int32_t x, y, fx, fy;
        mender.old(corners[k].first, corners[k].second, x, y);
        mender.full(corners[k].first, corners[k].second, fx, fy);
        // Positions relative to the cell's top-left corner, in 1/1024 pixel.
        ox[k] = x + (k & 1) * double(kUnitsPerPixel);
        oy[k] = y + (k >> 1) * double(kUnitsPerPixel);
        dx[k] = double(fx) - x;
        dy[k] = double(fy) - y;
    }
    // The four triangles of CellArea: corners (0 1 2), (1 3 2), (0 1 3), (0 3 2).
    const int triangles[4][3] = {{0, 1, 2}, {1, 3, 2}, {0, 1, 3}, {0, 3, 2}};
    double before = 1e300;
    double a[4], b[4], q[4];
    for (int t = 0; t < 4; ++t) {
        const int p = triangles[t][0], u = triangles[t][1], v = triangles[t][2];
        const double e1x = ox[u] - ox[p], e1y = oy[u] - oy[p], e2x = ox[v] - ox[p], e2y = oy[v] - oy[p];
        const double g1x = dx[u] - dx[p], g1y = dy[u] - dy[p], g2x = dx[v] - dx[p], g2y = dy[v] - dy[p];
        a[t] = e1x * e2y - e1y * e2x;
        b[t] = e1x * g2y - e1y * g2x + g1x * e2y - g1y * e2x;
        q[t] = g1x * g2y - g1y * g2x;
        before = std::min(before, a[t]);
    }
    const double target = before > kMinCellArea ? 1.5 * kMinCellArea : std::min(1.1 * CellLimit(float(before)), before);
    double share = 1.0;
    for (int t = 0; t < 4; ++t) {
        // The first share in (0, 1] where a + b s + q s^2 falls to the target.
        const double c0 = a[t] - target;
        if (c0 < 0)
            return 0;
        double root = 2.0;
        if (std::abs(q[t]) < 1e-12 * (std::abs(b[t]) + 1)) {
            if (b[t] < 0)
                root = c0 / -b[t];
        } else {
            const double disc = b[t] * b[t] - 4 * q[t] * c0;
            if (disc >= 0) {
                const double r = std::sqrt(disc);
                for (const double s : {(-b[t] - r) / (2 * q[t]), (-b[t] + r) / (2 * q[t])})
                    if (s > 0)
                        root = std::min(root, s);
            }
        }
        share = std::min(share, root);
    }
    return std::clamp(static_cast<int>(0.9 * share * kLevels), 0, kLevels);
}

// The whole step scaled back as far as the cells listed need, then further until every
// cell passes (at worst to nothing, the field as it was).
ChangedBox ScaleWhole(Mender& mender, const std::vector<Cell>& cells)
{
    int level = kLevels;
    for (const Cell& c : cells)
        level = std::min(level, SafeLevel(mender, c));
    for (;;) {
        mender.holdAll(level);
        if (level == 0 || mender.discAcceptable())
            break;
        level /= 2;
    }
    return mender.held();
}

} // namespace

ChangedBox MendFolds(const Mesh& mesh, const StepParams& params, const Disc& disc, std::vector<Cell> cells)
{
    if (cells.empty())
        return {};
    Mender mender(mesh, params, disc);
    std::sort(cells.begin(), cells.end());
    if (params.mayScaleWhole && cells.size() > kManyCells)
        return ScaleWhole(mender, cells);
    WorkList work(mesh, params);
    if (params.restores) {
        // Reconstruct is settled cell by cell however long it takes: it may not be scaled
        // back, and the shares of its corners are kept even rather than faded.
        for (const Cell& c : cells)
            work.add(c.i, c.j);
        long unlimited = std::numeric_limits<long>::max();
        Settle(mender, work, unlimited, true);
        return mender.held();
    }
    // Each listed cell's corners first take the share worked out for the cell, then the
    // shares fade back up around them; every cell they touch is checked, and any still
    // unacceptable is settled corner by corner.
    std::vector<int> levels;
    for (const Cell& c : cells)
        levels.push_back(SafeLevel(mender, c));
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const Cell& c = cells[k];
        for (const auto& [ci, cj] : Corners(c))
            if (mender.hold(ci, cj, levels[k]))
                work.around(ci, cj);
        work.add(c.i, c.j);
    }
    long budget = params.mayScaleWhole ? std::max<long>(kSearchesPerCell * static_cast<long>(cells.size()), kLeastSearches)
                                       : std::numeric_limits<long>::max();
    bool settled = true;
    for (int round = 0; round < kFadeRounds && !mender.held().empty() && settled; ++round) {
        Fade(params, mender, work);
        if (work.empty())
            break;
        settled = Settle(mender, work, budget, false);
    }
    if (settled || !params.mayScaleWhole)
        return mender.held(); // pixels change wherever a corner was held
    // Holding corner by corner does not settle (a large squeezed region).
    return ScaleWhole(mender, cells);
}

} // namespace warp

/*
 * Records edits as compressed tile differences and replays them in either direction. touch copies
 * tiles before they are written; close compares those copies with the planes as they then stand
 * and packs what differs into a step or an amendment. moveTo adds the differences to go forward
 * and subtracts them to go back. This works only if the planes hold exactly the state at
 * m_position, so a write to a plane has to be preceded by touch, and plane sizes must stay the
 * same. m_position counts the steps behind the user; those from that index on lie ahead.
 */
#include "document/History.h"

#include "document/HistoryCodec.h"
#include "document/OffsetMesh.h"

#include <QImage>

#include <algorithm>
#include <optional>
#include <atomic>
#include <cstring>
#include <thread>

namespace klvr {

namespace {

// Planes kept as tiles: 0 and 1 are the pictures, 2 is the mesh. The face state is stored whole,
// outside this numbering.
constexpr int kPlaneCount = 3;

int planeIndex(History::Plane plane)
{
    return plane == History::Edited ? 0 : plane == History::WarpSource ? 1 : 2;
}

// Inverse of planeIndex; apply tests the result as a bit of planeMask.
History::Plane planeOf(int index)
{
    return index == 0 ? History::Edited : index == 1 ? History::WarpSource : History::Mesh;
}

// Where a plane's bytes are: rows of `width` elements of `element` bytes, `stride` apart.
struct Geometry {
    std::uint8_t* bits = nullptr;
    std::size_t stride = 0;
    int width = 0;
    int height = 0;
    int element = 0;
    explicit operator bool() const { return bits && width > 0 && height > 0; }
    // Rounds up: a width of kTile + 1 gives two tiles, the second one element wide.
    int tilesX() const { return (width + History::kTile - 1) / History::kTile; }
    int tilesY() const { return (height + History::kTile - 1) / History::kTile; }
    // Tiles at the right and bottom edges are cut to the plane. Packed tiles do not store their
    // size, so packing and unpacking must both get it from here.
    QRect tileRect(int tx, int ty) const
    {
        const int x = tx * History::kTile;
        const int y = ty * History::kTile;
        return {x, y, std::min(History::kTile, width - x), std::min(History::kTile, height - y)};
    }
};

// A missing or empty plane gives a Geometry that tests false.
Geometry geometryOf(const History::Planes& planes, int index)
{
    Geometry g;
    if (index < 2) {
        QImage* picture = index == 0 ? planes.edited : planes.warpSource;
        if (!picture || picture->isNull())
            return g;
        // The pictures are the job's own, never shared, so bits() does not copy.
        g.bits = picture->bits();
        g.stride = std::size_t(picture->bytesPerLine());
        g.width = picture->width();
        g.height = picture->height();
        // Pictures are handled as four separate byte lanes, so they must have 32 bits per pixel.
        g.element = 4;
    } else {
        if (!planes.mesh || planes.mesh->vertexCount() == 0)
            return g;
        const OffsetMesh& mesh = *planes.mesh;
        // Read here; every write goes through offsetsForRows, which records the rows.
        g.bits = reinterpret_cast<std::uint8_t*>(const_cast<_VERTEX*>(mesh.offsets()));
        g.stride = mesh.rowBytes();
        g.width = mesh.columns();
        g.height = mesh.rows();
        g.element = int(sizeof(_VERTEX));
    }
    return g;
}

// Runs work(i) for i in 0 .. n-1 on this thread and one more, each taking the next index.
template <typename Work>
void forEachParallel(std::size_t n, const Work& work)
{
    // The shared counter hands out each index once, so `work` may write to its own slot or tile
    // without a lock. Which thread gets which index is not fixed.
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t i = next++; i < n; i = next++)
            work(i);
    };
    // For a few items a second thread costs more than it saves. hardware_concurrency may also
    // return 0 when the number is unknown, which takes this path too.
    if (n < 8 || std::thread::hardware_concurrency() < 2) {
        run();
        return;
    }
    std::thread helper(run);
    run();
    helper.join();
}

// The pixel rectangle a tile of a plane stands for (a vertex is a pixel corner).
QRect pixelRect(int index, const QRect& elements)
{
    // Vertices 1 to 8 stand for pixels 0 to 8. For vertex 0 the result starts at -1, so it can
    // reach outside the picture.
    return index < 2 ? elements : elements.adjusted(-1, -1, 0, 0);
}

// A tile's difference as it is compressed: per lane (a colour byte, or a 32-bit vertex
// field), the change of the lane less the change of the same lane one element to the left,
// each byte of a lane in a plane of its own. Smooth changes (a warp's displacements, shading
// moved a little) become runs of zeros and small numbers.
template <typename Lane>
void encodeTile(const Geometry& g, const QRect& r, const std::uint8_t* was, std::uint8_t* out, bool& changed)
{
    constexpr std::size_t S = sizeof(Lane);
    const std::size_t lanes = std::size_t(g.element) / S;
    const std::size_t w = std::size_t(r.width());
    const std::size_t n = w * std::size_t(r.height());
    for (int y = 0; y < r.height(); ++y) {
        const std::uint8_t* nowRow = g.bits + std::size_t(r.y() + y) * g.stride + std::size_t(r.x()) * std::size_t(g.element);
        const std::uint8_t* wasRow = was + std::size_t(y) * w * std::size_t(g.element);
        const std::size_t i0 = std::size_t(y) * w;
        for (std::size_t l = 0; l < lanes; ++l) {
            // Starts again at each row and lane. For bytes 10, 10, 10 that became 13, 13, 14 the
            // changes are 3, 3, 4 and the stored values 3, 0, 1.
            Lane left = 0;
            for (std::size_t i = 0; i < w; ++i) {
                Lane a, b;
                std::memcpy(&a, nowRow + (i * lanes + l) * S, S);
                std::memcpy(&b, wasRow + (i * lanes + l) * S, S);
                // Unsigned wrap-around loses nothing: 2 - 5 is stored as 253 in a byte, and 5 +
                // 253 wraps back to 2.
                const Lane d = Lane(a - b);
                changed |= d != 0;
                const Lane e = Lane(d - left);
                left = d;
                // Byte k of lane l fills its own run of n bytes, low byte first. With 32-bit
                // lanes, byte 2 of lane 1 goes to run 6, starting at 6 * n.
                for (std::size_t k = 0; k < S; ++k)
                    out[(l * S + k) * n + i0 + i] = std::uint8_t(e >> (8 * k));
            }
        }
    }
}

// Mirrors encodeTile: the running sum d turns 3, 0, 1 back into 3, 3, 4. It changes the plane in
// place, so decoding a tile twice in one direction would apply the change twice.
template <typename Lane>
void decodeTile(const Geometry& g, const QRect& r, const std::uint8_t* in, bool forward)
{
    constexpr std::size_t S = sizeof(Lane);
    const std::size_t lanes = std::size_t(g.element) / S;
    const std::size_t w = std::size_t(r.width());
    const std::size_t n = w * std::size_t(r.height());
    for (int y = 0; y < r.height(); ++y) {
        std::uint8_t* row = g.bits + std::size_t(r.y() + y) * g.stride + std::size_t(r.x()) * std::size_t(g.element);
        const std::size_t i0 = std::size_t(y) * w;
        for (std::size_t l = 0; l < lanes; ++l) {
            Lane d = 0;
            for (std::size_t i = 0; i < w; ++i) {
                Lane e = 0;
                for (std::size_t k = 0; k < S; ++k)
                    e = Lane(e | Lane(Lane(in[(l * S + k) * n + i0 + i]) << (8 * k)));
                d = Lane(d + e);
                Lane v;
                std::memcpy(&v, row + (i * lanes + l) * S, S);
                // The same difference serves both ways: added to the old value it gives the new
                // one, subtracted from the new value it gives the old one.
                v = forward ? Lane(v + d) : Lane(v - d);
                std::memcpy(row + (i * lanes + l) * S, &v, S);
            }
        }
    }
}

} // namespace

struct History::Tile {
    std::uint8_t plane = 0;
    int tx = 0;
    int ty = 0;
    std::vector<std::uint8_t> packed;
};

// Leads from one state to the next; step i goes from position i to i + 1.
struct History::Step {
    Label label;
    // Tiles are unique within a layer; an amendment adds a layer.
    std::vector<std::vector<Tile>> layers;
    // The face's state before and after the step, when the step changed it.
    std::unique_ptr<std::pair<face::FaceState, face::FaceState>> face;
    // What this step contributes to m_stepBytes. It is subtracted again when the step is dropped,
    // so both must be changed together.
    std::size_t bytes = 0;
};

// The recording in progress: uncompressed copies of touched tiles, held until close turns them
// into differences.
struct History::Open {
    struct Kept {
        std::uint8_t plane;
        int tx;
        int ty;
        std::vector<std::uint8_t> before;
    };
    Label label;
    bool amend = false;
    // Stays empty if no face was given at the start, and then no face change is recorded.
    std::optional<face::FaceState> faceBefore;
    std::vector<std::uint8_t> keptTiles[kPlaneCount]; // per tile: kept or not
    std::vector<Kept> kept;
    std::size_t keptBytes = 0;
};

History::History(std::size_t budget) : m_budget(budget) {}

History::~History() = default;

// A recording in progress is thrown away as well, without becoming a step.
void History::clear()
{
    m_steps.clear();
    m_open.reset();
    m_position = 0;
    m_dropped = 0;
    m_stepBytes = 0;
}

void History::setBudget(std::size_t bytes)
{
    m_budget = bytes;
    enforceBudget();
}

// `step` indexes the steps still kept and is not range-checked. Indices shift down by one whenever
// the oldest step is dropped.
const History::Label& History::label(int step) const
{
    return m_steps[std::size_t(step)]->label;
}

std::size_t History::stepBytes(int step) const
{
    return m_steps[std::size_t(step)]->bytes;
}

// Includes the raw copies of an open recording, which the budget does not count.
std::size_t History::memoryBytes() const
{
    return m_stepBytes + (m_open ? m_open->keptBytes : 0);
}

void History::begin(const Planes& planes, const Label& label)
{
    // Packs the previous recording against the planes as they are now, so begin has to come before
    // the new edit's first write.
    close(planes);
    open(planes);
    m_open->label = label;
}

void History::open(const Planes& planes)
{
    m_open = std::make_unique<Open>();
    if (planes.face)
        m_open->faceBefore = *planes.face;
}

void History::beginAmend(const Planes& planes)
{
    // Closing comes first because it may add a step and advance m_position, and dropAhead cuts at
    // that position.
    close(planes);
    // The steps ahead were taken from the state as it was: they no longer lead anywhere.
    dropAhead();
    open(planes);
    m_open->amend = true;
}

// Has to run before the pixels or vertices in `rect` are written. Overlapping calls are cheap, as
// a tile is copied once per recording.
void History::touch(const Planes& planes, Plane plane, const QRect& rect)
{
    const int index = planeIndex(plane);
    const Geometry g = geometryOf(planes, index);
    const QRect clipped = rect & QRect(0, 0, g.width, g.height);
    if (!g || clipped.isEmpty())
        return;
    // A touch without begin still records, under a default label.
    if (!m_open)
        open(planes);
    std::vector<std::uint8_t>& keptTiles = m_open->keptTiles[index];
    // Sized on the plane's first touch; a plane that changed size before close would no longer fit
    // these indices.
    if (keptTiles.empty())
        keptTiles.assign(std::size_t(g.tilesX()) * std::size_t(g.tilesY()), 0);
    for (int ty = clipped.top() / kTile; ty <= clipped.bottom() / kTile; ++ty) {
        for (int tx = clipped.left() / kTile; tx <= clipped.right() / kTile; ++tx) {
            std::uint8_t& slot = keptTiles[std::size_t(ty) * std::size_t(g.tilesX()) + std::size_t(tx)];
            // The first copy must win: a later one would hold half-edited content, and undo would
            // return to that instead of the state before the edit.
            if (slot)
                continue;
            slot = 1;
            const QRect r = g.tileRect(tx, ty);
            const std::size_t rowBytes = std::size_t(r.width()) * std::size_t(g.element);
            Open::Kept kept{std::uint8_t(index), tx, ty, std::vector<std::uint8_t>(rowBytes * std::size_t(r.height()))};
            for (int y = 0; y < r.height(); ++y)
                std::memcpy(kept.before.data() + std::size_t(y) * rowBytes,
                            g.bits + std::size_t(r.y() + y) * g.stride + std::size_t(r.x()) * std::size_t(g.element),
                            rowBytes);
            m_open->keptBytes += kept.before.size();
            m_open->kept.push_back(std::move(kept));
        }
    }
}

std::vector<History::Tile> History::finish(const Planes& planes, Open& open)
{
    Geometry geometry[kPlaneCount];
    for (int i = 0; i < kPlaneCount; ++i)
        geometry[i] = geometryOf(planes, i);
    // One slot per kept tile, made beforehand, so that the two threads never grow a shared vector.
    std::vector<Tile> tiles(open.kept.size());
    forEachParallel(open.kept.size(), [&](std::size_t k) {
        Open::Kept& kept = open.kept[k];
        const Geometry& g = geometry[kept.plane];
        const QRect r = g.tileRect(kept.tx, kept.ty);
        std::vector<std::uint8_t> diff(std::size_t(r.width()) * std::size_t(r.height()) * std::size_t(g.element));
        bool changed = false;
        // Vertex fields are subtracted as whole 32-bit numbers: 255 to 256 is a change of 1, where
        // single bytes would give two large changes.
        if (kept.plane == 2)
            encodeTile<std::uint32_t>(g, r, kept.before.data(), diff.data(), changed);
        else
            encodeTile<std::uint8_t>(g, r, kept.before.data(), diff.data(), changed);
        // Swapping with an empty vector gives the memory back at once, which clear() would not, so
        // raw copies shrink while packed tiles build up.
        std::vector<std::uint8_t>().swap(kept.before);
        if (changed)
            tiles[k] = Tile{kept.plane, kept.tx, kept.ty, history::compress(diff.data(), diff.size(), m_codec)};
    });
    // Tiles that were touched but ended as they began have an empty slot and are removed.
    tiles.erase(std::remove_if(tiles.begin(), tiles.end(), [](const Tile& t) { return t.packed.empty(); }),
                tiles.end());
    return tiles;
}

void History::close(const Planes& planes)
{
    if (!m_open)
        return;
    // Ownership leaves m_open here, so the history counts as closed from this point on.
    const std::unique_ptr<Open> open = std::move(m_open);
    std::vector<Tile> tiles = finish(planes, *open);
    std::size_t bytes = 0;
    for (const Tile& tile : tiles)
        bytes += tile.packed.size() + sizeof(Tile);
    const bool faceChanged = planes.face && open->faceBefore && *planes.face != *open->faceBefore;
    // Adds the size of a new pair to `bytes`, so it has to run before `bytes` is added to the
    // step.
    const auto keepFace = [&](Step& step) {
        if (!faceChanged)
            return;
        if (!step.face) {
            step.face = std::make_unique<std::pair<face::FaceState, face::FaceState>>(*open->faceBefore, *planes.face);
            bytes += sizeof(*step.face);
        } else {
            // The first state stays: if the step went from A to B and the amendment to C, the pair
            // becomes A, C and undo still returns to A.
            step.face->second = *planes.face;
        }
    };
    if (open->amend) {
        // The state the user stands on changed: the step that led to it carries the change.
        // Before the first step there is none, and the first state simply is the new one.
        if (m_position > 0 && (!tiles.empty() || faceChanged)) {
            Step& step = *m_steps[std::size_t(m_position - 1)];
            if (!tiles.empty())
                step.layers.push_back(std::move(tiles));
            keepFace(step);
            step.bytes += bytes;
            m_stepBytes += bytes;
        }
    } else if (!tiles.empty() || faceChanged) {
        dropAhead();
        auto step = std::make_unique<Step>();
        step->label = open->label;
        if (!tiles.empty())
            step->layers.push_back(std::move(tiles));
        keepFace(*step);
        step->bytes = bytes + sizeof(Step);
        m_stepBytes += step->bytes;
        m_steps.push_back(std::move(step));
        ++m_position;
    }
    enforceBudget();
}

// Does nothing while an ordinary step is open; that recording carries on.
void History::endAmend(const Planes& planes)
{
    if (m_open && m_open->amend)
        close(planes);
}

void History::dropAhead()
{
    while (count() > m_position) {
        m_stepBytes -= m_steps.back()->bytes;
        m_steps.pop_back();
    }
}

// Needs a step behind the user. Removing the front shifts the indices down, and m_position goes
// with them so that it marks the same state.
void History::dropOldest()
{
    m_stepBytes -= m_steps.front()->bytes;
    m_steps.pop_front();
    --m_position;
    ++m_dropped;
}

// With a budget of 100, steps of 60, 50 and 30 and position 1, the first goes and 80 remain. At
// position 0 the total may stay above the budget, and a new step larger than the budget is itself
// dropped.
void History::enforceBudget()
{
    // A step the user stands after may go (its state stays, as the first); the steps ahead
    // of the user never do, so that Step Forward keeps working.
    while (m_stepBytes > m_budget && m_position > 0)
        dropOldest();
}

// The planes must be at the step's start to go forward, or at its end to go back. Planes outside
// planeMask are left as they are, though moveTo still moves the position.
QRect History::apply(const Planes& planes, const Step& step, bool forward, int planeMask)
{
    Geometry geometry[kPlaneCount];
    for (int i = 0; i < kPlaneCount; ++i)
        geometry[i] = geometryOf(planes, i);
    QRect changed;
    if ((planeMask & Face) && step.face && planes.face)
        *planes.face = forward ? step.face->second : step.face->first;
    // Layers run in stored order both ways, because wrapping sums do not depend on order: 10 that
    // became 12 and then 15 returns by -2 and -3. They run one after another since two layers may
    // hold the same tile.
    for (const std::vector<Tile>& layer : step.layers) {
        std::vector<const Tile*> work;
        for (const Tile& tile : layer) {
            if (!(planeMask & planeOf(tile.plane)) || !geometry[tile.plane])
                continue;
            work.push_back(&tile);
            changed |= pixelRect(tile.plane, geometry[tile.plane].tileRect(tile.tx, tile.ty));
        }
        // Marking mesh rows is not thread-safe: done here, before the tiles are written.
        for (const Tile* tile : work) {
            if (tile->plane == 2 && planes.mesh) {
                const QRect r = geometry[2].tileRect(tile->tx, tile->ty);
                planes.mesh->offsetsForRows(r.top(), r.bottom());
            }
        }
        forEachParallel(work.size(), [&](std::size_t k) {
            const Tile& tile = *work[k];
            const Geometry& g = geometry[tile.plane];
            const QRect r = g.tileRect(tile.tx, tile.ty);
            std::vector<std::uint8_t> diff(std::size_t(r.width()) * std::size_t(r.height()) * std::size_t(g.element));
            // A tile that does not unpack keeps its content, though its rectangle is already in
            // the returned area.
            if (!history::decompress(tile.packed, diff.data(), diff.size(), m_codec))
                return;
            if (tile.plane == 2)
                decodeTile<std::uint32_t>(g, r, diff.data(), forward);
            else
                decodeTile<std::uint8_t>(g, r, diff.data(), forward);
        });
    }
    return changed;
}

QRect History::moveTo(const Planes& planes, int position, int planeMask)
{
    close(planes);
    // Clamped only after close, which may have added a step or dropped old ones and so changed
    // count().
    position = std::clamp(position, 0, count());
    QRect changed;
    while (m_position > position) {
        // Going back lowers the position first and going forward raises it last: from 3 to 1
        // undoes steps 2 and 1, from 1 to 3 redoes 1 and 2.
        --m_position;
        changed |= apply(planes, *m_steps[std::size_t(m_position)], false, planeMask);
    }
    while (m_position < position) {
        changed |= apply(planes, *m_steps[std::size_t(m_position)], true, planeMask);
        ++m_position;
    }
    return changed;
}

} // namespace klvr

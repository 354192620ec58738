/*
 * Draws the picture for any amount between the original and the edited one. The constructor copies
 * its inputs, and prepare() works out once what the frames share: the mesh rows and pixels that
 * move, the full warp, and whether anything is painted over it. frame() then blends the source,
 * warps it by scaled offsets and adds the paint's share, without changing a member.
 */
#include "film/FilmFrames.h"

#include "document/KelvaraDoc.h"
#include "document/WarpAdapter.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace klvr::film {
namespace {

QImage rgb32(const QImage& picture)
{
    return picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

// out = base + (to - from) * t per colour byte, rounded and kept within 0 .. 255; the fourth
// byte of the 32-bit pixels is 0xff in all of them and stays so. `out` may be `base`.
void addShare(QImage& out, const QImage& base, const QImage& from, const QImage& to, double t)
{
    // The share in 1/65536 steps, so the inner loop needs integers only. At t = 0.5 the weight is
    // 32768: a difference of 3 gives (98304 + 32768) >> 16 = 2, and -3 gives -1.
    const int weight = int(std::lround(t * 65536.0));
    for (int y = 0; y < out.height(); ++y) {
        const auto* pb = reinterpret_cast<const std::uint8_t*>(base.constScanLine(y));
        const auto* pf = reinterpret_cast<const std::uint8_t*>(from.constScanLine(y));
        const auto* pt = reinterpret_cast<const std::uint8_t*>(to.constScanLine(y));
        auto* po = reinterpret_cast<std::uint8_t*>(out.scanLine(y));
        for (int i = 0; i < out.width() * 4; ++i) {
            const int d = int(pt[i]) - int(pf[i]);
            // When `base` and `from` differ the sum can leave the byte's range: 250 plus a share
            // of 20 would wrap to 14 without the clamp.
            po[i] = std::uint8_t(std::clamp(int(pb[i]) + ((d * weight + 32768) >> 16), 0, 255));
        }
    }
}

} // namespace

// The job must hold its three pictures and a mesh, as each pointer is dereferenced here.
FilmFrames::FilmFrames(const CKelvaraDoc& doc)
    : FilmFrames(*doc.original(), *doc.warpSource(), *doc.edited(), doc.mesh()->offsets())
{
}

FilmFrames::FilmFrames(const QImage& original, const QImage& warpSource, const QImage& edited, const _VERTEX* offsets)
    : m_original(rgb32(original)), m_warpSource(rgb32(warpSource)), m_edited(rgb32(edited))
{
    // The mesh has a vertex at each pixel corner, so a 4 x 3 picture needs 5 x 4 = 20 of them;
    // `offsets` must hold that many.
    const std::size_t count = std::size_t(m_original.width() + 1) * std::size_t(m_original.height() + 1);
    m_offsets.assign(offsets, offsets + count);
    prepare();
}

void FilmFrames::prepare()
{
    const int columns = m_original.width() + 1;
    // Start values no vertex can have: `right` still at -1 after the scan means nothing is
    // displaced, and m_moved stays empty.
    int left = columns, right = -1, top = -1, bottom = -1;
    for (int row = 0; row <= m_original.height(); ++row) {
        const _VERTEX* v = m_offsets.data() + std::size_t(row) * columns;
        bool moved = false;
        for (int c = 0; c < columns; ++c) {
            if (warp::DisplacementX(v[c]) != 0 || warp::DisplacementY(v[c]) != 0) {
                left = std::min(left, c);
                right = std::max(right, c);
                moved = true;
            }
        }
        if (moved) {
            m_movedRows.push_back(row);
            top = top < 0 ? row : top;
            bottom = row;
        }
    }
    // A pixel reads its four corners: vertex (c, r) reaches pixels c - 1 .. c, r - 1 .. r.
    if (right >= 0)
        m_moved = QRect(QPoint(left - 1, top - 1), QPoint(right, bottom)).intersected(m_original.rect());
    m_sourceIsOriginal = m_warpSource == m_original;
    // A deep copy, because drawing is asked only for m_moved and reads the warp source while it
    // writes here.
    m_fullyDisplaced = m_warpSource.copy();
    drawDisplaced(m_fullyDisplaced, m_warpSource, 1.0);
    m_painted = m_fullyDisplaced != m_edited;
}

void FilmFrames::drawDisplaced(QImage& shown, const QImage& source, double amount) const
{
    if (m_moved.isEmpty())
        return;
    // Rows outside m_movedRows hold no displacement, so their zeros are already right and only the
    // listed rows are scaled.
    std::vector<_VERTEX> scaled(m_offsets.size(), _VERTEX{0, 0});
    const int columns = m_original.width() + 1;
    for (const int row : m_movedRows) {
        const _VERTEX* from = m_offsets.data() + std::size_t(row) * columns;
        _VERTEX* to = scaled.data() + std::size_t(row) * columns;
        for (int c = 0; c < columns; ++c) {
            const _VERTEX v = from[c];
            // Scaled displacements are rounded to whole mesh units, halves away from zero: 5 at
            // amount 0.5 becomes 3, and -5 becomes -3.
            to[c] = warp::MakeVertex(std::int32_t(std::lround(warp::DisplacementX(v) * amount)),
                                     std::int32_t(std::lround(warp::DisplacementY(v) * amount)), 0);
        }
    }
    WarpRenderSharp(writableBitmap(shown), readOnlyBitmap(source), scaled.data(), m_moved.x(), m_moved.y(),
                    m_moved.width(), m_moved.height());
}

QImage FilmFrames::frame(double amount) const
{
    // Both ends return the stored pictures, so no rounding in the warp or the blends can alter
    // them; amounts outside 0 .. 1 end here too.
    if (amount <= 0.0)
        return m_original;
    if (amount >= 1.0)
        return m_edited;
    QImage source = m_warpSource;
    if (!m_sourceIsOriginal) {
        source = QImage(m_original.size(), QImage::Format_RGB32);
        addShare(source, m_original, m_original, m_warpSource, amount);
    }
    // The warp reads `source` at displaced places while it writes `shown`, so the two must not
    // share pixels.
    QImage shown = source.copy();
    drawDisplaced(shown, source, amount);
    // Without paint the last blend would add nothing. With it, a byte of 100 whose full warp is
    // 120 and edited value 200 becomes 100 + 80 * 0.25 = 120 at amount 0.25.
    if (!m_painted)
        return shown;
    // What was painted over the warp fades in.
    addShare(shown, shown, m_fullyDisplaced, m_edited, amount);
    return shown;
}

} // namespace klvr::film

// The film's pictures: the job between its original (amount 0) and its edited picture
// (amount 1). A frame is the warp source drawn through the mesh with every displacement
// scaled by the amount, with the detail-keeping filter; what was painted over the warp
// (the edited picture's difference from the fully displaced drawing) fades in with the
// amount. After a re-base the warp source holds earlier warps; it is blended from the
// original by the amount, so the first frame is always the original.
#pragma once

#include "warp/WarpTypes.h"

#include <QImage>
#include <QRect>

#include <vector>

class CKelvaraDoc;

namespace klvr::film {

class FilmFrames {
public:
    // Copies what it needs: the job may change or close while the film is made.
    explicit FilmFrames(const CKelvaraDoc& doc);
    FilmFrames(const QImage& original, const QImage& warpSource, const QImage& edited, const _VERTEX* offsets);

    QSize size() const { return m_original.size(); }
    // The picture at `amount` (0 .. 1), at the working size; 0 is the original and 1 the
    // edited picture, byte for byte.
    QImage frame(double amount) const;

private:
    void prepare();
    // The warp source drawn through the mesh scaled by `amount` into `shown`.
    void drawDisplaced(QImage& shown, const QImage& source, double amount) const;

    QImage m_original;
    QImage m_warpSource;
    QImage m_edited;
    std::vector<_VERTEX> m_offsets;
    QImage m_fullyDisplaced; // the warp source through the whole mesh
    QRect m_moved;           // the pixels any displaced vertex touches
    std::vector<int> m_movedRows; // mesh rows holding a displacement
    bool m_sourceIsOriginal = true;
    bool m_painted = false;  // the edited picture differs from the fully displaced drawing
};

} // namespace klvr::film

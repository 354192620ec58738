// A face as the program knows it: its box and the 68 landmark points, in the picture's own
// pixels, and the narrow interface through which faces are found. The finder that uses the
// trained model lives in its own library (klvr_face_finder), so everything else, tests included,
// can work with faces without linking the model's toolkit.
#pragma once

#include <QPointF>
#include <QRectF>

#include <array>
#include <memory>
#include <vector>

class QImage;
class QString;

namespace klvr::face {

// The 68-point layout: jaw 0-16, brows 17-26, nose 27-35, eyes 36-47 (the picture's left eye
// first), mouth 48-67.
constexpr int kPointCount = 68;

struct Face {
    QRectF box;                                 // the detector's box, picture pixels
    std::array<QPointF, kPointCount> points{};  // picture pixels
};

// Finds the faces of a picture, largest first; none when there is no face. A finder may be
// slow to make (it loads a model) and is used off the GUI thread, one call at a time.
class FaceFinder {
public:
    virtual ~FaceFinder() = default;
    virtual std::vector<Face> find(const QImage& picture) = 0;
};

} // namespace klvr::face

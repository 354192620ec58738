// The features of the 68-point layout and the measures taken from them: where a feature is,
// how far apart the eyes are, and the face's midline.
#pragma once

#include "face/FaceLandmarks.h"

#include <QLineF>

namespace klvr::face {

// Left and right as the picture shows them (the person's right eye is the picture's left).
enum class Feature { Jaw, LeftBrow, RightBrow, Nose, LeftEye, RightEye, Mouth };

struct PointRange {
    int first;
    int last; // inclusive
};

PointRange pointsOf(Feature feature);
// The mean of a feature's points.
QPointF centreOf(const Face& face, Feature feature);
// The distance between the eyes' centres.
double eyeDistance(const Face& face);
// The face's midline: through the point halfway between the eyes' centres, at right angles
// to the line through them, from the brows' height to the chin's. A null line for a face
// whose eyes coincide.
QLineF midline(const Face& face);

} // namespace klvr::face

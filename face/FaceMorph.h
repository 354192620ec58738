// Where a face's features go for given slider values. Everything is worked out in the face's
// own frame (origin between the eye centres, x along the line through them, unit the eye
// distance), never in the picture's axes, so a tilted face changes as an upright one.
//
// A face becomes a fixed list of control points: the 68 landmarks, a few helper points that
// carry a feature's surroundings with it (a ring about each eye, the nose's wings, the mouth's
// corners, the glabella and the philtrum, the hairline) and a ring of still points around the
// face. For slider values the list gives each point's place; the warp between two such lists is
// smooth (see MorphField), fades out beyond the still points and is zero outside the margin.
#pragma once

#include "face/FaceLandmarks.h"
#include "face/FaceSliders.h"

#include <QPolygonF>

#include <vector>

namespace klvr::face {

struct FaceFrame {
    QPointF origin; // between the eye centres, picture pixels
    QPointF ex;     // unit vector from the picture's left eye to its right eye
    QPointF ey;     // unit vector downward in the face
    double unit = 1; // the eye distance, pixels

    static FaceFrame of(const Face& face);
    QPointF toFrame(QPointF picture) const;
    QPointF toPicture(QPointF frame) const;
};

// The centres of the picture's left and right eye.
QPointF leftEyeCentre(const Face& face);
QPointF rightEyeCentre(const Face& face);

// The margin, a share of the eye distance, by which the face's outline (as the shape's sliders
// can widen it at most) is widened; nothing outside outline plus margin ever moves.
constexpr double kMarginShare = 0.5;
// The ring of still points lies this far (a share of the eye distance) outside that outline;
// between it and the margin's edge the warp fades out.
constexpr double kStillShare = 0.2;

// The face's outline (the jaw and an estimated hairline), picture pixels.
QPolygonF faceOutline(const Face& face);
// The margin's edge: the outline as the shape's sliders can widen it at most, widened by the
// margin. Nothing outside it ever moves.
QPolygonF faceMarginRing(const Face& face);

// The control points' places for the slider values, picture pixels; the same number and order
// for every value, so that two lists pair point by point. The first 68 are the landmarks.
std::vector<QPointF> morphPoints(const Face& face, const FaceSliders& sliders);

} // namespace klvr::face

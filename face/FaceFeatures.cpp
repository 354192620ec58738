/*
 * Measures a face from its landmark points. The measures average index ranges taken from one
 * table, so the layout is written down once, apart from the chin point that the midline reads
 * directly. Nothing is kept between calls.
 */
#include "face/FaceFeatures.h"

#include <cmath>

namespace klvr::face {

PointRange pointsOf(Feature feature)
{
    switch (feature) {
    case Feature::Jaw:
        return {0, 16};
    case Feature::LeftBrow:
        return {17, 21};
    case Feature::RightBrow:
        return {22, 26};
    case Feature::Nose:
        return {27, 35};
    case Feature::LeftEye:
        return {36, 41};
    case Feature::RightEye:
        return {42, 47};
    case Feature::Mouth:
        return {48, 67};
    }
    return {0, kPointCount - 1};
}

QPointF centreOf(const Face& face, Feature feature)
{
    const PointRange range = pointsOf(feature);
    QPointF sum;
    for (int i = range.first; i <= range.last; ++i)
        sum += face.points[std::size_t(i)];
    // The range includes its last index, hence the + 1: an eye, 36 to 41, divides by 6.
    return sum / (range.last - range.first + 1);
}

double eyeDistance(const Face& face)
{
    return QLineF(centreOf(face, Feature::LeftEye), centreOf(face, Feature::RightEye)).length();
}

QLineF midline(const Face& face)
{
    const QPointF left = centreOf(face, Feature::LeftEye);
    const QPointF right = centreOf(face, Feature::RightEye);
    const QPointF eyes = right - left;
    // Coinciding eyes give no direction, and the division below would be by zero.
    const double length = std::hypot(eyes.x(), eyes.y());
    if (length <= 0)
        return {};
    // Down the face: the eye line turned a quarter clockwise (the picture's y points down).
    const QPointF down(-eyes.y() / length, eyes.x() / length);
    const QPointF middle = (left + right) / 2;
    // From the brows to the chin (jaw point 8), measured along the midline.
    const QPointF brows = (centreOf(face, Feature::LeftBrow) + centreOf(face, Feature::RightBrow)) / 2;
    const QPointF chin = face.points[8];
    // Signed distance from the eyes' middle, negative above it: with eyes at (100, 100) and (160,
    // 100), a chin at (135, 180) gives 80, so the line ends at (130, 180).
    const auto along = [&](QPointF p) { return QPointF::dotProduct(p - middle, down); };
    return {middle + down * along(brows), middle + down * along(chin)};
}

} // namespace klvr::face

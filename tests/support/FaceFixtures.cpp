/*
 * Builds a face and a matching picture for tests from one fixed table of landmarks, so that a test
 * knows exactly where each feature lies. standInFace scales, turns and moves the table, and
 * pictureOfFace draws through the resulting points over a patterned background. Nothing here is
 * random, so the same arguments give the same picture.
 */
#include "support/FaceFixtures.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace klvr::test {

namespace {

// A typical face in eye distances, x to the face's right as seen, y down, eye centres at
// (-0.5, 0) and (0.5, 0).
constexpr double kTemplate[face::kPointCount][2] = {
    {-1.00, 0.05}, {-0.98, 0.30}, {-0.93, 0.55}, {-0.86, 0.80}, {-0.75, 1.03}, {-0.60, 1.22}, {-0.42, 1.37},
    {-0.22, 1.47}, {0.00, 1.50},  {0.22, 1.47},  {0.42, 1.37},  {0.60, 1.22},  {0.75, 1.03},  {0.86, 0.80},
    {0.93, 0.55},  {0.98, 0.30},  {1.00, 0.05},                                                  // jaw
    {-0.85, -0.25}, {-0.72, -0.33}, {-0.55, -0.36}, {-0.38, -0.34}, {-0.22, -0.29},               // brows
    {0.22, -0.29},  {0.38, -0.34},  {0.55, -0.36},  {0.72, -0.33},  {0.85, -0.25},
    {0.00, -0.12},  {0.00, 0.08},   {0.00, 0.28},   {0.00, 0.45},                                 // nose
    {-0.17, 0.56},  {-0.09, 0.59},  {0.00, 0.61},   {0.09, 0.59},   {0.17, 0.56},
    {-0.68, 0.00},  {-0.58, -0.06}, {-0.42, -0.06}, {-0.32, 0.00},  {-0.42, 0.04}, {-0.58, 0.04}, // eyes
    {0.32, 0.00},   {0.42, -0.06},  {0.58, -0.06},  {0.68, 0.00},   {0.58, 0.04},  {0.42, 0.04},
    {-0.38, 0.88},  {-0.24, 0.81},  {-0.10, 0.77},  {0.00, 0.79},   {0.10, 0.77},  {0.24, 0.81},  // mouth
    {0.38, 0.88},   {0.25, 0.97},   {0.12, 1.01},   {0.00, 1.02},   {-0.12, 1.01}, {-0.25, 0.97},
    {-0.32, 0.88},  {-0.10, 0.86},  {0.00, 0.87},   {0.10, 0.86},   {0.32, 0.88},  {0.10, 0.89},
    {0.00, 0.90},   {-0.10, 0.89},
};

} // namespace

// Each table point is scaled by the eye distance, turned about the middle between the eyes, then
// moved to `between`. With `between` (200, 150), distance 100 and no turn, point 8 at (0, 1.50)
// lands at (200, 300).
face::Face standInFace(QPointF between, double eyeDistance, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    face::Face f;
    QRectF box;
    for (int i = 0; i < face::kPointCount; ++i) {
        const double x = kTemplate[i][0] * eyeDistance, y = kTemplate[i][1] * eyeDistance;
        f.points[std::size_t(i)] = between + QPointF(c * x - s * y, s * x + c * y);
        // The 1 x 1 size is needed: QRectF leaves a null rectangle out of a union, so a bare point
        // would add nothing. The still null box likewise does not pull (0, 0) in.
        box |= QRectF(f.points[std::size_t(i)], QSizeF(1, 1));
    }
    f.box = box;
    return f;
}

QImage pictureOfFace(QSize size, const face::Face& face)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(120 + ((x * 7 + y * 3) % 50), 110 + ((x * 5) % 40), 100 + ((y * 11) % 60)));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 20, 10), 2));
    // Takes the points first to last, both included. Only a closed line is filled, with the brush
    // set at that moment, so the brush must change between the eyes and the mouth.
    const auto polyline = [&](int first, int last, bool closed) {
        QPolygonF line;
        for (int i = first; i <= last; ++i)
            line << face.points[std::size_t(i)];
        closed ? painter.drawPolygon(line) : painter.drawPolyline(line);
    };
    polyline(0, 16, false);
    polyline(17, 21, false);
    polyline(22, 26, false);
    polyline(27, 30, false);
    polyline(31, 35, false);
    painter.setBrush(QColor(60, 90, 150));
    polyline(36, 41, true);
    polyline(42, 47, true);
    painter.setBrush(QColor(170, 60, 70));
    polyline(48, 59, true);
    return picture;
}

} // namespace klvr::test

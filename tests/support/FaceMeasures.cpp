/*
 * Measures faces by their landmarks and predicts where landmarks go when a mesh warps the picture.
 * sliderCases ties each slider to measures built on the small distance helpers and to the
 * landmarks of its feature. The mesh tells where a shown place samples the original, while a
 * landmark needs the opposite direction, so followedThroughMesh inverts that map step by step.
 * Measures that speak of up, down or turn use the axes of the face's frame, so a turned head does
 * not change them.
 */
#include "support/FaceMeasures.h"

#include "document/OffsetMesh.h"
#include "warp/VertexCodec.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace klvr::test {

namespace {

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QPointF meanOf(const FacePoints& p, int first, int last)
{
    QPointF s;
    for (int i = first; i <= last; ++i)
        s += p[std::size_t(i)];
    // Both ends count, hence the 1: points 36 to 41 are six.
    return s / double(last - first + 1);
}

// The mean of two lid-to-lid distances. With `first` 36 the pairs are 37 with 41 and 38 with 40;
// the corners 36 and 39 stay out. This relies on the points running round the eye in order.
double eyeHeight(const FacePoints& p, int first)
{
    return (distance(p[std::size_t(first + 1)], p[std::size_t(first + 5)])
            + distance(p[std::size_t(first + 2)], p[std::size_t(first + 4)])) / 2;
}

// Only the part along the frame's y axis counts, so a sideways offset between the points adds
// nothing. The result is in pixels as long as ey has unit length.
double alongY(const face::FaceFrame& f, QPointF a, QPointF b)
{
    return std::abs(QPointF::dotProduct(b - a, f.ey));
}

std::vector<int> range(int first, int last)
{
    std::vector<int> r;
    for (int i = first; i <= last; ++i)
        r.push_back(i);
    return r;
}

// One component of the displacement, in pixels, interpolated bilinearly between the four vertices
// round (vx, vy). The vertices lie row by row, one pixel apart.
double displacementAt(const OffsetMesh& mesh, double vx, double vy, bool y)
{
    // The cell stops one short of the last vertex so that i + 1 and j + 1 exist, which needs at
    // least two columns and two rows. The fractions are not clamped: outside the mesh the edge
    // cell is extended, so vx = -0.5 gives i = 0 and fx = -0.5.
    const int i = std::clamp(int(std::floor(vx)), 0, mesh.columns() - 2);
    const int j = std::clamp(int(std::floor(vy)), 0, mesh.rows() - 2);
    const double fx = vx - i, fy = vy - j;
    const auto d = [&](int a, int b) {
        const _VERTEX& v = mesh.offsets()[std::ptrdiff_t(b) * mesh.columns() + a];
        return (y ? warp::DisplacementY(v) : warp::DisplacementX(v)) / warp::kUnitsPerPixel;
    };
    const double top = d(i, j) + (d(i + 1, j) - d(i, j)) * fx;
    const double bottom = d(i, j + 1) + (d(i + 1, j + 1) - d(i, j + 1)) * fx;
    return top + (bottom - top) * fy;
}

// Where the shown picture at p samples the original (pixel-centre terms).
QPointF backward(const OffsetMesh& mesh, QPointF p)
{
    // Pixel 10 has its centre halfway between vertices 10 and 11, so it is looked up at 10.5.
    const double vx = p.x() + 0.5, vy = p.y() + 0.5;
    return p + QPointF(displacementAt(mesh, vx, vy, false), displacementAt(mesh, vx, vy, true));
}

} // namespace

FacePoints followedThroughMesh(const OffsetMesh& mesh, const FacePoints& points)
{
    // Newton's method on backward(t) = point, with the map's derivative taken numerically:
    // plain fixed-point steps do not settle where the warp squeezes the picture to less
    // than half.
    FacePoints out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The landmark's own place is the first guess; where the mesh moves nothing it is already
        // the answer and the first check ends the loop.
        QPointF t = points[i];
        for (int k = 0; k < 30; ++k) {
            const QPointF r = backward(mesh, t) - points[i];
            if (std::hypot(r.x(), r.y()) < 1e-4)
                break;
            const double h = 0.5;
            // Central differences half a pixel to either side give the two columns of the
            // derivative. Without any warp they are (1, 0) and (0, 1), and det is 1.
            const QPointF dx = (backward(mesh, t + QPointF(h, 0)) - backward(mesh, t - QPointF(h, 0))) / (2 * h);
            const QPointF dy = (backward(mesh, t + QPointF(0, h)) - backward(mesh, t - QPointF(0, h))) / (2 * h);
            const double det = dx.x() * dy.y() - dy.x() * dx.y();
            // The map is flat here and has no inverse, so the estimate reached so far is kept.
            if (std::abs(det) < 1e-9)
                break;
            // The inverse of the 2 x 2 derivative applied to the error r; without warp it is r
            // itself.
            const QPointF step((dy.y() * r.x() - dy.x() * r.y()) / det, (-dx.y() * r.x() + dx.x() * r.y()) / det);
            // Halved until it brings the point nearer (the map is only piecewise smooth).
            double share = 1;
            const double before = std::hypot(r.x(), r.y());
            // Shares from 1 down to 1/512 are tried. If none brings the point nearer, the loop
            // ends at 1/1024 and that tiny step is still taken, so the next round starts from a
            // slightly different place.
            while (share > 1e-3) {
                const QPointF next = backward(mesh, t - share * step) - points[i];
                if (std::hypot(next.x(), next.y()) < before)
                    break;
                share /= 2;
            }
            t -= share * step;
        }
        out[i] = t;
    }
    return out;
}

std::vector<SliderCase> sliderCases()
{
    using face::Slider;
    // The four eye measures have names because EyeSize checks them all, while EyeWidth and
    // EyeHeight each take two.
    const FaceMeasure leftWidth{"left eye width", [](const FacePoints& p, const auto&) { return distance(p[36], p[39]); }};
    const FaceMeasure rightWidth{"right eye width", [](const FacePoints& p, const auto&) { return distance(p[42], p[45]); }};
    const FaceMeasure leftHeight{"left eye height", [](const FacePoints& p, const auto&) { return eyeHeight(p, 36); }};
    const FaceMeasure rightHeight{"right eye height", [](const FacePoints& p, const auto&) { return eyeHeight(p, 42); }};
    const std::vector<int> eyes = range(36, 47), nose = range(27, 35), mouth = range(48, 67), jaw = range(0, 16);
    // An empty list of measures means there is no size to check, as for EyeTilt and Smile.
    // Forehead has no landmarks either, so namesPoint is false for it at every point.
    return {
        {Slider::EyeSize, {leftWidth, rightWidth, leftHeight, rightHeight}, eyes},
        {Slider::EyeWidth, {leftWidth, rightWidth}, eyes},
        {Slider::EyeHeight, {leftHeight, rightHeight}, eyes},
        {Slider::EyeDistance,
         {{"eye distance", [](const FacePoints& p, const auto&) { return distance(meanOf(p, 36, 41), meanOf(p, 42, 47)); }}},
         eyes},
        {Slider::EyeTilt, {}, eyes},
        {Slider::NoseWidth, {{"nostrils' span", [](const FacePoints& p, const auto&) { return distance(p[31], p[35]); }}}, nose},
        {Slider::NoseHeight, {{"nose length", [](const FacePoints& p, const auto&) { return distance(p[27], p[33]); }}}, nose},
        {Slider::MouthWidth, {{"mouth width", [](const FacePoints& p, const auto&) { return distance(p[48], p[54]); }}}, mouth},
        {Slider::Smile, {}, mouth},
        {Slider::UpperLip, {{"upper lip", [](const FacePoints& p, const auto& f) { return alongY(f, p[51], p[62]); }}}, mouth},
        {Slider::LowerLip, {{"lower lip", [](const FacePoints& p, const auto& f) { return alongY(f, p[57], p[66]); }}}, mouth},
        {Slider::FaceWidth,
         {{"cheeks' span", [](const FacePoints& p, const auto&) { return distance(p[2], p[14]); }},
          {"cheeks' span lower", [](const FacePoints& p, const auto&) { return distance(p[3], p[13]); }}},
         jaw},
        {Slider::Jawline, {{"jaw's span", [](const FacePoints& p, const auto&) { return distance(p[5], p[11]); }}}, jaw},
        {Slider::ChinHeight, {{"chin height", [](const FacePoints& p, const auto& f) { return alongY(f, p[57], p[8]); }}}, jaw},
        {Slider::Forehead, {}, {}},
    };
}

bool namesPoint(const SliderCase& c, int point)
{
    return std::find(c.named.begin(), c.named.end(), point) != c.named.end();
}

double eyeTurn(const FacePoints& p, const face::FaceFrame& frame, face::Side side)
{
    // Both differences run the same way across the face, so a level eye gives about 0 on either
    // side and not 180 on one of them.
    const QPointF d = side == face::Side::Left ? p[39] - p[36] : p[45] - p[42];
    return std::atan2(QPointF::dotProduct(d, frame.ey), QPointF::dotProduct(d, frame.ex)) * 180 / std::numbers::pi;
}

double lipAboveCorners(const FacePoints& p, const face::FaceFrame& frame)
{
    const QPointF corners = (p[48] + p[54]) / 2;
    return -QPointF::dotProduct(p[51] - corners, frame.ey);
}

double mouthHalfWidth(const FacePoints& p)
{
    return distance(p[48], p[54]) / 2;
}

} // namespace klvr::test

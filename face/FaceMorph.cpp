#include "face/FaceMorph.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace klvr::face {

namespace {

constexpr double kScalePerStep = 0.3 / 100.0; // +100 scales a feature by 1.3
constexpr double kTiltPerStep = 15.0 / 100.0 * std::numbers::pi / 180.0; // +100 turns an eye 15 degrees
constexpr double kHairlineHeight = 0.75; // estimated forehead height above the brows, eye distances
constexpr int kHairlinePoints = 5;
constexpr int kEyeRing = 8;

QPointF mean(const std::vector<QPointF>& p, int first, int last)
{
    QPointF sum;
    for (int i = first; i <= last; ++i)
        sum += p[std::size_t(i)];
    return sum / double(last - first + 1);
}

double len(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

QPointF rotate(QPointF v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {c * v.x() - s * v.y(), s * v.x() + c * v.y()};
}

double scale(const FaceSliders& s, Slider slider, Side side = Side::Left)
{
    return 1.0 + kScalePerStep * s.value(slider, side);
}

// The landmarks in the face's frame, with the helper points (still at their rest places)
// appended; the indices of the helpers.
struct Layout {
    std::vector<QPointF> p; // frame units
    int eyeRing[2] = {0, 0};
    int noseWings = 0;
    int mouthCorners = 0;
    int between = 0; // the glabella and the philtrum
    int hairline = 0;
    int ring = 0;
};

std::pair<QPointF, QPointF> eyeRadii(const std::vector<QPointF>& p, int first, const QPointF& centre, double browY,
                                     double bridgeX)
{
    const double halfWidth = len(p[std::size_t(first + 3)] - p[std::size_t(first)]) / 2;
    const double halfHeight = (len(p[std::size_t(first + 1)] - p[std::size_t(first + 5)])
                               + len(p[std::size_t(first + 2)] - p[std::size_t(first + 4)])) / 4;
    // The ring holds the lids and lashes but stays clear of the brow and the nose's bridge.
    const double rx = std::min(1.45 * halfWidth, 0.7 * std::abs(centre.x() - bridgeX));
    const double ry = std::min(std::max(2.5 * halfHeight, 0.35 * halfWidth), 0.55 * std::abs(centre.y() - browY));
    return {QPointF(rx, ry), QPointF(halfWidth, halfHeight)};
}

// The helpers that lie between features, placed from the features' points as they now are,
// so that a feature moving toward its neighbour takes the space between them along and never
// runs over a helper that stayed: the mouth's corners' surroundings reach at most a third of
// the way to the jaw; the glabella lies halfway between the nose's root and the inner brows,
// the philtrum halfway between the nose's foot and the upper lip.
void placeBetween(Layout& l)
{
    auto& p = l.p;
    for (int side = 0; side < 2; ++side) {
        const QPointF corner = p[side == 0 ? 48 : 54];
        const QPointF other = p[side == 0 ? 54 : 48];
        const QPointF out = (corner - other) / std::max(len(corner - other), 1e-9);
        // The jaw beside the corner: the nearer of the cheek points at the mouth's height.
        double gap = 1e9;
        for (int j : side == 0 ? std::array{2, 3, 4, 5} : std::array{14, 13, 12, 11})
            gap = std::min(gap, len(p[std::size_t(j)] - corner));
        const double reach = std::min(0.12 * len(corner - other), gap / 3);
        p[std::size_t(l.mouthCorners + side)] = corner + out * reach;
    }
    p[std::size_t(l.between)] = (p[27] + (p[21] + p[22]) / 2) / 2;
    p[std::size_t(l.between + 1)] = (p[33] + p[51]) / 2;
}

Layout restLayout(const Face& face, const FaceFrame& frame)
{
    Layout l;
    l.p.reserve(140);
    for (const QPointF& q : face.points)
        l.p.push_back(frame.toFrame(q));
    const auto& p = l.p;
    const double bridgeX = p[27].x();
    // Eye rings.
    for (int side = 0; side < 2; ++side) {
        const int first = side == 0 ? 36 : 42;
        const QPointF c = mean(p, first, first + 5);
        const double browY = mean(p, side == 0 ? 17 : 22, side == 0 ? 21 : 26).y();
        const QPointF r = eyeRadii(p, first, c, browY, bridgeX).first;
        l.eyeRing[side] = int(l.p.size());
        for (int k = 0; k < kEyeRing; ++k) {
            const double a = 2 * std::numbers::pi * k / kEyeRing;
            l.p.push_back(c + QPointF(r.x() * std::cos(a), r.y() * std::sin(a)));
        }
    }
    // The nose's wings, beyond the nostrils as seen from the tip.
    l.noseWings = int(l.p.size());
    l.p.push_back(p[31] + 0.5 * (p[31] - p[33]));
    l.p.push_back(p[35] + 0.5 * (p[35] - p[33]));
    // Just outside the mouth's corners, and between the nose and its neighbours: placed from
    // the points about them once every feature has moved (placeBetween).
    l.mouthCorners = int(l.p.size());
    l.p.resize(l.p.size() + 2);
    l.between = int(l.p.size());
    l.p.resize(l.p.size() + 2);
    // The hairline: above the brows by an estimated forehead height.
    l.hairline = int(l.p.size());
    const double browTop = std::min_element(p.begin() + 17, p.begin() + 27, [](QPointF a, QPointF b) {
                               return a.y() < b.y();
                           })->y();
    for (int k = 0; k < kHairlinePoints; ++k) {
        const double x = p[17].x() + (p[26].x() - p[17].x()) * k / (kHairlinePoints - 1);
        const double bow = 0.15 * (1 - std::pow(2.0 * k / (kHairlinePoints - 1) - 1, 2)); // higher in the middle
        l.p.push_back(QPointF(x, browTop - kHairlineHeight - bow));
    }
    l.ring = int(l.p.size());
    placeBetween(l);
    return l;
}

// The outline in frame units: jaw 0..16, then the hairline from right to left.
std::vector<QPointF> outlineOf(const Layout& l)
{
    std::vector<QPointF> o(l.p.begin(), l.p.begin() + 17);
    for (int k = kHairlinePoints - 1; k >= 0; --k)
        o.push_back(l.p[std::size_t(l.hairline + k)]);
    return o;
}

std::vector<QPointF> ringOf(const std::vector<QPointF>& outline, double margin)
{
    QPointF centre;
    for (const QPointF& q : outline)
        centre += q;
    centre /= double(outline.size());
    std::vector<QPointF> ring;
    ring.reserve(outline.size() * 2);
    for (std::size_t i = 0; i < outline.size(); ++i) {
        // Each outline point and the middle of each edge, pushed out from the face's centre.
        for (const QPointF& q : {outline[i], (outline[i] + outline[(i + 1) % outline.size()]) / 2}) {
            const QPointF d = q - centre;
            ring.push_back(q + d * (margin / std::max(len(d), 1e-9)));
        }
    }
    return ring;
}

// Moves x (frame units) for the eye distance on one side: the eye (between its corners) by
// `shift`, the span from the nose's root to the inner corner and from the outer corner to the
// temple squeezed or stretched to match, nothing beyond them. Monotonic, so the eye's ring
// never runs over the root of the nose or the temple.
struct EyeShift {
    double root, inner, outer, temple, shift;
    double operator()(double x) const
    {
        const auto lerp = [](double x, double a, double b, double fa, double fb) {
            return fa + (fb - fa) * (x - a) / (b - a);
        };
        const double lo = std::min(inner, outer), hi = std::max(inner, outer);
        if (x >= lo && x <= hi)
            return x + shift;
        if ((x - root) * (inner - root) > 0 && std::abs(x - root) < std::abs(inner - root))
            return lerp(x, root, inner, root, inner + shift);
        if ((x - outer) * (temple - outer) > 0 && std::abs(x - outer) < std::abs(temple - outer))
            return lerp(x, outer, temple, outer + shift, temple);
        return x;
    }
};

void transformEye(Layout& l, const std::vector<QPointF>& rest, const FaceSliders& s, int side)
{
    const Side sd = side == 0 ? Side::Left : Side::Right;
    const int first = side == 0 ? 36 : 42;
    auto& p = l.p;
    const QPointF c = mean(p, first, first + 5);
    const double size = scale(s, Slider::EyeSize, sd);
    const double sx = size * scale(s, Slider::EyeWidth, sd);
    const double sy = size * scale(s, Slider::EyeHeight, sd);
    // Positive tilt raises the outer corners: the left eye turns one way, the right the other.
    const double angle = (side == 0 ? 1 : -1) * kTiltPerStep * s.value(Slider::EyeTilt, sd);
    const double sign = side == 0 ? -1 : 1;
    EyeShift shift{rest[27].x(), rest[std::size_t(side == 0 ? 39 : 42)].x(), rest[std::size_t(side == 0 ? 36 : 45)].x(),
                   rest[side == 0 ? 0 : 16].x(), sign * 0.5 * (scale(s, Slider::EyeDistance) - 1.0)};
    // Never more than most of the room toward the nose's root or the temple.
    const double room = shift.shift * sign < 0 ? std::abs(shift.inner - shift.root) : std::abs(shift.temple - shift.outer);
    shift.shift = std::clamp(shift.shift, -0.8 * room, 0.8 * room);
    const auto move = [&](QPointF& q) {
        const QPointF r = q - c;
        q = c + rotate(QPointF(r.x() * sx, r.y() * sy), angle);
        q.setX(shift(q.x()));
    };
    for (int i = first; i < first + 6; ++i)
        move(p[std::size_t(i)]);
    for (int k = 0; k < kEyeRing; ++k)
        move(p[std::size_t(l.eyeRing[side] + k)]);
}

void transformNose(Layout& l, const FaceSliders& s)
{
    auto& p = l.p;
    // Width about the nose's midline. Length about the point that splits the change between
    // the room above the root (up to the inner brows) and below the foot (down to the upper
    // lip) as those rooms are large, so that both are squeezed alike.
    const double midX = (p[30].x() + p[33].x()) / 2;
    const double above = std::max((p[27].y() - (p[21].y() + p[22].y()) / 2), 1e-3);
    const double below = std::max(p[51].y() - p[33].y(), 1e-3);
    const double midY = p[27].y() + (p[33].y() - p[27].y()) * above / (above + below);
    const double sx = scale(s, Slider::NoseWidth), sy = scale(s, Slider::NoseHeight);
    const auto move = [&](QPointF& q) { q = QPointF(midX + (q.x() - midX) * sx, midY + (q.y() - midY) * sy); };
    for (int i = 27; i <= 35; ++i)
        move(p[std::size_t(i)]);
    move(p[std::size_t(l.noseWings)]);
    move(p[std::size_t(l.noseWings + 1)]);
}

void transformMouth(Layout& l, const FaceSliders& s)
{
    auto& p = l.p;
    // Lip heights: each outer lip point about the inner lip point across from it.
    static constexpr int kUpper[5][2] = {{49, 61}, {50, 61}, {51, 62}, {52, 63}, {53, 63}};
    static constexpr int kLower[5][2] = {{55, 65}, {56, 65}, {57, 66}, {58, 67}, {59, 67}};
    const double su = scale(s, Slider::UpperLip), sl = scale(s, Slider::LowerLip);
    const std::vector<QPointF> rest = p;
    for (const auto& [outer, inner] : kUpper)
        p[std::size_t(outer)].setY(rest[std::size_t(inner)].y() + (rest[std::size_t(outer)].y() - rest[std::size_t(inner)].y()) * su);
    for (const auto& [outer, inner] : kLower)
        p[std::size_t(outer)].setY(rest[std::size_t(inner)].y() + (rest[std::size_t(outer)].y() - rest[std::size_t(inner)].y()) * sl);
    // Width about the middle between the corners; the smile lifts the corners most.
    const QPointF c = (p[48] + p[54]) / 2;
    const double halfWidth = std::max(std::abs(p[54].x() - p[48].x()) / 2, 1e-9);
    const double sw = scale(s, Slider::MouthWidth);
    const auto move = [&](QPointF& q) {
        const double rx = q.x() - c.x();
        const Side side = rx < 0 ? Side::Left : Side::Right;
        const double t = std::min(std::abs(rx) / halfWidth, 1.2);
        const double lift = 0.5 * kScalePerStep * s.value(Slider::Smile, side) * halfWidth * t * t;
        q = QPointF(c.x() + rx * sw, q.y() - lift);
    };
    for (int i = 48; i <= 67; ++i)
        move(p[std::size_t(i)]);
}

void transformShape(Layout& l, const FaceSliders& s)
{
    auto& p = l.p;
    // How much of the face's width and of the jawline each jaw point carries (0..8, the other
    // side mirrored): the cheeks (2..4) fully, less toward the temples and the chin.
    static constexpr double kWidthShare[9] = {0.5, 0.85, 1, 1, 1, 0.8, 0.55, 0.3, 0};
    static constexpr double kJawShare[9] = {0, 0, 0, 0.3, 0.7, 1, 1, 1, 0};
    static constexpr double kChinShare[9] = {0, 0, 0, 0, 0, 0.4, 0.8, 1, 1};
    const double midX = p[27].x();
    const double mouthBottom = p[57].y();
    for (int i = 0; i <= 16; ++i) {
        const int k = i <= 8 ? i : 16 - i;
        const Side side = i < 8 ? Side::Left : Side::Right;
        const double fx = (1 + kScalePerStep * s.value(Slider::FaceWidth) * kWidthShare[k])
                          * (1 + kScalePerStep * s.value(Slider::Jawline, side) * kJawShare[k]);
        const double fy = 1 + kScalePerStep * s.value(Slider::ChinHeight) * kChinShare[k];
        QPointF& q = p[std::size_t(i)];
        q.setX(midX + (q.x() - midX) * fx);
        if (q.y() > mouthBottom)
            q.setY(mouthBottom + (q.y() - mouthBottom) * fy);
    }
    const double browLine = mean(p, 17, 26).y();
    const double sf = scale(s, Slider::Forehead);
    for (int k = 0; k < kHairlinePoints; ++k) {
        QPointF& q = p[std::size_t(l.hairline + k)];
        q.setY(browLine + (q.y() - browLine) * sf);
    }
}

// The outline as the shape's sliders can widen it at most, so that a widened face keeps its
// margin too.
std::vector<QPointF> widestOutline(const Layout& rest)
{
    Layout widest = rest;
    FaceSliders most;
    for (const Slider s : {Slider::FaceWidth, Slider::Jawline, Slider::ChinHeight, Slider::Forehead})
        most.setValue(s, kSliderMax);
    transformShape(widest, most);
    return outlineOf(widest);
}

} // namespace

FaceFrame FaceFrame::of(const Face& face)
{
    FaceFrame f;
    const QPointF left = leftEyeCentre(face), right = rightEyeCentre(face);
    const QPointF d = right - left;
    f.unit = std::max(len(d), 1e-6);
    f.origin = (left + right) / 2;
    f.ex = d / f.unit;
    f.ey = QPointF(-f.ex.y(), f.ex.x());
    return f;
}

QPointF FaceFrame::toFrame(QPointF picture) const
{
    const QPointF d = picture - origin;
    return QPointF(QPointF::dotProduct(d, ex), QPointF::dotProduct(d, ey)) / unit;
}

QPointF FaceFrame::toPicture(QPointF frame) const
{
    return origin + (ex * frame.x() + ey * frame.y()) * unit;
}

QPointF leftEyeCentre(const Face& face)
{
    QPointF sum;
    for (int i = 36; i <= 41; ++i)
        sum += face.points[std::size_t(i)];
    return sum / 6.0;
}

QPointF rightEyeCentre(const Face& face)
{
    QPointF sum;
    for (int i = 42; i <= 47; ++i)
        sum += face.points[std::size_t(i)];
    return sum / 6.0;
}

namespace {

QPolygonF toPicture(const FaceFrame& frame, const std::vector<QPointF>& points)
{
    QPolygonF out;
    out.reserve(qsizetype(points.size()));
    for (const QPointF& q : points)
        out.append(frame.toPicture(q));
    return out;
}

} // namespace

QPolygonF faceOutline(const Face& face)
{
    const FaceFrame frame = FaceFrame::of(face);
    return toPicture(frame, outlineOf(restLayout(face, frame)));
}

QPolygonF faceMarginRing(const Face& face)
{
    const FaceFrame frame = FaceFrame::of(face);
    return toPicture(frame, ringOf(widestOutline(restLayout(face, frame)), kMarginShare));
}

std::vector<QPointF> morphPoints(const Face& face, const FaceSliders& sliders)
{
    const FaceFrame frame = FaceFrame::of(face);
    Layout l = restLayout(face, frame);
    // The still points stand where the fade toward the margin's edge begins: the warp is
    // already zero there, and the fade only evens out what lies between them.
    const std::vector<QPointF> ring = ringOf(widestOutline(l), kStillShare);
    const std::vector<QPointF> rest = l.p;
    // The face's shape first: it measures from the rest places of the nose and the lips.
    transformShape(l, sliders);
    transformEye(l, rest, sliders, 0);
    transformEye(l, rest, sliders, 1);
    transformNose(l, sliders);
    transformMouth(l, sliders);
    placeBetween(l);
    l.p.insert(l.p.end(), ring.begin(), ring.end());
    QPolygonF out = toPicture(frame, l.p);
    return std::vector<QPointF>(out.begin(), out.end());
}

} // namespace klvr::face

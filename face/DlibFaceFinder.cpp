// The one file that includes dlib: it compiles slowly, so nothing else should.
#include "face/DlibFaceFinder.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPolygonF>
#include <QRect>

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <numbers>
#include <optional>
#include <span>

namespace klvr::face {
namespace {

using Gray = dlib::array2d<unsigned char>;

// The long side of the copy the detector searches. Its window is 80 pixels, so faces of about
// a tenth of the picture's long side and more are found; the search takes about 0.1 s.
constexpr int kCopySide = 820;
// Tilts tried, in degrees, when the upright search finds nothing. The detector itself takes
// faces tilted by up to about 20 degrees, so these steps leave no gap up to 70 degrees.
constexpr double kTilts[] = {20, -20, 40, -40, 60, -60};
// The picture around a face that the landmark step reads, as a share of the box's side on
// each side of the box: the jaw and the brows reach past the box.
constexpr double kMargin = 0.6;

// Grey as dlib makes it from colour, the mean of the three channels, since the model was
// trained on such pictures. `region` lies inside `rgb32`.
void toGray(const QImage& rgb32, const QRect& region, Gray& out)
{
    out.set_size(region.height(), region.width());
    for (int y = 0; y < region.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb32.constScanLine(region.top() + y)) + region.left();
        unsigned char* row = &out[y][0];
        for (int x = 0; x < region.width(); ++x) {
            const QRgb c = line[x];
            row[x] = static_cast<unsigned char>((qRed(c) + qGreen(c) + qBlue(c)) / 3);
        }
    }
}

using Shape = std::array<QPointF, kPointCount>;

// A box moved by (dx, dy) of its side and resized by `size`; the first is the box itself.
struct Jitter {
    double dx;
    double dy;
    double size;
};
constexpr Jitter kJitters[] = {{0, 0, 1},        {-0.03, 0, 1},     {0.03, 0, 1},     {0, -0.03, 1},
                               {0, 0.03, 1},     {-0.02, -0.02, 1}, {0.02, 0.02, 1},  {0.02, -0.02, 1},
                               {-0.02, 0.02, 1}, {0, 0, 0.96},      {0, 0, 1.04}};

// The side of the box, in pixels, at which the predictor reads a face: larger faces are read
// from a copy reduced to it (the model was trained on faces of about this size), smaller ones
// at the picture's own resolution.
constexpr double kFaceSide = 200;
// Passes of the predictor with the eyes level and the box placed from the points before (two
// left the points steadier than one on turned and rescaled pictures).
constexpr int kRefinements = 2;
// Where the detector puts its box about a level face's 68 points, measured on upright faces:
// the box's centre lies kBoxDown times the points' spread (their root-mean-square distance
// from their mean) below their mean, and its side is kBoxSide times their spread.
constexpr double kBoxDown = -0.033;
constexpr double kBoxSide = 2.69;

QPointF mean(const Shape& shape, int first, int last)
{
    QPointF sum;
    for (int i = first; i <= last; ++i)
        sum += shape[std::size_t(i)];
    return sum / (last - first + 1);
}

struct Box {
    QPointF centre;
    double side = 0;
};

// The box the detector would put about a face whose points are `shape`, turned by `level`
// degrees (the eye line's angle), as a square of the level face.
Box boxOf(const Shape& shape, double level)
{
    const QPointF centroid = mean(shape, 0, kPointCount - 1);
    double sum = 0;
    for (const QPointF& p : shape) {
        const QPointF d = p - centroid;
        sum += d.x() * d.x() + d.y() * d.y();
    }
    const double spread = std::sqrt(sum / kPointCount);
    const double a = level * std::numbers::pi / 180.0;
    // "Down" in the level face is the eye line turned a quarter clockwise.
    const QPointF down(-std::sin(a), std::cos(a));
    return {centroid + down * (kBoxDown * spread), kBoxSide * spread};
}

// A face as the detector saw it, in the picture's continuous pixel coordinates (a pixel's
// centre lies at +0.5): the box's centre and side, and the tilt of the copy it was found on.
struct Detection {
    QPointF centre;
    double side = 0;
    double tilt = 0; // degrees, as dlib's rotate_image takes it
    double score = 0;
};

dlib::matrix<double, 2, 2> rotation(double degrees)
{
    return dlib::rotation_matrix(degrees * std::numbers::pi / 180.0);
}

// The corners of a square of half-side `half` about `centre`, turned by `degrees`.
QPolygonF turnedSquare(QPointF centre, double half, double degrees)
{
    const dlib::matrix<double, 2, 2> turn = rotation(degrees);
    QPolygonF corners;
    for (const QPointF& corner : {QPointF(-half, -half), QPointF(half, -half), QPointF(half, half), QPointF(-half, half)}) {
        const dlib::dpoint p = turn * dlib::dpoint(corner.x(), corner.y());
        corners << centre + QPointF(p.x(), p.y());
    }
    return corners;
}

class DlibFaceFinder final : public FaceFinder {
public:
    explicit DlibFaceFinder(dlib::shape_predictor predictor)
        : m_detector(dlib::get_frontal_face_detector()), m_predictor(std::move(predictor))
    {
    }

    std::vector<Face> find(const QImage& picture) override
    {
        if (picture.isNull())
            return {};
        const bool plain = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
        const QImage rgb = plain ? picture : picture.convertToFormat(QImage::Format_RGB32);

        // The copy, and its scale along each axis.
        const double s = double(kCopySide) / std::max(rgb.width(), rgb.height());
        const QSize copySize(std::max(1, int(std::lround(rgb.width() * s))),
                             std::max(1, int(std::lround(rgb.height() * s))));
        const QImage small = rgb.scaled(copySize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        Gray copy;
        toGray(small, small.rect(), copy);
        const double sx = double(copySize.width()) / rgb.width();
        const double sy = double(copySize.height()) / rgb.height();

        std::vector<Detection> found = detect(copy, sx, sy, 0.0);
        if (found.empty()) {
            for (const double tilt : kTilts)
                merge(found, detect(copy, sx, sy, tilt));
        }
        std::sort(found.begin(), found.end(), [](const Detection& a, const Detection& b) { return a.side > b.side; });

        std::vector<Face> faces;
        faces.reserve(found.size());
        for (const Detection& detection : found)
            faces.push_back(landmarks(rgb, detection));
        return faces;
    }

private:
    // The faces on the copy turned by `tilt` degrees, mapped back to the picture.
    std::vector<Detection> detect(const Gray& copy, double sx, double sy, double tilt)
    {
        std::vector<dlib::rect_detection> hits;
        dlib::point_transform_affine toCopy; // identity
        if (tilt == 0.0) {
            m_detector(copy, hits, 0.0);
        } else {
            Gray turned;
            toCopy = dlib::inv(dlib::rotate_image(copy, turned, tilt * std::numbers::pi / 180.0,
                                                  dlib::interpolate_bilinear()));
            m_detector(turned, hits, 0.0);
        }
        std::vector<Detection> result;
        for (const dlib::rect_detection& hit : hits) {
            const dlib::rectangle& r = hit.rect;
            // dlib counts pixels by index: the centre of the box's pixels, then continuous.
            const dlib::dpoint centre = toCopy(dlib::dpoint((r.left() + r.right()) / 2.0, (r.top() + r.bottom()) / 2.0));
            const double side = 0.5 * (double(r.width()) / sx + double(r.height()) / sy);
            result.push_back({QPointF((centre.x() + 0.5) / sx, (centre.y() + 0.5) / sy), side, tilt,
                              hit.detection_confidence});
        }
        return result;
    }

    // Adds `more` to `found`, keeping the surer of two detections of one face.
    static void merge(std::vector<Detection>& found, const std::vector<Detection>& more)
    {
        for (const Detection& d : more) {
            auto same = std::find_if(found.begin(), found.end(), [&d](const Detection& f) {
                const QPointF apart = f.centre - d.centre;
                return std::hypot(apart.x(), apart.y()) < 0.5 * std::min(f.side, d.side);
            });
            if (same == found.end())
                found.push_back(d);
            else if (d.score > same->score)
                *same = d;
        }
    }

    // Places the 68 points on the full picture. The predictor reads the face at about the
    // size it was trained on, turned as the copy it was found on; then again with the eyes
    // level and the box placed from the points before, so that where the points land does
    // not hang on the picture's tilt and resolution or on the detector's box.
    Face landmarks(const QImage& rgb, const Detection& d) const
    {
        Face face;
        const double scale = std::min(1.0, kFaceSide / d.side);
        std::optional<Shape> shape = place(rgb, d.centre, d.side, d.tilt, scale);
        for (int pass = 0; shape && pass < kRefinements; ++pass) {
            const Shape& first = *shape;
            const QPointF eyeLine = mean(first, 42, 47) - mean(first, 36, 41);
            const double level = std::atan2(eyeLine.y(), eyeLine.x()) * 180.0 / std::numbers::pi;
            const Box box = boxOf(first, level);
            const bool last = pass == kRefinements - 1;
            if (auto again = place(rgb, box.centre, box.side, level, std::min(1.0, kFaceSide / box.side), last))
                shape = again;
        }
        if (shape)
            face.points = *shape;
        else
            face.points.fill(d.centre);
        // The box as the detector placed it; a turned box by the picture's axes around it.
        face.box = turnedSquare(d.centre, d.side / 2, d.tilt).boundingRect();
        return face;
    }

    // The predictor's 68 points for a square box of `side` about `centre` turned by `tilt`
    // degrees, read at `scale` of the picture's resolution; nothing when the box lies
    // outside the picture. `averaged`: the mean of the points for the box and for boxes
    // moved and resized a little about it, which steadies points the predictor places
    // differently for the slightest change of the picture.
    std::optional<Shape> place(const QImage& rgb, QPointF centre, double side, double tilt, double scale,
                               bool averaged = false) const
    {
        const dlib::matrix<double, 2, 2> turn = rotation(tilt);
        const double half = side * (0.5 + kMargin);
        // The part of the picture the view covers, with a pixel more for the interpolation.
        const QRect region = turnedSquare(centre, half, tilt).boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1)
                                 .intersected(rgb.rect());
        if (region.isEmpty())
            return std::nullopt;
        // The region in grey, reduced by averaging when the face is larger than the model's.
        QImage crop = rgb.copy(region);
        if (scale < 1.0) {
            crop = crop.scaled(std::max(1, int(std::lround(region.width() * scale))),
                               std::max(1, int(std::lround(region.height() * scale))), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
        }
        Gray area;
        toGray(crop, crop.rect(), area);
        const double fx = double(crop.width()) / region.width();
        const double fy = double(crop.height()) / region.height();

        // The view: a square of the face turned upright. A view pixel p shows the picture at
        // toPicture(p), in continuous coordinates, which is the area's pixel toArea(p).
        const long n = std::max(1L, long(std::ceil(2 * half * scale)));
        const dlib::dpoint viewCentre((n - 1) / 2.0, (n - 1) / 2.0);
        const dlib::matrix<double, 2, 2> m = turn / scale;
        const dlib::point_transform_affine toPicture(m, dlib::dpoint(centre.x(), centre.y()) - m * viewCentre);
        dlib::matrix<double, 2, 2> f;
        f = fx, 0, 0, fy;
        const dlib::point_transform_affine toArea(
            f * m, f * (toPicture.get_b() - dlib::dpoint(region.left(), region.top())) - dlib::dpoint(0.5, 0.5));
        Gray view(n, n);
        dlib::transform_image(area, view, dlib::interpolate_bilinear(), toArea);

        std::array<dlib::dpoint, kPointCount> sum{};
        int runs = 0;
        for (const Jitter& jitter : averaged ? std::span<const Jitter>(kJitters) : std::span<const Jitter>(kJitters, 1)) {
            const double s = side * scale * jitter.size;
            const double x = viewCentre.x() + jitter.dx * side * scale;
            const double y = viewCentre.y() + jitter.dy * side * scale;
            const long left = std::lround(x - (s - 1) / 2);
            const long top = std::lround(y - (s - 1) / 2);
            const long width = std::max(1L, std::lround(s));
            const dlib::full_object_detection found =
                m_predictor(view, dlib::rectangle(left, top, left + width - 1, top + width - 1));
            if (found.num_parts() != std::size_t(kPointCount))
                return std::nullopt;
            for (int i = 0; i < kPointCount; ++i)
                sum[std::size_t(i)] += dlib::dpoint(found.part(i));
            ++runs;
        }
        Shape shape;
        for (int i = 0; i < kPointCount; ++i) {
            const dlib::dpoint q = toPicture(sum[std::size_t(i)] / runs);
            shape[std::size_t(i)] = QPointF(q.x(), q.y());
        }
        return shape;
    }

    dlib::frontal_face_detector m_detector;
    dlib::shape_predictor m_predictor;
};

} // namespace

FinderLoad makeDlibFaceFinder(const QString& modelPath)
{
    FinderLoad load;
    load.modelPath = modelPath;
    if (!QFileInfo(modelPath).isFile()) {
        load.error = FinderError::ModelMissing;
        return load;
    }
    try {
        dlib::shape_predictor predictor;
        dlib::deserialize(QFile::encodeName(modelPath).toStdString()) >> predictor;
        if (predictor.num_parts() != kPointCount) {
            load.error = FinderError::ModelUnreadable;
            return load;
        }
        load.finder = std::make_unique<DlibFaceFinder>(std::move(predictor));
    } catch (const std::exception&) {
        // dlib reports a damaged or foreign file as a serialization error.
        load.error = FinderError::ModelUnreadable;
    }
    return load;
}

} // namespace klvr::face

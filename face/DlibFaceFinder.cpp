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
#include <cmath>
#include <exception>
#include <numbers>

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

    // Places the 68 points on the full picture: the predictor reads the face, turned upright
    // when it was found on a turned copy, at the picture's own resolution.
    Face landmarks(const QImage& rgb, const Detection& d) const
    {
        const double half = d.side * (0.5 + kMargin);
        const dlib::matrix<double, 2, 2> turn = rotation(d.tilt);
        // The region the face and its margin cover in the picture, turned or not.
        QPolygonF corners;
        for (const QPointF& corner : {QPointF(-half, -half), QPointF(half, -half), QPointF(half, half), QPointF(-half, half)}) {
            const dlib::dpoint p = turn * dlib::dpoint(corner.x(), corner.y());
            corners << d.centre + QPointF(p.x(), p.y());
        }
        const QRect region = corners.boundingRect().toAlignedRect().intersected(rgb.rect());
        Face face;
        if (region.isEmpty()) {
            face.box = QRectF(d.centre.x() - d.side / 2, d.centre.y() - d.side / 2, d.side, d.side);
            face.points.fill(d.centre);
            return face;
        }
        Gray area;
        toGray(rgb, region, area);
        // The face's centre in the region's pixel indices.
        const dlib::dpoint centre(d.centre.x() - 0.5 - region.left(), d.centre.y() - 0.5 - region.top());

        // The predictor's view: the region itself, or the face turned as on the copy it was
        // found on. `toArea` maps the view's pixel indices to the region's.
        Gray turnedView;
        const Gray* view = &area;
        dlib::point_transform_affine toArea; // identity
        dlib::dpoint viewCentre = centre;
        if (d.tilt != 0.0) {
            const long n = long(std::ceil(2 * half));
            turnedView.set_size(n, n);
            viewCentre = dlib::dpoint((n - 1) / 2.0, (n - 1) / 2.0);
            toArea = dlib::point_transform_affine(turn, centre - turn * viewCentre);
            dlib::transform_image(area, turnedView, dlib::interpolate_bilinear(), toArea);
            view = &turnedView;
        }
        const long left = std::lround(viewCentre.x() - (d.side - 1) / 2);
        const long top = std::lround(viewCentre.y() - (d.side - 1) / 2);
        const long side = std::max(1L, std::lround(d.side));
        const dlib::full_object_detection shape = m_predictor(*view, dlib::rectangle(left, top, left + side - 1, top + side - 1));

        const QPointF offset(region.left() + 0.5, region.top() + 0.5);
        for (int i = 0; i < kPointCount && i < int(shape.num_parts()); ++i) {
            const dlib::dpoint p = toArea(dlib::dpoint(shape.part(i)));
            face.points[std::size_t(i)] = QPointF(p.x(), p.y()) + offset;
        }
        // The box as the detector placed it; a turned box by the picture's axes around it.
        QPolygonF box;
        const double b = d.side / 2;
        for (const QPointF& corner : {QPointF(-b, -b), QPointF(b, -b), QPointF(b, b), QPointF(-b, b)}) {
            const dlib::dpoint p = turn * dlib::dpoint(corner.x(), corner.y());
            box << d.centre + QPointF(p.x(), p.y());
        }
        face.box = box.boundingRect();
        return face;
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

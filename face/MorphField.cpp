#include "face/MorphField.h"

#include "warp/Bands.h"

#include <algorithm>
#include <cmath>

namespace klvr::face {

namespace {

double kernel(double r2)
{
    return r2 > 0 ? r2 * std::log(r2) : 0.0;
}

// Solves a x = b for two right-hand sides by Gaussian elimination with partial pivoting; a is
// n x n, row-major. False when singular.
bool solve(std::vector<double>& a, std::vector<double>& b1, std::vector<double>& b2, int n)
{
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::abs(a[std::size_t(r * n + col)]) > std::abs(a[std::size_t(pivot * n + col)]))
                pivot = r;
        if (std::abs(a[std::size_t(pivot * n + col)]) < 1e-12)
            return false;
        if (pivot != col) {
            for (int c = 0; c < n; ++c)
                std::swap(a[std::size_t(col * n + c)], a[std::size_t(pivot * n + c)]);
            std::swap(b1[std::size_t(col)], b1[std::size_t(pivot)]);
            std::swap(b2[std::size_t(col)], b2[std::size_t(pivot)]);
        }
        const double d = a[std::size_t(col * n + col)];
        for (int r = col + 1; r < n; ++r) {
            const double f = a[std::size_t(r * n + col)] / d;
            if (f == 0)
                continue;
            for (int c = col; c < n; ++c)
                a[std::size_t(r * n + c)] -= f * a[std::size_t(col * n + c)];
            b1[std::size_t(r)] -= f * b1[std::size_t(col)];
            b2[std::size_t(r)] -= f * b2[std::size_t(col)];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        double s1 = b1[std::size_t(r)], s2 = b2[std::size_t(r)];
        for (int c = r + 1; c < n; ++c) {
            s1 -= a[std::size_t(r * n + c)] * b1[std::size_t(c)];
            s2 -= a[std::size_t(r * n + c)] * b2[std::size_t(c)];
        }
        b1[std::size_t(r)] = s1 / a[std::size_t(r * n + r)];
        b2[std::size_t(r)] = s2 / a[std::size_t(r * n + r)];
    }
    return true;
}

double distanceToEdge(const QPolygonF& ring, QPointF p)
{
    double best = 1e300;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const QPointF a = ring[i], b = ring[(i + 1) % ring.size()];
        const QPointF ab = b - a;
        const double l2 = QPointF::dotProduct(ab, ab);
        const double t = l2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / l2, 0.0, 1.0) : 0.0;
        const QPointF d = p - (a + t * ab);
        best = std::min(best, d.x() * d.x() + d.y() * d.y());
    }
    return std::sqrt(best);
}

} // namespace

MorphField::MorphField(const std::vector<QPointF>& to, const std::vector<QPointF>& from, const QPolygonF& ring,
                       const QRect& area, int step, double fade)
    : m_area(area), m_step(std::max(step, 1))
{
    if (area.isEmpty() || to.size() != from.size() || to.empty())
        return;
    // Points that land on the same place (an open mouth's inner lips) count once.
    std::vector<QPointF> at, d;
    const double tiny = 1e-3 * m_step;
    for (std::size_t i = 0; i < to.size(); ++i) {
        const QPointF q = to[i];
        const bool seen = std::any_of(at.begin(), at.end(), [&](QPointF o) {
            return std::abs(o.x() - q.x()) < tiny && std::abs(o.y() - q.y()) < tiny;
        });
        if (!seen) {
            at.push_back(q);
            d.push_back(from[i] - q);
        }
    }
    // Coordinates about the points' middle, in units of the grid's size: a well-scaled system.
    QPointF c;
    for (const QPointF& q : at)
        c += q;
    c /= double(at.size());
    const double unit = std::max(area.width(), area.height()) / 2.0;
    const int n = int(at.size());
    const int m = n + 3;
    std::vector<double> a(std::size_t(m) * std::size_t(m), 0.0), bx(std::size_t(m), 0.0), by(std::size_t(m), 0.0);
    std::vector<double> px(static_cast<std::size_t>(n)), py(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        px[std::size_t(i)] = (at[std::size_t(i)].x() - c.x()) / unit;
        py[std::size_t(i)] = (at[std::size_t(i)].y() - c.y()) / unit;
    }
    const double regular = 1e-9; // keeps nearly coinciding points from making the system singular
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double ddx = px[std::size_t(i)] - px[std::size_t(j)], ddy = py[std::size_t(i)] - py[std::size_t(j)];
            a[std::size_t(i * m + j)] = kernel(ddx * ddx + ddy * ddy) + (i == j ? regular : 0.0);
        }
        const double affine[3] = {1.0, px[std::size_t(i)], py[std::size_t(i)]};
        for (int k = 0; k < 3; ++k) {
            a[std::size_t(i * m + n + k)] = affine[k];
            a[std::size_t((n + k) * m + i)] = affine[k];
        }
        bx[std::size_t(i)] = d[std::size_t(i)].x();
        by[std::size_t(i)] = d[std::size_t(i)].y();
    }
    if (!solve(a, bx, by, m))
        return;

    std::vector<float> fpx(px.begin(), px.end()), fpy(py.begin(), py.end());
    std::vector<float> fbx(bx.begin(), bx.begin() + n), fby(by.begin(), by.begin() + n);
    m_columns = (area.width() + m_step - 1) / m_step + 1;
    m_rows = (area.height() + m_step - 1) / m_step + 1;
    m_dx.assign(std::size_t(m_columns) * std::size_t(m_rows), 0.0f);
    m_dy.assign(m_dx.size(), 0.0f);
    const std::int64_t work = std::int64_t(m_columns) * m_rows * n / 4;
    warp::ForBands(0, m_rows - 1, work, [&](int first, int last) {
        for (int j = first; j <= last; ++j) {
            for (int i = 0; i < m_columns; ++i) {
                const QPointF p(area.left() + double(i) * m_step, area.top() + double(j) * m_step);
                if (!ring.containsPoint(p, Qt::OddEvenFill))
                    continue;
                // Nodes within a step and a half of the ring stay zero, so that nothing between
                // them and the ring, nor outside it, moves.
                const double weight = std::clamp((distanceToEdge(ring, p) - 1.5 * m_step) / std::max(fade, 1e-9), 0.0, 1.0);
                if (weight <= 0)
                    continue;
                const double fadeWeight = weight * weight * (3 - 2 * weight);
                const double x = (p.x() - c.x()) / unit, y = (p.y() - c.y()) / unit;
                double sx = bx[std::size_t(n)] + bx[std::size_t(n + 1)] * x + bx[std::size_t(n + 2)] * y;
                double sy = by[std::size_t(n)] + by[std::size_t(n + 1)] * x + by[std::size_t(n + 2)] * y;
                // The kernel sums in single precision: the nodes lie within a few units of the
                // points, where it keeps the field to well under a thousandth of a pixel.
                const float fx = float(x), fy = float(y);
                float ssx = 0, ssy = 0;
                for (int k = 0; k < n; ++k) {
                    const float ddx = fx - fpx[std::size_t(k)], ddy = fy - fpy[std::size_t(k)];
                    const float r2 = ddx * ddx + ddy * ddy;
                    const float u = r2 > 0 ? r2 * std::log(r2) : 0.0f;
                    ssx += fbx[std::size_t(k)] * u;
                    ssy += fby[std::size_t(k)] * u;
                }
                sx += ssx;
                sy += ssy;
                const std::size_t idx = std::size_t(j) * std::size_t(m_columns) + std::size_t(i);
                m_dx[idx] = float(sx * fadeWeight);
                m_dy[idx] = float(sy * fadeWeight);
            }
        }
    });
}

QPointF MorphField::at(double x, double y) const
{
    if (isNull())
        return {};
    const double gx = (x - m_area.left()) / m_step, gy = (y - m_area.top()) / m_step;
    if (gx < 0 || gy < 0 || gx > m_columns - 1 || gy > m_rows - 1)
        return {};
    const int i = std::min(int(gx), m_columns - 2), j = std::min(int(gy), m_rows - 2);
    const double fx = gx - i, fy = gy - j;
    const std::size_t k = std::size_t(j) * std::size_t(m_columns) + std::size_t(i);
    const std::size_t c = std::size_t(m_columns);
    const auto lerp = [&](const std::vector<float>& v) {
        const double top = v[k] + (v[k + 1] - v[k]) * fx;
        const double bottom = v[k + c] + (v[k + c + 1] - v[k + c]) * fx;
        return top + (bottom - top) * fy;
    };
    return {lerp(m_dx), lerp(m_dy)};
}

double MorphField::leastAreaRatio() const
{
    double least = 1.0;
    for (int j = 0; j + 1 < m_rows; ++j) {
        for (int i = 0; i + 1 < m_columns; ++i) {
            const QPointF d00 = node(i, j), d10 = node(i + 1, j), d01 = node(i, j + 1), d11 = node(i + 1, j + 1);
            // Both triangles of the cell: the map is near-linear within a cell.
            // Each cell as two triangles; the map is near linear within one.
            const auto ratio = [](QPointF o, QPointF a, QPointF b, QPointF ea, QPointF eb) {
                const QPointF ua = ea + (a - o), vb = eb + (b - o);
                return (ua.x() * vb.y() - ua.y() * vb.x()) / (ea.x() * eb.y() - ea.y() * eb.x());
            };
            const double s = m_step;
            least = std::min(least, ratio(d00, d10, d01, QPointF(s, 0), QPointF(0, s)));
            least = std::min(least, ratio(d11, d01, d10, QPointF(-s, 0), QPointF(0, -s)));
        }
    }
    return least;
}

void MorphField::scale(double factor)
{
    for (float& v : m_dx)
        v = float(v * factor);
    for (float& v : m_dy)
        v = float(v * factor);
}

} // namespace klvr::face

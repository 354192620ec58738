#include "canvas/DrawingOps.h"

// Filled in by the drawing-tools work; these bodies only let the canvas link meanwhile.
namespace klvr::draw {

void paintStroke(QImage&, QPoint, QPoint, int, QRgb) {}
void shapeCommit(QImage&, Shape, QPoint, QPoint, int, QRgb) {}
QRect shapeOverlayRect(QPoint p, QPoint q)
{
    return QRect(qMin(p.x(), q.x()), qMin(p.y(), q.y()), qAbs(p.x() - q.x()) + 2, qAbs(p.y() - q.y()) + 2);
}
void shapePreview(QPainter&, Shape, QPoint, QPoint, const QPen&) {}
void eraseStroke(QImage&, const QImage&, QPoint, QPoint, int) {}
void drawText(QImage&, QPoint, const QString&, const QFont&) {}

} // namespace klvr::draw

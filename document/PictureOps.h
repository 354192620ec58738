// What the document does to picture pixels, as replaceable function objects: the warp
// library and the drawing operations. The document holds one set; a test may stand in for
// one of them.
#pragma once

#include "document/DrawingOps.h"
#include "document/WarpAdapter.h"

#include <functional>

namespace klvr {

struct PictureOps {
    WarpFunction warp = ::WarpImage;
    SharpRenderFunction renderSharp = ::WarpRenderSharp;
    // The live redraw of a large area (a face slider's drag), ended by the sharp one.
    SharpRenderFunction renderFast = ::WarpRenderFast;
    MirroredWarpFunction mirroredWarp = ::WarpImageMirrored;
    std::function<void(QImage&, QPoint, QPoint, int, QRgb)> paintStroke = draw::paintStroke;
    std::function<void(QImage&, draw::Shape, QPoint, QPoint, int, QRgb)> shapeCommit = draw::shapeCommit;
    std::function<void(QImage&, const QImage&, QPoint, QPoint, int)> eraseStroke = draw::eraseStroke;
    std::function<void(QImage&, QPoint, const QString&, const QFont&)> drawText = draw::drawText;
};

} // namespace klvr

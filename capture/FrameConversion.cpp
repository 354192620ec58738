/*
 * Turns a camera frame into an upright picture, and that into a bitmap in bytes. The Y'CbCr path
 * is tried first and applies the frame's row order, mirroring and rotation itself. A null result
 * from it means only that this path gave no picture, and Qt's conversion is tried next. Only when
 * both fail does the caller get a null picture or an empty array.
 */
#include "capture/FrameConversion.h"

#include "capture/YuvPicture.h"
#include "document/DibFrame.h"

#include <QTransform>

namespace klvr {

namespace {

// Y'CbCr frames by the colour standard and range they state (Qt's own conversion takes every
// frame as BT.601, which shifts the colours of HD frames); null for other formats.
QImage yuvFramePicture(const QVideoFrame& frame)
{
    const QVideoFrameFormat format = frame.surfaceFormat();
    if (!isYuvPictureFormat(format.pixelFormat()))
        return {};
    // Mapping needs a non-const frame; the copy shares the same underlying buffer.
    QVideoFrame mapped(frame);
    if (!mapped.map(QVideoFrame::ReadOnly))
        return {};
    YuvPlanes planes;
    for (int i = 0; i < std::min(mapped.planeCount(), 3); ++i) {
        planes.data[i] = mapped.bits(i);
        planes.stride[i] = mapped.bytesPerLine(i);
    }
    QImage picture = yuvPicture(planes, format.pixelFormat(), mapped.size(), yuvCodingOf(format));
    mapped.unmap();
    if (picture.isNull())
        return {};
    const bool bottomUp = format.scanLineDirection() == QVideoFrameFormat::BottomToTop;
    const bool mirrored = frame.mirrored() || format.isMirrored();
    // Flips come before the rotation: after a quarter turn, left-right and top-bottom would have
    // changed places.
    if (bottomUp || mirrored)
        picture = picture.mirrored(mirrored, bottomUp);
    if (frame.rotationAngle() != QVideoFrame::Rotation0)
        picture = picture.transformed(QTransform().rotate(int(frame.rotationAngle())));
    return picture;
}

} // namespace

QImage pictureFromVideoFrame(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return {};
    const QImage yuv = yuvFramePicture(frame);
    if (!yuv.isNull())
        return yuv;
    // Y'CbCr frames that could not be mapped or converted above also end up here.
    const QImage image = frame.toImage();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

QByteArray dibFromVideoFrame(const QVideoFrame& frame)
{
    const QImage picture = pictureFromVideoFrame(frame);
    return picture.isNull() ? QByteArray() : dibFromImage(picture);
}

} // namespace klvr

#include "capture/FrameConversion.h"

#include "document/DibFrame.h"

namespace klvr {

QImage pictureFromVideoFrame(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return {};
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

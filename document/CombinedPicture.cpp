#include "document/CombinedPicture.h"

#include "common/CaptionFont.h"
#include "common/Settings.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QFont>
#include <QPainter>
#include <QPen>

namespace klvr {
namespace {

// Far larger than any picture, so a text is never wrapped or cut by its layout box; the
// picture's own edges clip it.
constexpr qreal kLayoutBox = 1 << 20;

QFont watermarkFont()
{
    QFont font = BoldTahoma();
    font.setPixelSize(16);
    return font;
}

} // namespace

QSize combinedSize(QSize pictureSize)
{
    return {2 * pictureSize.width() + kCombinedGap, pictureSize.height()};
}

QImage BuildCombinedPicture(const QImage& original, const QImage& edited, const WatermarkTexts& texts)
{
    const int w = original.width();
    const int h = original.height();
    QImage combined(combinedSize(original.size()), QImage::Format_RGB32);
    if (combined.isNull())
        return combined;
    combined.fill(Qt::white);
    {
        QPainter painter(&combined);
        painter.drawImage(QRect(0, 0, w, h), original);
        painter.drawImage(QRect(w + kCombinedGap, 0, w, h), edited);
    }

    // The texts take the inverse colour of the two pictures on white beneath them, at 70 %
    // opacity, so they read over light and dark areas alike.
    QImage inverse = combined.copy();
    inverse.invertPixels();
    QPainter painter(&combined);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setFont(watermarkFont());
    painter.setPen(QPen(QBrush(inverse), 0));
    painter.setOpacity(0.7);
    const qreal right = 2 * w + kCombinedGap - 1;
    const qreal centre = w + kCombinedGap / 2;
    painter.drawText(QRectF(1, 1, kLayoutBox, kLayoutBox), Qt::AlignLeft | Qt::AlignTop, texts.topLeft);
    painter.drawText(QRectF(right - kLayoutBox, 1, kLayoutBox, kLayoutBox), Qt::AlignRight | Qt::AlignTop,
                     texts.topRight);
    painter.drawText(QRectF(centre - kLayoutBox / 2, h - 20, kLayoutBox, kLayoutBox), Qt::AlignHCenter | Qt::AlignTop,
                     texts.bottomCenter);
    return combined;
}

} // namespace klvr

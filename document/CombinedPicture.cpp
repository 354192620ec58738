#include "document/CombinedPicture.h"

#include "common/CaptionFont.h"
#include "common/Settings.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QTransform>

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
    // opacity, so they read over light and dark areas alike. Only the inverse of what lies
    // beneath each text is made, not of the whole picture.
    QPainter painter(&combined);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setFont(watermarkFont());
    painter.setOpacity(0.7);
    const qreal right = 2 * w + kCombinedGap - 1;
    const qreal centre = w + kCombinedGap / 2;
    struct Text {
        QRectF box;
        int flags;
        const QString& text;
        QRect beneath;
        QImage inverse;
    };
    Text items[] = {
        {QRectF(1, 1, kLayoutBox, kLayoutBox), Qt::AlignLeft | Qt::AlignTop, texts.topLeft, {}, {}},
        {QRectF(right - kLayoutBox, 1, kLayoutBox, kLayoutBox), Qt::AlignRight | Qt::AlignTop, texts.topRight, {}, {}},
        {QRectF(centre - kLayoutBox / 2, h - 20, kLayoutBox, kLayoutBox), Qt::AlignHCenter | Qt::AlignTop,
         texts.bottomCenter, {}, {}}};
    // Every text is drawn over the inverse of the pictures as they were before any text.
    for (Text& item : items) {
        if (item.text.isEmpty())
            continue;
        // A margin for antialiased edges; the picture's edges clip the rest.
        item.beneath = painter.boundingRect(item.box, item.flags, item.text).toAlignedRect().adjusted(-4, -4, 4, 4)
                           .intersected(combined.rect());
        item.inverse = combined.copy(item.beneath);
        item.inverse.invertPixels();
    }
    for (const Text& item : items) {
        if (item.inverse.isNull())
            continue;
        QBrush brush(item.inverse);
        brush.setTransform(QTransform::fromTranslate(item.beneath.x(), item.beneath.y()));
        painter.setClipRect(item.beneath);
        painter.setPen(QPen(brush, 0));
        painter.drawText(item.box, item.flags, item.text);
    }
    return combined;
}

} // namespace klvr

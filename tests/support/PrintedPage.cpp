/*
 * Checks a rendered page by colour alone: it locates the two pictures, then measures them, then
 * looks for dark caption ink above them. The order matters, because the search for the second
 * picture starts from the edges of the first, and the caption bands are placed from both. Faults
 * are collected rather than stopping at the first, so one run reports several. If a picture is
 * missing, the remaining checks are skipped, as they need both rectangles.
 */
#include "support/PrintedPage.h"

#include "support/PdfPage.h"

#include <cmath>

namespace klvr::test {
namespace {

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The share of the pixels of `area` for which `wanted` holds.
double coverage(const QImage& page, const QRect& area, const std::function<bool(QRgb)>& wanted)
{
    qint64 hits = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            hits += wanted(row[x]) ? 1 : 0;
    }
    // An empty area counts as 0 covered, which also avoids dividing by zero.
    return area.isEmpty() ? 0 : double(hits) / (qint64(area.width()) * area.height());
}

} // namespace

PrintedPictures checkPrintedPage(const QImage& page, const PrintedPageExpectation& want, QString* failure)
{
    PrintedPictures found;
    QStringList faults;
    const QRect all = page.rect();
    QRect first = boundsWhere(page, want.isFirst);
    // With one colour the bounds span both pictures, so the first is measured again by walking
    // right and down from the top-left corner until the colour stops. Pictures at x 100 to 299 and
    // 320 to 519 give bounds from 100 to 519, and the walk ends at 299.
    if (!first.isEmpty() && want.oneColour) {
        // Both pictures in one colour: the first is the run from the top-left corner of all.
        int right = first.left();
        while (right + 1 < page.width() && want.isFirst(page.pixel(right + 1, first.top())))
            ++right;
        int bottom = first.top();
        while (bottom + 1 < page.height() && want.isFirst(page.pixel(first.left(), bottom + 1)))
            ++bottom;
        first = QRect(first.topLeft(), QPoint(right, bottom));
    }
    found.first = first;
    // The second stands below the first or beside it.
    QRect second;
    if (!first.isEmpty()) {
        // The search areas overhang the page and are clipped by boundsWhere. Starting at + 2
        // leaves one row or column free after the first picture: if its last row is 399, the
        // search below begins at 401.
        const QRect b = boundsWhere(page, want.isSecond, QRect(0, first.bottom() + 2, page.width(), page.height()));
        const QRect s = boundsWhere(page, want.isSecond, QRect(first.right() + 2, 0, page.width(), page.height()));
        // Both searches can find something, since a wider picture below also shows to the right of
        // the first. Only a top edge level with the first's, within 2 pixels, then means side by
        // side.
        if (!s.isEmpty() && (b.isEmpty() || s.top() <= first.top() + 2)) {
            second = s;
            found.sideBySide = true;
        } else {
            second = b;
        }
    }
    found.second = second;

    if (first.isEmpty() || second.isEmpty()) {
        faults << QStringLiteral("a picture is missing (first %1, second %2)").arg(rectText(first), rectText(second));
    } else {
        // The margin of 1.5 pixels absorbs rounding when the page is rendered.
        const QRectF inside = want.printable.adjusted(-1.5, -1.5, 1.5, 1.5);
        for (const QRect& r : {first, second}) {
            if (!inside.contains(QRectF(r)))
                faults << QStringLiteral("picture %1 leaves the printable area %2")
                              .arg(rectText(r), rectText(want.printable.toRect()));
            // Whole: its aspect is the photo's (a cut picture loses it) and nothing covers it.
            const double wantedHeight = double(r.width()) * want.picture.height() / want.picture.width();
            // For a 400x300 photo shown 200 wide, 150 high is wanted; 152 passes and 140 is
            // reported.
            if (std::abs(r.height() - wantedHeight) > 2.5)
                faults << QStringLiteral("picture %1 is not %2x%3 in aspect")
                              .arg(rectText(r)).arg(want.picture.width()).arg(want.picture.height());
        }
        // The outer ring of one pixel is left out because edges may be smoothed. Of a 200x150
        // picture 198x148 pixels are tested, and up to 586 of them may have another colour.
        if (coverage(page, first.adjusted(1, 1, -1, -1), want.isFirst) < 0.98
            || coverage(page, second.adjusted(1, 1, -1, -1), want.isSecond) < 0.98)
            faults << QStringLiteral("something covers a picture");
        if (std::abs(first.width() - second.width()) > 2 || std::abs(first.height() - second.height()) > 2)
            faults << QStringLiteral("the pictures differ: %1 and %2").arg(rectText(first), rectText(second));
        if (first.intersects(second))
            faults << QStringLiteral("the pictures overlap");

        // A caption line above each picture, in its column; nothing dark elsewhere.
        const int line = int(std::ceil(want.em * 1.6));
        const auto captionAbove = [&](const QRect& picture, const QRect& other) {
            // The band ends on the row just above the picture and gets its width from setRight
            // below. An em of 20 makes it 32 rows high.
            QRect band(picture.left() - 2, picture.top() - line, 0, line);
            // The line reaches right to the other column (side by side) or the page's edge.
            const int right = (found.sideBySide && other.left() > picture.left()) ? other.left() - int(want.em / 2)
                                                                                 : page.width() - 1;
            band.setRight(right);
            return boundsWhere(page, isDark, band & all);
        };
        found.firstCaption = captionAbove(first, second);
        found.secondCaption = captionAbove(second, first);
        const auto checkCaption = [&](const QRect& caption, bool wanted, const char* which) {
            // True when presence and expectation disagree: empty though wanted, or found though
            // not wanted.
            if (caption.isEmpty() != !wanted) {
                faults << QStringLiteral("the %1 caption is %2").arg(QLatin1String(which),
                                                                     wanted ? QStringLiteral("missing") : QStringLiteral("there"));
                return;
            }
            if (caption.isEmpty())
                return;
            if (!inside.contains(QRectF(caption)))
                faults << QStringLiteral("the %1 caption %2 leaves the printable area").arg(QLatin1String(which), rectText(caption));
            // This is the height of the ink, not of the line: with an em of 20, 15 passes while 8
            // and 24 are reported.
            if (caption.height() < 0.6 * want.em || caption.height() > want.em)
                faults << QStringLiteral("the %1 caption is %2 high, not about %3").arg(QLatin1String(which)).arg(caption.height()).arg(want.em);
        };
        checkCaption(found.firstCaption, want.firstCaption, "first");
        checkCaption(found.secondCaption, want.secondCaption, "second");
        // Nothing else is printed: no dark pixel outside the caption lines.
        QRect captions = found.firstCaption | found.secondCaption;
        // The rectangle round all dark pixels must fit in the one round both captions; an absent
        // caption adds nothing to that union.
        QRect anyDark = boundsWhere(page, isDark);
        if (!anyDark.isEmpty() && !captions.isEmpty() && !captions.contains(anyDark))
            faults << QStringLiteral("dark ink outside the captions: %1").arg(rectText(anyDark));
        if (!anyDark.isEmpty() && captions.isEmpty())
            faults << QStringLiteral("dark ink without captions: %1").arg(rectText(anyDark));
    }
    // `failure` may be null; the rectangles are returned either way.
    if (failure)
        *failure = faults.join(QStringLiteral("; "));
    return found;
}

} // namespace klvr::test

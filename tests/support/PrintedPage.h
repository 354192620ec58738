// What a printed page must show, read back from its rendering: both pictures whole, the same
// size, with the photo's aspect, inside the printable area, each under its caption line.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

namespace klvr::test {

struct PrintedPageExpectation {
    QRectF printable;                        // the printable area on the rendering
    QSize picture;                           // the job's picture size (aspect)
    std::function<bool(QRgb)> isFirst;       // the original's colour
    std::function<bool(QRgb)> isSecond;      // the edited picture's colour
    bool oneColour = false;                  // both pictures in the same colour
    bool firstCaption = true;                // whether a text stands above each
    bool secondCaption = true;
    double em = 0;                           // the caption's em in rendered pixels
};

struct PrintedPictures {
    QRect first;
    QRect second;
    QRect firstCaption;
    QRect secondCaption;
    bool sideBySide = false;
};

// The pictures and captions found on `page`, and in `failure` what does not hold (empty when
// everything does). The first picture is looked for where the original can be, the second
// below or beside it, so two pictures of one colour are told apart by place.
PrintedPictures checkPrintedPage(const QImage& page, const PrintedPageExpectation& want, QString* failure);

} // namespace klvr::test

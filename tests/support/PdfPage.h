// Reading printed pages back: a PDF page rendered to a picture by Poppler's pdftoppm, and the
// places where a colour shows on it.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

namespace klvr::test {

// The first page of `pdf` rendered at `dpi`; a null picture when pdftoppm failed.
QImage renderPdfPage(const QString& pdf, int dpi);

// The smallest rectangle holding every pixel for which `wanted` holds; empty when none does.
QRect boundsWhere(const QImage& picture, const std::function<bool(QRgb)>& wanted, QRect within = {});

// Clearly one of the pure colours, whatever a smoothed edge or compression left there.
bool isRed(QRgb c);
bool isBlue(QRgb c);
bool isDark(QRgb c);

} // namespace klvr::test

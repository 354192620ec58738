// One page written as a PDF file into any device, with every failure of the device noticed
// (the PDF writer itself never looks at what a write returned).
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>

class QIODevice;
class QPainter;

namespace klvr {

struct PdfPageSettings {
    QPageSize paper = QPageSize(QPageSize::A4);
    int dpi = 300;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString title;
    QString creator;
    // When valid, the whole page layout (paper, orientation and margins) in place of the
    // paper and orientation above.
    QPageLayout layout;
};

// Draws one page with `draw` into `device` (open for writing) as a PDF. False with a reason in
// words when the page could not be started or the device did not take every byte.
bool writePdfPage(QIODevice& device, const PdfPageSettings& settings, const std::function<void(QPainter&)>& draw,
                  QString* reason = nullptr);

} // namespace klvr

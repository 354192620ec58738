/*
 * Draws one page through a PDF writer into a checking wrapper round the caller's device, then
 * judges success by what the wrapper recorded.
 */
#include "document/PdfFile.h"

#include "common/CheckedDevice.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>

namespace klvr {

bool writePdfPage(QIODevice& device, const PdfPageSettings& settings, const std::function<void(QPainter&)>& draw,
                  QString* reason)
{
    CheckedDevice checked(device);
    bool started = false;
    {
        // The inner block ends the writer's life while `checked` still exists and before failed()
        // is asked, so writes made during its destruction count too.
        QPdfWriter writer(&checked);
        writer.setResolution(settings.dpi);
        if (settings.layout.isValid()) {
            writer.setPageLayout(settings.layout);
        } else {
            writer.setPageSize(settings.paper);
            writer.setPageOrientation(settings.orientation);
        }
        writer.setTitle(settings.title);
        writer.setCreator(settings.creator);
        QPainter painter;
        started = painter.begin(&writer);
        if (started) {
            draw(painter);
            // The end of the file (its cross-reference table) is written only now.
            painter.end();
        }
    }
    if (started && !checked.failed())
        return true;
    // A device failure takes precedence: if it also kept the page from starting, the caller gets
    // the device's reason.
    if (reason)
        *reason = checked.failed() ? checked.reason()
                                   : QCoreApplication::translate("klvr", "the page could not be started");
    return false;
}

} // namespace klvr

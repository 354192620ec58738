#include "canvas/tools/ClickTools.h"

#include "ui/UiPrompt.h"
#include "canvas/PictureOps.h"
#include "canvas/TextToolDialog.h"

#include <QDialog>

namespace klvr {

CanvasTool::Press PickTool::press(QPoint p)
{
    const QPoint at = canvas().ToPicture(p);
    if (const QImage* shown = canvas().shownPicture(); shown && shown->rect().contains(at))
        canvas().setColor(shown->pixel(at));
    canvas().UpdateColorSwatch();
    return Press::Done;
}

CanvasTool::Press TextTool::press(QPoint p)
{
    canvas().TakeUndoSnapshot();
    CTextToolDialog dialog(canvas().prompt(), canvas().dialogParent());
    if (canvas().prompt().exec(dialog) == QDialog::Accepted) {
        if (QImage* shown = canvas().shownPicture())
            canvas().ops().drawText(*shown, canvas().ToPicture(p), dialog.text(), dialog.textFont());
    }
    // A cancelled dialog still leaves the snapshot and the modified mark.
    canvas().redraw();
    canvas().UpdatePreview();
    canvas().setModified();
    return Press::Done;
}

CanvasTool::Press HandTool::press(QPoint)
{
    canvas().setToolCursor(ToolCursor::HandClosed);
    return Press::Stroke;
}

void HandTool::move(QPoint last, QPoint p)
{
    canvas().PanBoth(last, p);
    canvas().UpdateAllViews();
}

} // namespace klvr

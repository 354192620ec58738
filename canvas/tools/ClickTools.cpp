/*
 * Finishes the presses of Pick and Text on the spot, while Hand returns Stroke so that the canvas
 * goes on to send it moves to pan by.
 */
#include "canvas/tools/ClickTools.h"

#include "ui/UiPrompt.h"
#include "canvas/TextToolDialog.h"

#include <QDialog>

namespace klvr {

CanvasTool::Press PickTool::press(QPoint p)
{
    // Outside the picture the current colour stays.
    if (QRgb pixel = 0; canvas().pixelAt(p, pixel))
        canvas().setColor(pixel);
    canvas().UpdateColorSwatch();
    return Press::Done;
}

CanvasTool::Press TextTool::press(QPoint p)
{
    // Taken before the text is drawn, so it holds the picture without it.
    canvas().TakeUndoSnapshot();
    CTextToolDialog dialog(canvas().prompt(), canvas().dialogParent());
    if (canvas().prompt().exec(dialog) == QDialog::Accepted)
        canvas().drawText(p, dialog.text(), dialog.textFont());
    // A cancelled dialog still leaves the snapshot and the modified mark.
    canvas().SetModifiedFlag();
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
}

} // namespace klvr

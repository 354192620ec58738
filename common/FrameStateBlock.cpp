/*
 * Writes the block's fields in a fixed order and reads them back in the same order, counting those
 * that arrive complete. The data carries no field names or numbers, so both functions must change
 * together, along with the Field enum that gives the count its meaning.
 */
#include "common/FrameStateBlock.h"

#include "common/Archive.h"
#include "common/ArchiveText.h"

namespace klvr {

void FrameStateBlock::write(Archive& ar) const
{
    writeArchiveText(ar, wmTopLeft);
    writeArchiveText(ar, wmTopRight);
    writeArchiveText(ar, wmBottomCenter);
    ar.writeInt32(tool);
    ar.writeUInt32(color);
    ar.writeInt32(brushMax);
    ar.writeInt32(brushSize);
    for (const BarRecord& bar : bars) {
        bar.placement.write(ar);
        ar.writeInt32(bar.visible);
    }
    frame.write(ar);
}

int FrameStateBlock::read(Archive& ar)
{
    int complete = 0;
    // Each step reads one field into a temporary and keeps it only when it came in whole.
    auto step = [&](auto& field, auto readField) {
        // After a failure nothing more is read, and the remaining fields keep the values they had.
        if (!ar.ok())
            return false;
        auto value = readField();
        if (!ar.ok())
            return false;
        field = std::move(value);
        ++complete;
        return true;
    };
    auto text = [&] { return readArchiveText(ar); };
    auto int32 = [&] { return ar.readInt32(); };
    if (!step(wmTopLeft, text) || !step(wmTopRight, text) || !step(wmBottomCenter, text)
        || !step(tool, int32) || !step(color, [&] { return ar.readUInt32(); })
        || !step(brushMax, int32) || !step(brushSize, int32))
        return complete;
    for (BarRecord& bar : bars) {
        // Placement and visibility count as one field, so a failure inside the third bar returns
        // 9: seven values and two bars.
        const bool whole = step(bar, [&] {
            BarRecord record;
            record.placement.read(ar);
            record.visible = ar.readInt32();
            return record;
        });
        if (!whole)
            return complete;
    }
    step(frame, [&] {
        WindowPlacement placement;
        placement.read(ar);
        return placement;
    });
    return complete;
}

} // namespace klvr

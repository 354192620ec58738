/*
 * Moves a placement record between memory and an archive; write and read must list the fields in
 * the same order.
 */
#include "common/WindowPlacement.h"

#include "common/Archive.h"

namespace klvr {

void WindowPlacement::setNormalRect(const QRect& rect)
{
    // x 10 with width 5 stores right 15, where QRect::right() would give 14.
    left = rect.x();
    top = rect.y();
    right = rect.x() + rect.width();
    bottom = rect.y() + rect.height();
}

void WindowPlacement::setDockArea(int area)
{
    // Clears the old side first; area 4 becomes 0x4000, and bits above the low four are dropped.
    flags = (flags & ~kDockAreaMask) | ((area << kDockAreaShift) & kDockAreaMask);
}

void WindowPlacement::write(Archive& ar) const
{
    for (const std::int32_t field : {length, flags, showCmd, minX, minY, maxX, maxY, left, top, right, bottom})
        ar.writeInt32(field);
}

bool WindowPlacement::read(Archive& ar)
{
    for (std::int32_t* field : {&length, &flags, &showCmd, &minX, &minY, &maxX, &maxY, &left, &top, &right, &bottom})
        *field = ar.readInt32();
    // After a failed read the fields have already been overwritten.
    return ar.ok();
}

} // namespace klvr

// The 44-byte window placement record of workspace files: length, flags, show command,
// minimised and maximised positions and the normal rectangle, all int32 little-endian.
#pragma once

#include <QRect>

#include <cstdint>

namespace klvr {

class Archive;

struct WindowPlacement {
    static constexpr std::int32_t kSize = 44;

    // Show commands.
    static constexpr std::int32_t kHide = 0;
    static constexpr std::int32_t kShowNormal = 1;
    static constexpr std::int32_t kShowMinimized = 2;
    static constexpr std::int32_t kShowMaximized = 3;

    // Flags. The low byte belongs to the platform's own meaning; our writer adds where a bar
    // sits so that its layouts come back as saved. Records from elsewhere carry none of these.
    static constexpr std::int32_t kFloating = 0x0100;
    static constexpr std::int32_t kRowBreak = 0x0200;     // a toolbar that starts a new row
    static constexpr int kDockAreaShift = 12;     // dock side in bits 12..15: 1 left, 2 right,
    static constexpr std::int32_t kDockAreaMask = 0xF000; // 4 top, 8 bottom

    std::int32_t length = kSize;
    std::int32_t flags = 0;
    std::int32_t showCmd = kShowNormal;
    std::int32_t minX = -1, minY = -1;
    std::int32_t maxX = -1, maxY = -1;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive

    QRect normalRect() const { return QRect(left, top, right - left, bottom - top); }
    void setNormalRect(const QRect& rect);

    bool floating() const { return flags & kFloating; }
    // The dock side noted by our writer (a Qt dock or toolbar area value), 0 when none.
    int dockArea() const { return (flags & kDockAreaMask) >> kDockAreaShift; }
    void setDockArea(int area);
    // True when the record carries our own layout notes.
    bool hasLayoutNotes() const { return flags & (kFloating | kRowBreak | kDockAreaMask); }

    void write(Archive& ar) const;
    // False when the archive ended before the record was complete.
    bool read(Archive& ar);

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

} // namespace klvr

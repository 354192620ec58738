// The numbered string table: every text the program shows, looked up by number at the
// moment of use through the current translation.
#pragma once

#include <QString>

namespace klvr {

// The text of string `id`, or an empty text when the table has no such number.
QString loadString(int id);
// The program's own (English) text of string `id` as written in the table, before any
// translation; null when the table has no such number.
const char* sourceTextOf(int id);

// Command strings hold two parts separated by "\n": the status-bar prompt and the tooltip.
QString promptOf(int id);
QString tooltipOf(int id);

// Formats a text holding one "%s" or "%d" with the given argument (printf-style placeholders
// are kept in the table because translations carry them as they stand).
QString formatString(const QString& text, const QString& arg);
QString formatString(const QString& text, int arg);

} // namespace klvr

// Texts in workspace files: a Unicode tag (FF FF FE), a length prefix that grows with the
// text, then the UTF-16LE characters. Untagged texts (single-byte characters) are read too.
#pragma once

#include <QString>

namespace klvr {

class Archive;

void writeArchiveText(Archive& ar, const QString& text);
// Reads one text; on a short or impossible read the archive fails and the result is empty.
QString readArchiveText(Archive& ar);

} // namespace klvr

// Opening files for reading only when they are regular files. A pipe with no writer would
// block the open for ever and a device may never end, so anything else is refused at once.
#pragma once

#include <QString>

class QFile;

namespace klvr {

// Why a path that is no regular file is refused, in words.
QString notRegularFileReason();

// True when `path` names a regular file (through symbolic links). Nothing is opened.
bool isRegularFile(const QString& path);

// Opens `file` (its name set) read-only when it is a regular file; false with a reason in
// words otherwise. The check holds for what was opened, even if the name changed meanwhile.
bool openRegularFile(QFile& file, QString* reason = nullptr);

} // namespace klvr

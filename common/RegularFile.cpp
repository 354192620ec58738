/*
 * Tells regular files from everything else and opens them for reading. openRegularFile() checks
 * the type by name, opens a descriptor, checks the type again on that descriptor and then hands it
 * to the QFile, so the caller reads exactly the file that was checked.
 */
#include "common/RegularFile.h"

#include "common/StagedFile.h" // systemReason

#include <QCoreApplication>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace klvr {
QString notRegularFileReason()
{
    return QCoreApplication::translate("klvr", "it is not a regular file (but a device, pipe or socket)");
}

bool isRegularFile(const QString& path)
{
    // A failed stat, such as for a missing path, also gives false, so false does not prove that
    // something irregular is there.
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool openRegularFile(QFile& file, QString* reason)
{
    const QByteArray name = QFile::encodeName(file.fileName());
    struct stat info = {};
    // Checked before opening: opening some devices already does something.
    if (::stat(name.constData(), &info) != 0) {
        if (reason)
            *reason = systemReason(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        if (reason)
            *reason = S_ISDIR(info.st_mode) ? QCoreApplication::translate("klvr", "it is a folder, not a file")
                                            : notRegularFileReason();
        return false;
    }
    // Without waiting, in case a pipe took the file's place since.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = systemReason(errno);
        return false;
    }
    // The name may lead elsewhere by now; fstat asks about the opened file itself, whatever the
    // name has come to mean.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (reason)
            *reason = notRegularFileReason();
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace klvr

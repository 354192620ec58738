#include "common/StagedFile.h"

#include "common/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace klvr {
namespace {

long systemWrite(int fd, const void* data, unsigned long size)
{
    return long(::write(fd, data, size));
}

const StagedFile::SystemCalls kSystem = {&systemWrite, &::fsync, &::rename};
const StagedFile::SystemCalls* g_calls = &kSystem;


QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// A free name beside `path`: "<path>.<tag>" and six random characters.
QString freeNameBeside(const QString& path, const char* tag)
{
    static const char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = path + QLatin1Char('.') + QLatin1String(tag);
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kCharacters[QRandomGenerator::global()->bounded(int(sizeof kCharacters - 1))]);
    return name;
}

} // namespace

QString systemReason(int error)
{
    switch (error) {
    case ENOSPC: return QCoreApplication::translate("klvr", "the disk is full");
    case EDQUOT: return QCoreApplication::translate("klvr", "the disk quota is used up");
    case EROFS: return QCoreApplication::translate("klvr", "the disk is read-only");
    case EACCES:
    case EPERM: return QCoreApplication::translate("klvr", "permission denied");
    case EIO: return QCoreApplication::translate("klvr", "the disk reported an input/output error");
    case ENOENT: return QCoreApplication::translate("klvr", "there is no such file or folder");
    case ENOTDIR: return QCoreApplication::translate("klvr", "a part of the path is not a folder");
    case EISDIR: return QCoreApplication::translate("klvr", "a folder has that name");
    case ENAMETOOLONG: return QCoreApplication::translate("klvr", "the name is too long");
    case EFBIG: return QCoreApplication::translate("klvr", "the file is larger than the system allows");
    case ENOMEM: return QCoreApplication::translate("klvr", "there is not enough memory");
    default: break;
    }
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which need not be in the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

void StagedFile::setSystemCalls(const SystemCalls* calls)
{
    g_calls = calls ? calls : &kSystem;
}

StagedFile::StagedFile(const QString& path) : m_path(path)
{
    // As a text editor would: a link keeps pointing at the file it names.
    const QFileInfo info(path);
    if (info.isSymLink())
        m_path = info.symLinkTarget();
}

StagedFile::~StagedFile()
{
    discard();
}

bool StagedFile::open()
{
    if (isOpen() || m_fd >= 0)
        return false;
    m_failed = false;
    m_finished = false;
    struct stat earlier = {};
    const bool replaces = ::stat(encoded(m_path).constData(), &earlier) == 0;
    if (replaces && S_ISDIR(earlier.st_mode))
        return fail(EISDIR);
    // A device or pipe is never replaced by a file.
    if (replaces && !S_ISREG(earlier.st_mode)) {
        setErrorString(notRegularFileReason());
        m_failed = true;
        return false;
    }
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_staged = freeNameBeside(m_path, "new-");
        // 0666 less the umask, as any new file; an earlier file's permissions stay.
        m_fd = ::open(encoded(m_staged).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) {
            const int error = errno;
            m_staged.clear();
            return fail(error);
        }
    }
    if (m_fd < 0) {
        m_staged.clear();
        return fail(EEXIST);
    }
    if (replaces)
        ::fchmod(m_fd, earlier.st_mode & 07777);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

qint64 StagedFile::writeData(const char* data, qint64 size)
{
    if (m_failed || m_fd < 0)
        return -1;
    // The system may take part of a write; the rest follows until all is taken or it fails.
    qint64 done = 0;
    while (done < size) {
        const long written = g_calls->write(m_fd, data + done, static_cast<unsigned long>(size - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail(written < 0 ? errno : ENOSPC);
            return -1;
        }
        done += written;
    }
    return done;
}

bool StagedFile::fail(int error)
{
    if (!m_failed)
        setErrorString(systemReason(error));
    m_failed = true;
    return false;
}

bool StagedFile::finish()
{
    if (m_finished)
        return !m_failed;
    if (m_fd < 0)
        return m_failed ? false : fail(EBADF);
    // Some file systems only now find that the data does not fit.
    if (!m_failed && g_calls->fsync(m_fd) != 0)
        fail(errno);
    if (::close(m_fd) != 0 && !m_failed)
        fail(errno);
    m_fd = -1;
    m_finished = true;
    QIODevice::close();
    return !m_failed;
}

bool StagedFile::commit()
{
    if (!finish())
        return false;
    if (g_calls->rename(encoded(m_staged).constData(), encoded(m_path).constData()) != 0)
        return fail(errno);
    m_staged.clear();
    return true;
}

void StagedFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_staged.isEmpty()) {
        ::unlink(encoded(m_staged).constData());
        m_staged.clear();
    }
    if (isOpen())
        QIODevice::close();
}

bool StagedFile::commitAll(std::span<StagedFile* const> files, QString* failedPath, QString* reason)
{
    for (StagedFile* file : files) {
        if (!file->finish()) {
            if (failedPath)
                *failedPath = file->path();
            if (reason)
                *reason = file->errorString();
            return false;
        }
    }
    // Each earlier file keeps a second name until all are in place, so it can be put back.
    struct Step {
        StagedFile* file;
        QString backup;          // empty: there was no earlier file
        bool movedAside = false; // the earlier file left its name for the backup's
    };
    std::vector<Step> done;
    int error = 0;
    StagedFile* failed = nullptr;
    for (StagedFile* file : files) {
        const QByteArray target = encoded(file->path());
        Step step{file, {}};
        if (QFileInfo::exists(file->path())) {
            step.backup = freeNameBeside(file->path(), "old-");
            // A second link leaves the earlier file in place; where the file system has no
            // links, it moves aside for the moment instead.
            if (::link(target.constData(), encoded(step.backup).constData()) != 0) {
                if (::rename(target.constData(), encoded(step.backup).constData()) != 0) {
                    error = errno;
                    failed = file;
                    break;
                }
                step.movedAside = true;
            }
        }
        done.push_back(step);
        if (g_calls->rename(encoded(file->m_staged).constData(), target.constData()) != 0) {
            error = errno;
            failed = file;
            break;
        }
        file->m_staged.clear();
    }
    QStringList kept;
    if (failed) {
        // Back to the earlier set, each file as it was.
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            const QByteArray target = encoded(it->file->path());
            const bool replaced = it->file->m_staged.isEmpty();
            if (it->backup.isEmpty()) {
                if (replaced)
                    ::unlink(target.constData()); // new, with no earlier file
            } else if (!replaced && !it->movedAside) {
                // The earlier file never left: its second name goes below.
            } else if (g_calls->rename(encoded(it->backup).constData(), target.constData()) == 0) {
                it->backup.clear();
            } else {
                kept << it->backup;
            }
        }
    }
    for (const Step& step : done) {
        if (!step.backup.isEmpty() && !kept.contains(step.backup))
            ::unlink(encoded(step.backup).constData());
    }
    if (!failed)
        return true;
    failed->fail(error);
    if (failedPath)
        *failedPath = failed->path();
    if (reason) {
        *reason = failed->errorString();
        for (const QString& backup : kept)
            *reason += QLatin1String("; ") + QCoreApplication::translate("klvr", "an earlier file could not be put back and is kept as '%1'").arg(backup);
    }
    return false;
}

} // namespace klvr

#include "common/StagedFile.h"

#include "common/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace klvr {
namespace {

long systemWrite(int fd, const void* data, unsigned long size)
{
    return long(::write(fd, data, size));
}

const StagedFile::SystemCalls kSystem = {&systemWrite, &::fsync, &::rename, &::link, &::unlink};
const StagedFile::SystemCalls* g_calls = &kSystem;

int callLink(const char* from, const char* to)
{
    return (g_calls->link ? g_calls->link : &::link)(from, to);
}

int callUnlink(const char* path)
{
    return (g_calls->unlink ? g_calls->unlink : &::unlink)(path);
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

constexpr int kNameMax = 255;
constexpr int kRandomLength = 6;
// ".new-" or ".old-"
constexpr int kTagLength = 5;
const char kRandomCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The start of the names staged beside `path`: the path, its file name shortened (whole
// characters) where the tag and six random characters would take it past the system's 255 bytes.
QString stagingStem(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    QString name = path.mid(slash + 1);
    while (!name.isEmpty() && encoded(name).size() > kNameMax - kTagLength - kRandomLength) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return folder + name;
}

// A free name beside `path`: the staging stem, ".<tag>" and six random characters.
QString freeNameBeside(const QString& path, const char* tag)
{
    QString name = stagingStem(path) + QLatin1Char('.') + QLatin1String(tag);
    for (int i = 0; i < kRandomLength; ++i)
        name += QLatin1Char(kRandomCharacters[QRandomGenerator::global()->bounded(int(sizeof kRandomCharacters - 1))]);
    return name;
}

// True when `name` is `stem` followed by ".new-" or ".old-" and six random characters.
bool isLeftoverOf(const QByteArray& name, const QByteArray& stem)
{
    if (name.size() != stem.size() + kTagLength + kRandomLength || !name.startsWith(stem))
        return false;
    const QByteArray tag = name.mid(stem.size(), kTagLength);
    if (tag != ".new-" && tag != ".old-")
        return false;
    for (const char c : name.right(kRandomLength)) {
        if (!std::strchr(kRandomCharacters, c) || c == 0)
            return false;
    }
    return true;
}

// Removes the regular file `path` when no running writer holds its lock.
void removeIfUnheld(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info = {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        callUnlink(path.constData());
    ::close(fd);
}

// The folder of a replacement, locked for the time it is changed or put in order: two
// programs never replace or repair one set at the same time.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
        : m_fd(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

// The record of a replacement of several files, kept in their folder while their renames run,
// so that a replacement cut short is finished (forward) or undone (back) afterwards. It takes
// its place only when complete (a staged file of its own).
const QLatin1String kJournalName(".klvr-replacing");
const QByteArray kJournalHeader("KLVR replacement 1\n");

struct JournalEntry {
    QByteArray target; // file names within the folder
    QByteArray staged;
    QByteArray backup; // empty: there was no earlier file
};

struct Journal {
    bool forward = true;
    std::vector<JournalEntry> entries;
};

QString journalPath(const QString& folder)
{
    return QDir(folder).filePath(kJournalName);
}

QByteArray journalBytes(const Journal& journal)
{
    QByteArray bytes = kJournalHeader + (journal.forward ? "forward\n" : "back\n");
    for (const JournalEntry& entry : journal.entries) {
        for (const QByteArray* name : {&entry.target, &entry.staged, &entry.backup})
            bytes += *name + '\0';
    }
    return bytes;
}

std::optional<Journal> parseJournal(const QByteArray& bytes)
{
    if (!bytes.startsWith(kJournalHeader))
        return std::nullopt;
    qsizetype at = kJournalHeader.size();
    const qsizetype lineEnd = bytes.indexOf('\n', at);
    if (lineEnd < 0)
        return std::nullopt;
    Journal journal;
    const QByteArray phase = bytes.mid(at, lineEnd - at);
    if (phase != "forward" && phase != "back")
        return std::nullopt;
    journal.forward = phase == "forward";
    at = lineEnd + 1;
    const QList<QByteArray> names = bytes.mid(at).split('\0');
    // Every name ends with a NUL, so the split leaves one empty piece at the end.
    if (names.isEmpty() || !names.back().isEmpty() || (names.size() - 1) % 3 != 0)
        return std::nullopt;
    for (qsizetype i = 0; i + 2 < names.size(); i += 3) {
        const JournalEntry entry{names[i], names[i + 1], names[i + 2]};
        // Only plain names inside the folder.
        for (const QByteArray& name : {entry.target, entry.staged, entry.backup}) {
            if (name.contains('/') || name == "." || name == "..")
                return std::nullopt;
        }
        if (entry.target.isEmpty() || entry.staged.isEmpty())
            return std::nullopt;
        journal.entries.push_back(entry);
    }
    return journal;
}

bool exists(const QByteArray& path)
{
    struct stat info = {};
    return ::lstat(path.constData(), &info) == 0;
}

// Writes `journal` into `folder` in one step; false with the error number when it could not.
bool writeJournal(const QString& folder, const Journal& journal, QString* reason)
{
    StagedFile file(journalPath(folder));
    const QByteArray bytes = journalBytes(journal);
    if (file.open() && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}

// Brings the files `journal` names to its end: forward, every staged file takes its place;
// back, every earlier file is put back. The backups and staged files left go; the journal
// itself goes last, once all is in order. False (the journal kept) when a step failed.
bool carryOut(const QString& folder, const Journal& journal)
{
    const QByteArray dir = encoded(folder) + '/';
    bool ok = true;
    for (const JournalEntry& entry : journal.entries) {
        const QByteArray target = dir + entry.target;
        const QByteArray staged = dir + entry.staged;
        const QByteArray backup = entry.backup.isEmpty() ? QByteArray() : dir + entry.backup;
        if (journal.forward) {
            if (exists(staged) && g_calls->rename(staged.constData(), target.constData()) != 0)
                ok = false;
            continue;
        }
        if (!backup.isEmpty() && exists(backup)) {
            if (g_calls->rename(backup.constData(), target.constData()) != 0)
                ok = false;
        } else if (backup.isEmpty() && !exists(staged)) {
            callUnlink(target.constData()); // a new file where there was none
        }
    }
    if (!ok)
        return false;
    for (const JournalEntry& entry : journal.entries) {
        if (!entry.backup.isEmpty() && exists(dir + entry.backup))
            callUnlink((dir + entry.backup).constData());
        if (exists(dir + entry.staged))
            callUnlink((dir + entry.staged).constData());
    }
    return callUnlink(encoded(journalPath(folder)).constData()) == 0 || errno == ENOENT;
}

bool finishReplacementLocked(const QString& folder)
{
    // A journal that never took its place.
    StagedFile::removeLeftovers(journalPath(folder));
    QFile file(journalPath(folder));
    if (!file.exists())
        return true;
    if (!openRegularFile(file))
        return false;
    const std::optional<Journal> journal = parseJournal(file.readAll());
    file.close();
    if (!journal) {
        // A journal takes its place only whole, so this one records nothing.
        return callUnlink(encoded(journalPath(folder)).constData()) == 0;
    }
    return carryOut(folder, *journal);
}

} // namespace

bool StagedFile::finishInterruptedReplacement(const QString& folder)
{
    const FolderLock lock(folder);
    return finishReplacementLocked(folder);
}

bool StagedFile::isLeftoverName(const QString& name)
{
    const QByteArray bytes = encoded(name);
    return bytes.size() > kTagLength + kRandomLength
        && isLeftoverOf(bytes, bytes.left(bytes.size() - kTagLength - kRandomLength));
}

void StagedFile::removeLeftovers(const QString& path)
{
    const QString stem = stagingStem(path);
    const qsizetype slash = stem.lastIndexOf(QLatin1Char('/'));
    const QByteArray folder = encoded(slash < 0 ? QStringLiteral(".") : stem.left(std::max<qsizetype>(slash, 1)));
    const QByteArray prefix = encoded(stem.mid(slash + 1));
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return;
    std::vector<QByteArray> found;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (isLeftoverOf(name, prefix))
            found.push_back(folder + '/' + name);
    }
    ::closedir(listing);
    for (const QByteArray& leftover : found)
        removeIfUnheld(leftover);
}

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
    removeLeftovers(m_path);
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
    // Held from before any other writer could list the file until it is gone or in place.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        m_lockFd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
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
    releaseLock();
    return true;
}

void StagedFile::releaseLock()
{
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

void StagedFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_staged.isEmpty()) {
        callUnlink(encoded(m_staged).constData());
        m_staged.clear();
    }
    releaseLock();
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
    if (files.empty())
        return true;
    const QString folder = QFileInfo(files.front()->path()).absolutePath();
    const auto failWith = [&](StagedFile* file, const QString& why) {
        file->m_failed = false;
        file->setErrorString(why);
        file->m_failed = true;
        if (failedPath)
            *failedPath = file->path();
        if (reason)
            *reason = why;
        return false;
    };
    const FolderLock lock(folder);
    // An earlier replacement cut short is put in order first: its journal is the one record.
    if (!finishReplacementLocked(folder))
        return failWith(files.front(), QCoreApplication::translate("klvr", "the earlier files could not all be put back; the next save or open of '%1' puts them back").arg(folder));

    // Each earlier file keeps a second name until all are in place, so it can be put back.
    Journal journal;
    for (StagedFile* file : files) {
        JournalEntry entry{encoded(QFileInfo(file->path()).fileName()), encoded(QFileInfo(file->m_staged).fileName()), {}};
        if (QFileInfo::exists(file->path()))
            entry.backup = encoded(QFileInfo(freeNameBeside(file->path(), "old-")).fileName());
        journal.entries.push_back(entry);
    }
    QString journalReason;
    if (!writeJournal(folder, journal, &journalReason))
        return failWith(files.front(), journalReason);

    const QByteArray dir = encoded(folder) + '/';
    int error = 0;
    StagedFile* failed = nullptr;
    for (std::size_t i = 0; i < files.size() && !failed; ++i) {
        StagedFile* file = files[i];
        const JournalEntry& entry = journal.entries[i];
        const QByteArray target = dir + entry.target;
        if (!entry.backup.isEmpty() && callLink(target.constData(), (dir + entry.backup).constData()) != 0) {
            // A file system without links: the earlier file moves aside for the moment.
            if (g_calls->rename(target.constData(), (dir + entry.backup).constData()) != 0) {
                error = errno;
                failed = file;
                break;
            }
        }
        if (g_calls->rename((dir + entry.staged).constData(), target.constData()) != 0) {
            error = errno;
            failed = file;
        }
    }
    if (!failed) {
        // Should a backup or the journal stay, the next replacement or open removes it.
        carryOut(folder, journal);
        for (StagedFile* file : files) {
            file->m_staged.clear();
            file->releaseLock();
        }
        return true;
    }
    // Back to the earlier set, each file as it was; the journal says so first, in case the
    // program ends on the way.
    journal.forward = false;
    writeJournal(folder, journal, nullptr);
    const bool restored = carryOut(folder, journal);
    for (StagedFile* file : files) {
        file->m_staged.clear();
        file->releaseLock();
    }
    QString why = systemReason(error);
    if (!restored)
        why += QLatin1String("; ") + QCoreApplication::translate("klvr", "the earlier files could not all be put back; the next save or open of '%1' puts them back").arg(folder);
    return failWith(failed, why);
}

} // namespace klvr

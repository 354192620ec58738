// Files replaced only by a complete new version: the new bytes go into a staged file beside
// the final one, are forced to the disk, and only then take the final name. Every failure on
// the way (a short or failed write, a disk that refuses the data when it is flushed, a rename
// that fails) is detected and described in words ("the disk is full").
#pragma once

#include <QIODevice>
#include <QString>

#include <span>

namespace klvr {

// The system's reason for error number `error` (errno), as words for the user.
QString systemReason(int error);

class StagedFile : public QIODevice {
    Q_OBJECT
public:
    explicit StagedFile(const QString& path);
    // Removes the staged file unless it took its final place.
    ~StagedFile() override;

    // Creates the staged file beside `path`; false with errorString() when it cannot.
    bool open();
    // Forces every byte to the disk and closes the staged file; false with errorString() when
    // any write failed or the disk did not take the data. Done by commit() if not before.
    bool finish();
    // finish(), then the staged file takes the final name, replacing an earlier file whole.
    bool commit();

    // The final path (a symbolic link's target when the path is one).
    const QString& path() const { return m_path; }
    bool isSequential() const override { return true; }

    // Puts every file (all in one folder) in its place, or none: when one cannot take its
    // place, the files already replaced get their earlier contents back and new ones are
    // removed again. A journal in the folder records the replacement while it runs, so that a
    // program killed on the way leaves it for finishInterruptedReplacement.
    // False with the failed file in `failedPath` and the reason in `reason`.
    static bool commitAll(std::span<StagedFile* const> files, QString* failedPath, QString* reason);

    // Finishes or undoes a commitAll in `folder` that was cut short (the program killed
    // between its renames), so its files are all new or all as before, and removes the
    // staged and earlier files it left. Also done by commitAll before it starts. False when
    // the folder's files could not be put in order (they are then left for the next try).
    static bool finishInterruptedReplacement(const QString& folder);

    // Removes the staged files ("<name>.new-" and six characters) and earlier versions
    // ("<name>.old-...") of `path` that a killed writer left behind; a file some running
    // writer still holds stays. Done by open().
    static void removeLeftovers(const QString& path);
    // True when `name` has the form of a staged or earlier file ("<name>.new-" and six characters).
    static bool isLeftoverName(const QString& name);

    // The system calls the files go through; tests replace them to make a disk fill up or
    // a rename fail, or to stop the program at any step. Null restores the system's own; a
    // null member is the system's own.
    struct SystemCalls {
        long (*write)(int fd, const void* data, unsigned long size);
        int (*fsync)(int fd);
        int (*rename)(const char* from, const char* to);
        int (*link)(const char* from, const char* to) = nullptr;
        int (*unlink)(const char* path) = nullptr;
    };
    static void setSystemCalls(const SystemCalls* calls);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(int error);
    void discard();
    void releaseLock();

    QString m_path;
    QString m_staged;
    int m_fd = -1;
    // Holds the staged file's lock until it took its place or was removed, so that no other
    // writer takes it for a leftover.
    int m_lockFd = -1;
    bool m_failed = false;
    bool m_finished = false;
};

} // namespace klvr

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

    // Puts every file in its place, or none: when one cannot take its place, the files
    // already replaced get their earlier contents back and new ones are removed again.
    // False with the failed file in `failedPath` and the reason in `reason`.
    static bool commitAll(std::span<StagedFile* const> files, QString* failedPath, QString* reason);

    // The system calls the files go through; tests replace them to make a disk fill up or
    // a rename fail. Null restores the system's own.
    struct SystemCalls {
        long (*write)(int fd, const void* data, unsigned long size);
        int (*fsync)(int fd);
        int (*rename)(const char* from, const char* to);
    };
    static void setSystemCalls(const SystemCalls* calls);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(int error);
    void discard();

    QString m_path;
    QString m_staged;
    int m_fd = -1;
    bool m_failed = false;
    bool m_finished = false;
};

} // namespace klvr

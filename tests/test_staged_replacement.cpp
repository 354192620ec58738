// Files replaced whole even when the program is killed: a set's three files are all old or all
// new after the program was stopped at any step of their replacement and the folder was then
// opened or saved again, and nothing staged stays behind; a killed single save leaves a staged
// file only until the next save of that file; long names still stage; half surrogate pairs
// never reach a file name.
#include "common/StagedFile.h"
#include "document/ImageSet.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using klvr::StagedFile;
using klvr::test::readBytes;

namespace {

// The step at which the seam stops the program (as a kill would), counting every write,
// flush, rename, link and unlink of the staged files; 0: never.
long g_stopAt = 0;
// Counts in the child's own copy of the memory, which is why runStoppedAt sends the total back
// through a pipe.
long g_steps = 0;

// Counts before the real call is made, so stopping at step 3 means two calls happened and the
// third did not. _exit runs no destructors, so no clean-up code gets to remove staged files, just
// as after a kill.
void step()
{
    ++g_steps;
    if (g_stopAt > 0 && g_steps >= g_stopAt)
        ::_exit(9);
}

// Like the other four wrappers, steps first and then passes the call through unchanged, so a run
// that is not stopped behaves as usual.
long seamWrite(int fd, const void* data, unsigned long size)
{
    step();
    return long(::write(fd, data, size));
}
int seamFsync(int fd)
{
    step();
    return ::fsync(fd);
}
int seamRename(const char* from, const char* to)
{
    step();
    return ::rename(from, to);
}
int seamLink(const char* from, const char* to)
{
    step();
    return ::link(from, to);
}
int seamUnlink(const char* path)
{
    step();
    return ::unlink(path);
}

// The entries are matched by position. seamRename and seamLink have the same signature, so
// swapping them would still compile.
const StagedFile::SystemCalls kSeam = {&seamWrite, &seamFsync, &seamRename, &seamLink, &seamUnlink};

// Runs `work` in a child process that the seam stops at step `stopAt` (0: never); the steps
// the child took in all. The child never returns into the test.
template <typename Work>
long runStoppedAt(long stopAt, Work work)
{
    // A child that finishes sends its count through the pipe; one that is stopped sends nothing,
    // and the read ends short, which gives -1.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Everything set from here on exists in the child alone. The parent's own saves keep the
        // normal system calls and are never counted or stopped.
        g_stopAt = stopAt;
        g_steps = 0;
        StagedFile::setSystemCalls(&kSeam);
        work();
        // Taken before the pipe is written; that write calls the system directly and does not
        // count as a step.
        const long steps = g_steps;
        (void)!::write(pipeFds[1], &steps, sizeof steps);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // The parent has closed its write end by now. While it stayed open, the read would wait
    // forever for a child that stopped without writing.
    long steps = -1;
    if (::read(pipeFds[0], &steps, sizeof steps) != sizeof steps)
        steps = -1; // stopped
    ::close(pipeFds[0]);
    // Waiting makes sure the child is gone, with its files closed, before the caller looks at the
    // folder or saves there again.
    int status = 0;
    ::waitpid(child, &status, 0);
    return steps;
}

// Plain colours make the sets easy to tell apart: the before picture has colour a, the after and
// combined pictures have colour b. The callers that compare sets use different values for both, so
// a file from the wrong set shows.
klvr::imageset::SetPictures picturesOf(QColor a, QColor b)
{
    klvr::imageset::SetPictures pictures;
    pictures.original = klvr::test::filled(40, 30, a);
    pictures.edited = klvr::test::filled(40, 30, b);
    pictures.combined = klvr::test::filled(80, 30, b);
    return pictures;
}

// The set's files as written: JPEG data under a JPEG name.
QStringList setFiles(const QString& name)
{
    // The list is in alphabetical order because it is compared directly with everything(), which
    // sorts by name.
    const QString file = klvr::imageset::jpegFileName(name);
    return {"after-" + file, "before-" + file, "combined-" + file};
}

// Includes hidden entries, so a staged file left under a name starting with a dot is not
// overlooked.
QStringList everything(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Keeps the order of `files`, so two results can be compared position by position.
QList<QByteArray> bytesOf(const QString& folder, const QStringList& files)
{
    QList<QByteArray> all;
    for (const QString& file : files)
        all << readBytes(folder + '/' + file);
    return all;
}

} // namespace

// The cases work in subfolders of m_dir named after the test and its row, so leftovers of one
// killed save cannot affect another. The kill test judges a folder by comparing its bytes with the
// three reference sets made in initTestCase.
class TestStagedReplacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void setKilledAtEveryStep_data();
    void setKilledAtEveryStep();
    void killedSaveLeavesNothingAfterTheNextSave_data();
    void killedSaveLeavesNothingAfterTheNextSave();
    void aRunningWritersFileStays();
    void longNames_data();
    void longNames();
    void halfSurrogatePairsNeverReachAName_data();
    void halfSurrogatePairsNeverReachAName();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    const QString m_name = QStringLiteral("job.jpg");
    // Reference bytes in the order of setFiles(): red and green, blue and yellow, gray and cyan.
    QList<QByteArray> m_old, m_new, m_third;
};

void TestStagedReplacement::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The bytes of the three sets, as an undisturbed save writes them.
    const std::pair<QList<QByteArray>*, klvr::imageset::SetPictures> sets[] = {
        {&m_old, picturesOf(Qt::red, Qt::green)}, {&m_new, picturesOf(Qt::blue, Qt::yellow)},
        {&m_third, picturesOf(Qt::gray, Qt::cyan)}};
    int n = 0;
    for (const auto& [bytes, pictures] : sets) {
        const QString folder = path(QString("reference%1").arg(n++));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(klvr::imageset::writeSet(folder, m_name, pictures).ok());
        *bytes = bytesOf(folder, setFiles(m_name));
        // An undisturbed save must itself leave nothing but the three files, or the later checks
        // for leftovers would mean nothing.
        QCOMPARE(everything(folder), setFiles(m_name));
    }
    // If both sets had the same bytes, the kill test could not tell an old set from a new one.
    QVERIFY(m_old != m_new);
}

void TestStagedReplacement::setKilledAtEveryStep_data()
{
    QTest::addColumn<bool>("earlierSet");
    QTest::addColumn<QString>("then"); // "open" or "save"
    for (const bool earlier : {true, false})
        for (const char* then : {"open", "save"})
            QTest::addRow("%s, then %s", earlier ? "over an earlier set" : "a new set", then) << earlier << then;
}

void TestStagedReplacement::setKilledAtEveryStep()
{
    QFETCH(bool, earlierSet);
    QFETCH(QString, then);
    // The returned callable holds its own copy of the folder name, so it does not depend on the
    // argument living on.
    const auto newSet = [this](const QString& folder) {
        return [this, folder] { klvr::imageset::writeSet(folder, m_name, picturesOf(Qt::blue, Qt::yellow)); };
    };
    // The steps of a whole replacement.
    const QString probe = path(QString("probe-%1-%2").arg(earlierSet).arg(then));
    QVERIFY(QDir().mkpath(probe));
    if (earlierSet)
        QVERIFY(klvr::imageset::writeSet(probe, m_name, picturesOf(Qt::red, Qt::green)).ok());
    // Stop 0 lets the child finish, so its count is the number of steps the loop below has to
    // cover.
    const long steps = runStoppedAt(0, newSet(probe));
    QVERIFY2(steps > 10, qPrintable(QString::number(steps)));
    // Shows that a save through the seam gives the same bytes as one without it.
    QCOMPARE(bytesOf(probe, setFiles(m_name)), m_new);

    // Show that both outcomes were reached; a loop that always ended the same way would otherwise
    // pass. The "save" rows leave them at 0.
    int allOld = 0;
    int allNew = 0;
    // If a replacement takes 20 steps, stop 20 ends just before the last call and stop 21 is never
    // reached. That extra round checks an undisturbed save as well.
    for (long stopAt = 1; stopAt <= steps + 1; ++stopAt) {
        const QString folder = path(QString("k-%1-%2-%3").arg(earlierSet).arg(then).arg(stopAt));
        QVERIFY(QDir().mkpath(folder));
        if (earlierSet)
            QVERIFY(klvr::imageset::writeSet(folder, m_name, picturesOf(Qt::red, Qt::green)).ok());
        const long done = runStoppedAt(stopAt, newSet(folder));
        // A count is missing exactly when the stop lies within the measured steps. This also fails
        // if a run takes fewer or more steps than the probe did.
        QVERIFY2((done < 0) == (stopAt <= steps), qPrintable(QString("step %1").arg(stopAt)));
        const QString at = QString("stopped at step %1 of %2: ").arg(stopAt).arg(steps);
        if (then == "open") {
            // Opening the folder is what settles an interrupted replacement, so the folder is
            // listed only afterwards.
            const klvr::imageset::ReadResult read = klvr::imageset::readSet(folder, 4000);
            const QStringList left = everything(folder);
            // With no earlier set, rolling back leaves an empty folder, which counts as the old
            // state. Over an earlier set the same result would mean lost pictures.
            if (left.isEmpty()) {
                QVERIFY2(!earlierSet, qPrintable(at + "the earlier set is gone"));
                QVERIFY(read.error == klvr::imageset::ReadResult::Error::NoBefore);
                ++allOld;
                continue;
            }
            QVERIFY2(left == setFiles(m_name), qPrintable(at + left.join(", ")));
            const QList<QByteArray> now = bytesOf(folder, setFiles(m_name));
            // All three files must come from one set. The old bytes are accepted only where an
            // earlier set existed.
            QVERIFY2(now == m_new || (earlierSet && now == m_old), qPrintable(at + "a mixed set"));
            QVERIFY(read.error == klvr::imageset::ReadResult::Error::None);
            ++(now == m_new ? allNew : allOld);
        } else {
            // Whatever state the stop left, the next save must succeed, replace all three files
            // and clear away what was staged.
            QVERIFY2(klvr::imageset::writeSet(folder, m_name, picturesOf(Qt::gray, Qt::cyan)).ok(), qPrintable(at));
            QVERIFY2(everything(folder) == setFiles(m_name), qPrintable(at + everything(folder).join(", ")));
            QVERIFY2(bytesOf(folder, setFiles(m_name)) == m_third, qPrintable(at));
        }
    }
    if (then == "open") {
        // Stops before the journal roll back, stops after it finish.
        QVERIFY(allOld > 0);
        QVERIFY(allNew > 0);
    }
}

void TestStagedReplacement::killedSaveLeavesNothingAfterTheNextSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("stopAt");
    // The last two names fill the 255 bytes a name may have: 255 single-byte letters, and 120
    // two-byte characters plus 15 letters. No staged name can be made by adding to them.
    for (const QString& name : {QString("job.klvr"), QString("page.pdf"), QString(255, 'n'),
                                QString(120, QChar(0x00E9)) + QString(15, 'x')})
        for (const int stopAt : {1, 2, 3})
            QTest::addRow("%s (%d bytes), stopped at step %d", qPrintable(name.left(8)), int(QFile::encodeName(name).size()),
                          stopAt)
                << name << stopAt;
}

void TestStagedReplacement::killedSaveLeavesNothingAfterTheNextSave()
{
    QFETCH(QString, name);
    QFETCH(int, stopAt);
    const QString folder = path("single-" + QString(QTest::currentDataTag()).replace(' ', '_').replace(',', '_'));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + '/' + name;
    QVERIFY(klvr::test::writeBytes(target, "earlier"));
    const QByteArray block(64 * 1024, 'z');
    const long done = runStoppedAt(stopAt, [&] {
        StagedFile file(target);
        if (!file.open())
            return;
        for (int i = 0; i < 4; ++i)
            file.write(block);
        file.commit();
    });
    QCOMPARE(done, -1L);
    // Stops 1 to 3 all come before the target is replaced, so its earlier content must be intact.
    QCOMPARE(readBytes(target), QByteArray("earlier"));
    // This holds for stop 1 too, so the staged file already exists before the first counted call.
    QVERIFY2(everything(folder).size() == 2, qPrintable(everything(folder).join(", "))); // the file and what the killed save staged

    // Runs in the parent without the seam. This save has to remove the killed save's file as well
    // as leave none of its own.
    StagedFile next(target);
    QVERIFY(next.open());
    QCOMPARE(next.write("next"), qint64(4));
    QVERIFY(next.commit());
    QCOMPARE(everything(folder), QStringList{name});
    QCOMPARE(readBytes(target), QByteArray("next"));
}

// The other side of clearing leftovers: a staged file whose writer is still at work must survive
// another save of the same target.
void TestStagedReplacement::aRunningWritersFileStays()
{
    const QString folder = path("running");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + "/job.klvr";
    StagedFile running(target);
    QVERIFY(running.open());
    QCOMPARE(running.write("first"), qint64(5));
    // Finished but not committed, so the content is waiting in the staged file and the target does
    // not exist yet.
    QVERIFY(running.finish());
    // Another save of the same file meanwhile.
    {
        StagedFile other(target);
        QVERIFY(other.open());
        QCOMPARE(other.write("second"), qint64(6));
        QVERIFY(other.commit());
    }
    // The target written by the other save, and the first writer's staged file, which that save
    // must not have removed.
    QCOMPARE(everything(folder).size(), 2);
    QVERIFY(running.commit());
    // The later commit wins, although its content was written first.
    QCOMPARE(readBytes(target), QByteArray("first"));
    QCOMPARE(everything(folder), QStringList{"job.klvr"});
}

void TestStagedReplacement::longNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    // "combined-" takes nine bytes of the 255 a name may have.
    for (const int bytes : {236, 237, 238, 240, 246, 247, 250, 255})
        QTest::addRow("%d bytes", bytes) << QString(bytes - 4, 'a') + ".jpg" << (bytes <= 246);
    // The limit is in bytes, not characters: 121 × 2 + 4 is 246, and with "combined-" exactly 255.
    // One more character gives 248 and 257, too long although the name has just 126 characters.
    QTest::newRow("246 bytes, two-byte characters") << QString(121, QChar(0x00FC)) + ".jpg" << true;
    QTest::newRow("248 bytes, two-byte characters") << QString(122, QChar(0x00FC)) + ".jpg" << false;
}

void TestStagedReplacement::longNames()
{
    QFETCH(QString, name);
    QFETCH(bool, written);
    const QString folder = path(QString("long-%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir().mkpath(folder));
    const klvr::imageset::WriteResult result = klvr::imageset::writeSet(folder, name, picturesOf(Qt::red, Qt::blue));
    if (written) {
        QVERIFY2(result.ok(), result.ok() ? "" : qPrintable(result.failures.front().reason));
        QCOMPARE(everything(folder), setFiles(name));
        return;
    }
    QVERIFY(!result.ok());
    // One failure is reported even where several names are too long, as with 255 bytes, where none
    // of the three fits.
    QCOMPARE(int(result.failures.size()), 1);
    // The first of the set's files whose name the folder cannot hold.
    QString tooLong;
    // The order decides which file is named, and it differs from setFiles(). At 247 bytes only
    // "combined-" goes over, with 256; at 250 "before-" already does, with 257.
    for (const char* prefix : {"before-", "after-", "combined-"}) {
        if (tooLong.isEmpty() && QFile::encodeName(prefix + name).size() > 255)
            tooLong = folder + '/' + prefix + name;
    }
    QCOMPARE(result.failures.front().file, tooLong);
    QVERIFY2(result.failures.front().reason.startsWith("the name is too long"), qPrintable(result.failures.front().reason));
    // Said before anything was written.
    QCOMPARE(everything(folder), QStringList());
}

void TestStagedReplacement::halfSurrogatePairsNeverReachAName_data()
{
    QTest::addColumn<QString>("jobName");
    QTest::addColumn<QString>("name");
    // These two halves form one character when the high one comes directly before the low one;
    // alone or reversed, each becomes an underscore.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    QTest::newRow("a lone high half") << QString("a") + high + "b.jpg" << "a_b.jpg";
    QTest::newRow("a lone low half") << QString("a") + low + "b.jpg" << "a_b.jpg";
    QTest::newRow("halves the wrong way round") << QString("a") + low + high + ".jpg" << "a__.jpg";
    QTest::newRow("a high half at the end") << QString("ab") + high << "ab_";
    QTest::newRow("a whole pair stays") << QString("a") + high + low + ".jpg" << QString("a") + high + low + ".jpg";
    // The folder part "/x/" is dropped, the whole pair stays, and only the third half is replaced.
    QTest::newRow("a pair and a half") << QString("/x/") + high + low + high + ".jpg" << QString(high) + low + "_.jpg";
}

void TestStagedReplacement::halfSurrogatePairsNeverReachAName()
{
    QFETCH(QString, jobName);
    QFETCH(QString, name);
    const QString part = klvr::imageset::namePart(jobName);
    QCOMPARE(part, name);
    // Written under the name that is listed.
    const QString folder = path(QString("surrogates-%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(klvr::imageset::writeSet(folder, part, picturesOf(Qt::red, Qt::blue)).ok());
    // A name altered on its way to the disk would show up here as a different listing.
    QCOMPARE(everything(folder), setFiles(name));
}

QTEST_MAIN(TestStagedReplacement)
#include "test_staged_replacement.moc"

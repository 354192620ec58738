// Failures the user must hear about and that must never cost data: devices that stop taking
// bytes (the workspace, set and PDF writers), a disk that fills up or refuses the data when it
// is flushed, a set whose renames fail half-way, pictures too large for memory, pipes and
// devices given as files, and names from files holding control characters.
#include "common/Archive.h"
#include "common/StagedFile.h"
#include "document/ImageSet.h"
#include "document/KelvaraDoc.h"
#include "document/PdfFile.h"
#include "document/PictureLoader.h"
#include "document/Resample.h"
#include "document/WorkspaceFile.h"
#include "support/DocAccess.h"
#include "support/BasicFrameState.h"
#include "support/FailingDevice.h"
#include "support/Fixtures.h"
#include "support/ScriptedCorePrompt.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using klvr::StagedFile;
using klvr::test::FailingDevice;
using klvr::test::filled;
using klvr::test::readBytes;
using klvr::test::ScriptedCorePrompt;
using Failure = FailingDevice::Failure;

namespace {

// The system calls of staged files, with a disk that holds `room` more bytes, an fsync that
// fails, or a rename that fails from its `failRename`-th call on (1 = the first).
struct FakeDisk {
    // A budget for the whole disk, not for one file: fakeWrite draws it down across every file
    // written while the seam is in place, which is how a set can run out in its third file.
    qint64 room = -1; // unlimited
    bool fsyncFails = false;
    // Numbers one call of fakeRename, counted from 1 in `renames`. 0 matches no call, since the
    // counter is raised before it is compared.
    int failRename = 0;
    int renames = 0;
};
// The system call table holds plain function pointers, which carry no state, so the fakes find
// their disk here. It is null outside the life of a DiskSeam, and the fakes dereference it without
// a check.
FakeDisk* g_disk = nullptr;

// Imitates write(2) on a disk filling up: first a short write of what fits, then ENOSPC. With room
// 12, a write of 4096 bytes puts down 12 and returns 12; the next call finds room 0 and returns
// -1.
long fakeWrite(int fd, const void* data, unsigned long size)
{
    if (g_disk->room >= 0 && qint64(size) > g_disk->room) {
        if (g_disk->room == 0) {
            errno = ENOSPC;
            return -1;
        }
        size = static_cast<unsigned long>(g_disk->room); // the system takes what fits
    }
    const long written = long(::write(fd, data, size));
    // A failed write uses up no room, and a negative room stays negative, so an unlimited disk
    // never turns into a limited one.
    if (written > 0 && g_disk->room >= 0)
        g_disk->room -= written;
    return written;
}

int fakeFsync(int fd)
{
    // The data has already gone through fakeWrite by now; EIO here stands for a disk that accepts
    // bytes and refuses them only at the flush.
    if (g_disk->fsyncFails) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

int fakeRename(const char* from, const char* to)
{
    ++g_disk->renames;
    // Tested for equality, so exactly one call fails and later ones reach the real system. Renames
    // made afterwards to put earlier files back can therefore succeed.
    if (g_disk->renames == g_disk->failRename) {
        errno = EACCES;
        return -1;
    }
    return ::rename(from, to);
}

// The entries are positional: write, fsync, rename. StagedFile is handed the address of this
// table, so it has to outlive every DiskSeam; at namespace scope it does.
const StagedFile::SystemCalls kFakeCalls = {&fakeWrite, &fakeFsync, &fakeRename};

// Puts the fake disk in place for as long as it lives.
class DiskSeam {
public:
    // The disk is set before the calls are switched, because a fake called with a null g_disk
    // would crash. The disk is held by address and must outlive the seam.
    explicit DiskSeam(FakeDisk& disk)
    {
        g_disk = &disk;
        StagedFile::setSystemCalls(&kFakeCalls);
    }
    // Takes things down in the reverse order: the fakes go out of use first, then their disk.
    // Passing null ends the use of kFakeCalls.
    ~DiskSeam()
    {
        StagedFile::setSystemCalls(nullptr);
        g_disk = nullptr;
    }
};

// A test that would otherwise wait for ever on a pipe fails instead.
class Deadline {
public:
    explicit Deadline(unsigned seconds)
    {
        // The handler may interrupt any code, so it keeps to write and _Exit, which are
        // async-signal-safe; no destructors or exit handlers run. The length leaves out the text's
        // closing NUL.
        std::signal(SIGALRM, [](int) {
            static const char text[] = "FAIL: waited on a pipe or device\n";
            [[maybe_unused]] auto n = ::write(2, text, sizeof text - 1);
            std::_Exit(1);
        });
        ::alarm(seconds);
    }
    // Cancels a pending alarm, so a test that ended in time does not bring down a later one. The
    // handler itself stays installed.
    ~Deadline() { ::alarm(0); }
};

// Builds the smallest complete job for the workspace writer: four pictures of one size and colour,
// and two meshes made for the same width and height.
klvr::WorkspaceContent smallJob(int w, int h)
{
    klvr::WorkspaceContent c;
    c.name = QStringLiteral("job.jpg");
    for (QImage* p : {&c.original, &c.edited, &c.warpSource, &c.undoEdited})
        *p = filled(w, h, QColor(200, 30, 60));
    c.mesh = std::make_unique<klvr::OffsetMesh>(w, h);
    c.undoMesh = std::make_unique<klvr::OffsetMesh>(w, h);
    return c;
}

// What each writer writes into `device`, and whether it reported success.
using Writer = std::function<bool(QIODevice& device, QString* reason)>;

// Varied pixels, computed from the position alone, so every call with the same size gives the same
// picture. Pixel (40, 20) is red 280 % 256 = 24, green 260 % 256 = 4, blue 40 ^ 20 = 60.
QImage pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    return image;
}

Writer workspaceWriter()
{
    // The reason is left unset, as writeWorkspace reports only success or failure. Its result is
    // taken before `ar` is destroyed, so an error that first surfaced in the archive's destructor
    // would not reach the caller.
    return [](QIODevice& device, QString*) {
        const klvr::WorkspaceContent job = smallJob(37, 21);
        klvr::Archive ar(&device, klvr::Archive::Store);
        return klvr::writeWorkspace(ar, klvr::sourceOf(job));
    };
}

Writer jpegWriter()
{
    return [](QIODevice& device, QString* reason) {
        // The target size equals the source size, so the row exercises the writing to the device
        // rather than a change of size.
        return klvr::imageset::writeJpegResized(pattern(160, 120), {160, 120}, device, reason);
    };
}

Writer pdfWriter()
{
    return [](QIODevice& device, QString* reason) {
        // Everything that goes into the page is fixed here. The test measures one run and then
        // limits another by that length, so a writer has to produce the same number of bytes each
        // time.
        const QImage picture = pattern(200, 150);
        klvr::PdfPageSettings page;
        page.dpi = 72;
        page.title = QStringLiteral("t");
        page.creator = QStringLiteral("c");
        return klvr::writePdfPage(device, page,
                                  [&](QPainter& painter) { painter.drawImage(QPoint(10, 10), picture); }, reason);
    };
}

} // namespace

// Lets QTest carry a Writer through addColumn and QFETCH as a QVariant. The macro specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Writer)

class TestRobustness : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds init and cleanup by name and runs them around every test function, and around
    // every data row of one.
    void init();
    void cleanup();
    // A slot ending in _data supplies the rows for the slot of the same name without the ending;
    // renaming one alone breaks the pair.
    void writersNoticeADeviceThatStops_data();
    void writersNoticeADeviceThatStops();
    void fullDiskKeepsTheOldWorkspace_data();
    void fullDiskKeepsTheOldWorkspace();
    void fullDiskOnTheThirdFileOfASet();
    void setIsCommittedAllOrNothing_data();
    void setIsCommittedAllOrNothing();
    void jpegBeyondItsFormatSaysSo();
    void hugeResizeFailsWithAMessage();
    void sixteenBitBombIsTooLargeAtOnce_data();
    void sixteenBitBombIsTooLargeAtOnce();
    void decodeLimitCountsBytes_data();
    void decodeLimitCountsBytes();
    void pipesAndDevicesAreRefusedAtOnce_data();
    void pipesAndDevicesAreRefusedAtOnce();
    void controlCharactersInJobNames_data();
    void controlCharactersInJobNames();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    std::unique_ptr<CKelvaraDoc> openPicture(ScriptedCorePrompt& prompt, int w = 120, int h = 80);
    // Saves the job's set into "set" under the work folder; the prompt's messages record how.
    void saveSet(CKelvaraDoc& doc, ScriptedCorePrompt& prompt);

    // Held by pointer so that init can replace it: each row starts in an empty folder, and the
    // folder of the row before is removed with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    klvr::test::BasicFrameState m_frame;
};

void TestRobustness::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Fixed captions and a fixed maximum size give each test the same frame state to open and
    // combine pictures with.
    m_frame.setWatermarks(QStringLiteral("BEFORE"), QStringLiteral("AFTER"), QString());
    m_frame.setMaxImageSize(820);
}

void TestRobustness::cleanup()
{
    // Runs even when a failed check has left the test function early, so the next test starts with
    // the real system calls.
    StagedFile::setSystemCalls(nullptr);
}

// Failure is reported as null because QVERIFY contains a plain `return;` and cannot be used in a
// function with a result. Callers check the pointer with QVERIFY themselves.
std::unique_ptr<CKelvaraDoc> TestRobustness::openPicture(ScriptedCorePrompt& prompt, int w, int h)
{
    if (!klvr::test::writePicture(pattern(w, h), path("photo.jpg"), "jpeg"))
        return nullptr;
    auto doc = std::make_unique<CKelvaraDoc>(m_frame, prompt);
    if (!doc->OnOpenDocument(path("photo.jpg")))
        return nullptr;
    return doc;
}

void TestRobustness::saveSet(CKelvaraDoc& doc, ScriptedCorePrompt& prompt)
{
    // The answers are queued before the command runs, since OnSaveImageAs asks its questions
    // during the call. The single pictures keep their size; the combined one gets the size
    // combinedSize derives from it.
    const QSize size = doc.original()->size();
    prompt.answers.push_back(klvr::Prompt::Answer::Yes); // "already exists": overwrite
    prompt.setChoices.push_back(klvr::ImageSetChoice{m_dir->path(), QStringLiteral("set"), size, klvr::combinedSize(size)});
    doc.OnSaveImageAs();
}

void TestRobustness::writersNoticeADeviceThatStops_data()
{
    // Makes 48 rows: three writers, two kinds of failure and eight stopping points each.
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<int>("failure");
    QTest::addColumn<double>("share"); // of the whole file's bytes the device takes; < 0: N itself
    const std::pair<const char*, Writer> writers[] = {
        {"workspace", workspaceWriter()}, {"set", jpegWriter()}, {"pdf", pdfWriter()}};
    for (const auto& [name, writer] : writers) {
        for (const Failure failure : {Failure::Error, Failure::ShortWrite}) {
            const char* how = failure == Failure::Error ? "error" : "short write";
            // Zero and negative values are byte counts with the sign turned, so -8.0 stops the
            // device after 8 bytes; positive ones are shares of the file, so 0.5 stops it
            // half-way.
            for (const double n : {-0.0, -1.0, -8.0, -4095.0, -4096.0, 0.5, 0.999})
                QTest::addRow("%s, %s after %s", name, how,
                              n <= 0 ? qPrintable(QString::number(-n)) : qPrintable(QString::number(n) + " of it"))
                    << writer << int(failure) << n;
            // 1.0 is a marker and not a share: the test turns it into the total less one byte, the
            // latest point at which a device can still fail.
            QTest::addRow("%s, %s after all but one byte", name, how) << writer << int(failure) << 1.0;
        }
    }
}

void TestRobustness::writersNoticeADeviceThatStops()
{
    QFETCH(Writer, writer);
    QFETCH(int, failure);
    QFETCH(double, share);
    // The whole file, written where nothing fails.
    QBuffer whole;
    // This run gives the length that the limits below are worked out from. A null reason is
    // passed, so the writers have to accept one.
    whole.open(QIODevice::WriteOnly);
    QVERIFY(writer(whole, nullptr));
    const qint64 total = whole.data().size();
    // The largest fixed stopping point is 4096 bytes. A file no longer than that would fit the
    // device, and the row would expect a failure that never comes.
    QVERIFY(total > 4096);
    // For a file of 10001 bytes, -4095.0 gives 4095, 0.5 gives 5000 (the fraction is cut off) and
    // 1.0 gives 10000. Each result is below the total, so the device always stops short.
    const qint64 n = share <= 0 ? qint64(-share) : share >= 1.0 ? total - 1 : qint64(total * share);

    FailingDevice device(n, Failure(failure));
    QString reason;
    QVERIFY2(!writer(device, &reason), qPrintable(QStringLiteral("%1 of %2 bytes taken").arg(n).arg(total)));
    // Shows that the writer really got as far as the limit, and did not give up earlier for some
    // other reason.
    QCOMPARE(device.bytes().size(), n);
    // A device that takes every byte is no failure.
    FailingDevice roomy(total, Failure(failure));
    QVERIFY(writer(roomy, nullptr));
    QCOMPARE(roomy.bytes().size(), total);
}

void TestRobustness::fullDiskKeepsTheOldWorkspace_data()
{
    // The numbers go with the 120 x 80 picture openPicture makes by default. A workspace of 60000
    // bytes or less would fit in the "most fits" row, and the save would succeed.
    QTest::addColumn<qint64>("room"); // -1: the writes fit, the flush to the disk fails
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing fits") << qint64(0) << "the disk is full";
    QTest::newRow("the header fits") << qint64(12) << "the disk is full";
    QTest::newRow("most fits") << qint64(60000) << "the disk is full";
    QTest::newRow("the flush fails") << qint64(-1) << "the disk reported an input/output error";
}

void TestRobustness::fullDiskKeepsTheOldWorkspace()
{
    QFETCH(qint64, room);
    QFETCH(QString, reason);
    ScriptedCorePrompt prompt;
    auto doc = openPicture(prompt);
    QVERIFY(doc);
    const QString target = path("job.klvr");
    // Saved with the real system calls, as no seam is in place yet; this is the earlier file that
    // has to survive.
    QVERIFY(doc->SaveWorkspaceAs(target));
    const QByteArray old = readBytes(target);
    // Changes the content, so that a new workspace would differ from the old one. Without this,
    // the comparison with `old` could pass even if the file had been replaced.
    klvr::test::editedOf(*doc).fill(Qt::yellow);

    FakeDisk disk;
    disk.room = room;
    // A negative room does two things: the writes are unlimited, and the flush fails in their
    // place.
    disk.fsyncFails = room < 0;
    {
        // The inner block limits the fake disk to this one save; the checks after it run with the
        // real calls again.
        const DiskSeam seam(disk);
        QVERIFY(!doc->SaveWorkspaceAs(target));
    }
    // The message of the failed save is the only one, so opening the picture and the first save
    // must have been silent.
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].text,
             QStringLiteral("Unable to save the workspace '%1'. Any earlier file of that name is unchanged.\n%2")
                 .arg(target, reason));
    QCOMPARE(readBytes(target), old);
    // The pattern and the Hidden filter also catch a leftover staged file whose name begins with
    // the target's.
    QCOMPARE(QDir(m_dir->path()).entryList({"job.klvr*"}, QDir::Files | QDir::Hidden), QStringList{"job.klvr"});
}

void TestRobustness::fullDiskOnTheThirdFileOfASet()
{
    ScriptedCorePrompt prompt;
    auto doc = openPicture(prompt);
    QVERIFY(doc);
    saveSet(*doc, prompt);
    QCOMPARE(prompt.messages.back().icon, klvr::Prompt::Icon::Information);
    const QStringList names = {"before-photo.jpg", "after-photo.jpg", "combined-photo.jpg"};
    QList<QByteArray> old;
    for (const QString& name : names)
        old << readBytes(path("set/" + name));

    // The disk takes the first two files and a part of the third.
    klvr::test::editedOf(*doc).fill(Qt::yellow);
    // The fill went straight to the pixels, so the flag is set by hand. The check after the save
    // then shows that a failed save leaves the document modified.
    doc->SetModifiedFlag(true);
    QVERIFY(QDir(m_dir->path()).mkdir("probe"));
    // Writes the same pictures to a side folder to learn their file sizes, after the fill because
    // the edited picture's size depends on it.
    QVERIFY(klvr::imageset::writeSet(path("probe"), QStringLiteral("photo.jpg"),
                                     {*doc->original(), *doc->edited(), doc->BuildCombinedPicture(), {}, {}})
                .ok());
    FakeDisk disk;
    // Room for the first two files and 1000 bytes of the third. If they took 3000 and 2000 bytes,
    // the disk would hold 6000, and the combined picture would run out after its first 1000.
    disk.room = QFileInfo(path("probe/" + names[0])).size() + QFileInfo(path("probe/" + names[1])).size() + 1000;
    prompt.messages.clear();
    {
        const DiskSeam seam(disk);
        doc->OnSaveImage();
    }
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].icon, klvr::Prompt::Icon::Error);
    // Names the third file, which proves that the first two were written in full before the disk
    // ran out.
    QCOMPARE(prompt.messages[0].text,
             QStringLiteral("Unable to save the file '%1': the disk is full").arg(path("set/combined-photo.jpg")));
    QVERIFY(doc->IsModified());
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(readBytes(path("set/" + names[i])), old[i]);
    // Sorted by name, "after" comes before "before", hence the order 1, 0, 2. An exact list also
    // rules out staged files left in the folder.
    QCOMPARE(QDir(path("set")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({names[1], names[0], names[2]}));
}

void TestRobustness::setIsCommittedAllOrNothing_data()
{
    QTest::addColumn<bool>("earlierSet");
    QTest::addColumn<int>("failRename");
    // Six rows: each of the three files' renames fails once over an earlier set and once in an
    // empty folder.
    for (const bool earlier : {true, false})
        for (int n = 1; n <= 3; ++n)
            QTest::addRow("%s, rename %d fails", earlier ? "over an earlier set" : "new set", n) << earlier << n;
}

void TestRobustness::setIsCommittedAllOrNothing()
{
    QFETCH(bool, earlierSet);
    QFETCH(int, failRename);
    ScriptedCorePrompt prompt;
    auto doc = openPicture(prompt);
    QVERIFY(doc);
    const QStringList names = {"before-photo.jpg", "after-photo.jpg", "combined-photo.jpg"};
    // writeSet is called directly in this test, so the folder is made here, also for the rows
    // without an earlier set.
    QVERIFY(QDir(m_dir->path()).mkdir("set"));
    if (earlierSet) {
        saveSet(*doc, prompt);
        prompt.messages.clear();
        klvr::test::editedOf(*doc).fill(Qt::yellow);
    }
    QList<QByteArray> old;
    for (const QString& name : names)
        old << readBytes(path("set/" + name));

    FakeDisk disk;
    // The first rename puts the replacement's journal in place; the set's files follow.
    disk.failRename = failRename + 1;
    {
        const DiskSeam seam(disk);
        const klvr::imageset::WriteResult result = klvr::imageset::writeSet(
            path("set"), QStringLiteral("photo.jpg"),
            {*doc->original(), *doc->edited(), doc->BuildCombinedPicture(), {}, {}});
        QVERIFY(!result.ok());
        // The first failure reported is the file whose own rename failed: row 2 gives names[1],
        // "after-photo.jpg".
        QCOMPARE(result.failures.front().file, path("set/" + names[failRename - 1]));
        QCOMPARE(result.failures.front().reason, QStringLiteral("permission denied"));
        // All three files count as failed, including those already renamed when the error came,
        // because none of them stays in place.
        QCOMPARE(int(result.failures.size()), 3);
    }
    // Every file as it was before, nothing new beside them.
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(readBytes(path("set/" + names[i])), old[i]);
    // The comparison above covers only the three names; the count also finds a journal, backup or
    // staged file left behind, and shows that a new set leaves the folder empty.
    QCOMPARE(QDir(path("set")).entryList(QDir::Files | QDir::Hidden).size(), earlierSet ? 3 : 0);
}

void TestRobustness::jpegBeyondItsFormatSaysSo()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString reason;
    // Only the width is over the limit, by one pixel; the height of 10 is well within it, so one
    // side is enough for a refusal.
    QVERIFY(!klvr::imageset::writeJpegResized(pattern(20, 10), {65501, 10}, buffer, &reason));
    QCOMPARE(reason, QStringLiteral("a JPEG file holds at most 65500 x 65500 pixels, not 65501 x 10"));
    // The size is refused before a single byte goes to the device.
    QVERIFY(buffer.data().isEmpty());
}

void TestRobustness::hugeResizeFailsWithAMessage()
{
    // Larger than any picture Qt makes: the resampler says so with a null picture.
    QVERIFY(klvr::resampleBicubic(pattern(40, 30), 99999, 99999).isNull());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString reason;
    // 60000 is within the 65500 a JPEG allows, so the format check lets it pass and the failure
    // comes from making the resized picture.
    QVERIFY(!klvr::imageset::writeJpegResized(pattern(40, 30), {60000, 60000}, buffer, &reason));
    QCOMPARE(reason, QStringLiteral("there is not enough memory for a picture of 60000 x 60000 pixels"));
}

void TestRobustness::sixteenBitBombIsTooLargeAtOnce_data()
{
    QTest::addColumn<QSize>("claimed");
    // PNG's own colour type number: 6 is RGB with alpha, 2 is RGB without.
    QTest::addColumn<int>("colourType");
    // Under the 60 million pixels of 32 bits, but 8 bytes a pixel as decoded.
    QTest::newRow("7000 x 7000 RGBA") << QSize(7000, 7000) << 6;
    QTest::newRow("8000 x 6000 RGB") << QSize(8000, 6000) << 2;
}

void TestRobustness::sixteenBitBombIsTooLargeAtOnce()
{
    QFETCH(QSize, claimed);
    QFETCH(int, colourType);
    const QString bomb = path("bomb16.png");
    QVERIFY(klvr::test::writeBytes(bomb, klvr::test::pngClaiming(claimed.width(), claimed.height(), 16, colourType)));
    // Confirms that the fixture does what the test needs: Qt takes it for a picture of 64 bits a
    // pixel, for the RGB file too.
    QCOMPARE(QImageReader(bomb).imageFormat(), colourType == 6 ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
    // 7000 x 7000 is 49 million pixels: 196 MB at 4 bytes each, but 392 MB at 8. The size alone
    // passes, so the refusal below must come from the format.
    QVERIFY(!klvr::decodeTooLarge(claimed)); // as 32-bit pixels it would be allowed
    // The limit is a static setting of QImageReader, shared by the whole process. It is noted here
    // to show that opening a picture leaves it as it was.
    const int allocationLimit = QImageReader::allocationLimit();
    ScriptedCorePrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(!doc.OnOpenDocument(bomb));
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].text, QStringLiteral("The picture '%1' is too large to open (%2 × %3 pixels).")
                                          .arg(bomb)
                                          .arg(claimed.width())
                                          .arg(claimed.height()));
    QCOMPARE(QImageReader::allocationLimit(), allocationLimit);

    // As a member of a set, under the same limit.
    QVERIFY(QDir(m_dir->path()).mkdir("set"));
    QVERIFY(QFile::copy(bomb, path("set/before-a.png")));
    // The other member is a sound picture, so the failure can only come from the "before" file.
    QVERIFY(klvr::test::writePicture(filled(20, 10, Qt::red), path("set/after-a.png"), "png"));
    prompt.messages.clear();
    QVERIFY(!doc.OnOpenDocument(path("set")));
    QCOMPARE(int(prompt.messages.size()), 1);
    // The two paths are filled in by one call of arg, which replaces %1 and %2 together; the
    // numbers then take %3 and %4.
    QCOMPARE(prompt.messages[0].text, QStringLiteral("Error while loading files from '%1'\n"
                                                     "The picture '%2' is too large to open (%3 × %4 pixels).")
                                          .arg(path("set"), path("set/before-a.png"))
                                          .arg(claimed.width())
                                          .arg(claimed.height()));
}

void TestRobustness::decodeLimitCountsBytes_data()
{
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<qint64>("working");
    QTest::addColumn<bool>("refused");
    // Stored as int because the column is declared int, and QTest insists that a row's value has
    // exactly the column's type.
    const int rgb32 = QImage::Format_RGB32;
    const int rgba64 = QImage::Format_RGBA64;
    const int grey = QImage::Format_Grayscale8;
    // The rows fit a limit of 240,000,000 bytes, with that exact sum still allowed: 60 million
    // pixels of 4 bytes reach it.
    QTest::newRow("60 MP of 32 bits") << QSize(10000, 6000) << rgb32 << false << qint64(0) << false;
    // Turning needs a second picture beside the first, so the bytes double: 480 MB here, and
    // exactly 240 MB for the 30 million pixels of the next row.
    QTest::newRow("60 MP of 32 bits, turned") << QSize(10000, 6000) << rgb32 << true << qint64(0) << true;
    QTest::newRow("30 MP of 32 bits, turned") << QSize(6000, 5000) << rgb32 << true << qint64(0) << false;
    // A format other than 32 bits also counts its 32-bit copy: 20 million pixels at 8 + 4 bytes
    // make 240 MB. One row more gives 20,005,000 x 12 = 240,060,000 and is refused.
    QTest::newRow("20 MP of 64 bits (and a 32-bit copy)") << QSize(5000, 4000) << rgba64 << false << qint64(0) << false;
    QTest::newRow("20 MP and a row of 64 bits") << QSize(5000, 4001) << rgba64 << false << qint64(0) << true;
    // One byte of grey and four of the copy: 48 million x 5 = 240 MB, just allowed.
    QTest::newRow("48 MP of grey (and a 32-bit copy)") << QSize(8000, 6000) << grey << false << qint64(0) << false;
    QTest::newRow("unknown format counts 32 bits") << QSize(10000, 6001) << int(QImage::Format_Invalid) << false
                                                   << qint64(0) << true;
    // The decoder's own buffers (a progressive JPEG's coefficients) count beside the picture.
    QTest::newRow("25 MP and working buffers to the limit") << QSize(5000, 5000) << rgb32 << false
                                                            << qint64(140'000'000) << false;
    // The picture takes 100,000,000 bytes, so 140,000,000 of working buffers reach the limit and
    // one byte more passes it.
    QTest::newRow("25 MP and working buffers past the limit") << QSize(5000, 5000) << rgb32 << false
                                                              << qint64(140'000'001) << true;
    QTest::newRow("a small picture of huge working buffers") << QSize(1750, 1750) << rgb32 << false
                                                             << qint64(588'000'000) << true;
}

void TestRobustness::decodeLimitCountsBytes()
{
    QFETCH(QSize, decoded);
    QFETCH(int, format);
    QFETCH(bool, turned);
    QFETCH(qint64, working);
    QFETCH(bool, refused);
    // Pure arithmetic on sizes: no picture is made, so the large rows cost no memory.
    QCOMPARE(klvr::decodeTooLarge(decoded, QImage::Format(format), turned, working), refused);
}

void TestRobustness::pipesAndDevicesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe without a writer") << "fifo";
    QTest::newRow("pipe named .klvr") << "fifo.klvr";
    QTest::newRow("device") << "/dev/zero";
    QTest::newRow("link to a device") << "link";
}

void TestRobustness::pipesAndDevicesAreRefusedAtOnce()
{
    QFETCH(QString, kind);
    QString file = kind;
    // Both pipes are given names that look like files the program opens, so a decision by
    // extension alone would go on to read them. "/dev/zero" is used as it stands.
    if (kind.startsWith("fifo")) {
        file = path(kind == "fifo" ? "pipe.jpg" : "pipe.klvr");
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == "link") {
        file = path("zero.jpg");
        QVERIFY(QFile::link("/dev/zero", file));
    }
    // Opening a pipe for reading waits for a writer, and /dev/zero has no end. Either would hang
    // the test, so the whole remainder has to finish within 20 seconds.
    const Deadline deadline(20);
    ScriptedCorePrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(!doc.OnOpenDocument(file));
    QVERIFY(!doc.isLoaded());
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].text, QStringLiteral("Unable to read the file '%1'!").arg(file));
    // Nor is one read as a member of a set.
    if (kind != "/dev/zero") {
        QVERIFY(QDir(m_dir->path()).mkdir("set"));
        // Renaming moves the pipe or the link itself, not what it points to. The device has no
        // such entry to move, which is why it is left out of this part.
        QVERIFY(QFile::rename(file, path("set/before-a.jpg")));
        QVERIFY(klvr::test::writePicture(filled(20, 10, Qt::red), path("set/after-a.jpg"), "jpeg"));
        prompt.messages.clear();
        QVERIFY(!doc.OnOpenDocument(path("set")));
        QCOMPARE(int(prompt.messages.size()), 1);
    }
}

void TestRobustness::controlCharactersInJobNames_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("name");
    // The folder part "/x/" is dropped and the NUL becomes one underscore.
    QTest::newRow("NUL") << QStringLiteral("/x/pho") + QChar(0) + QStringLiteral("to.jpg") << "pho_to.jpg";
    QTest::newRow("line break and tab") << QStringLiteral("a\nb\tc.jpg") << "a_b_c.jpg";
    // One underscore for each character, not one for a run: U+007F and U+0085 give two.
    QTest::newRow("delete and C1") << QStringLiteral("a\x7f\u0085.jpg") << "a__.jpg";
    // The name starts after the last separator, and a colon counts as one like the slash and
    // backslash: after "y:" only the control character and "z.jpg" remain.
    QTest::newRow("separators and a control") << QStringLiteral("C:\\x/y:\x01z.jpg") << "_z.jpg";
    QTest::newRow("letters stay") << QStringLiteral("Bild \"Ä\" ✓.jpg") << QStringLiteral("Bild \"Ä\" ✓.jpg");
}

void TestRobustness::controlCharactersInJobNames()
{
    QFETCH(QString, job);
    QFETCH(QString, name);
    QCOMPARE(klvr::imageset::namePart(job), name);
    QVERIFY(QDir(m_dir->path()).mkdir("set"));
    // Writes files under the cleaned name as well, to show that the file system takes it and that
    // the names on disk are exactly the prefix and that name.
    const klvr::imageset::WriteResult result = klvr::imageset::writeSet(
        path("set"), klvr::imageset::namePart(job), {pattern(20, 10), pattern(20, 10), pattern(48, 10), {}, {}});
    QVERIFY(result.ok());
    QCOMPARE(QDir(path("set")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({"after-" + name, "before-" + name, "combined-" + name}));
}

// The class with Q_OBJECT is defined in this .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestRobustness)
#include "test_robustness.moc"

// klvr-tool, run as its own process, on what scripts must be able to rely on: output sizes
// keep to the Save dialog's limits, a disk that fills up never leaves a cut file behind an exit
// code of 0, pipes and devices are refused at once, the user's settings are never written, and
// names from files holding control characters make sound file names.
#include "common/Archive.h"
#include "document/WorkspaceFile.h"
#include "support/Fixtures.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using klvr::test::readBytes;
using klvr::test::LastErrorLine;
using klvr::test::RunTool;
using Run = klvr::test::ToolRun;

namespace {


// The tool run with its files limited to `bytes` each: writes past it fail as on a full disk.
Run runWithFileLimit(const QStringList& arguments, rlim_t bytes)
{
    // A write past the limit raises SIGXFSZ, which by default kills the process. Ignored, it lets
    // the write fail with an error the tool can report, and an ignored signal stays ignored
    // through exec.
    return RunTool(arguments, {}, [bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit changes; the hard limit goes back as it was read, so no privilege is
        // needed. With a limit of 0 not even one byte can be written to a file.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
}

// A file's bytes and modification time, to tell whether anything touched it.
struct Stamp {
    bool exists = false;
    QByteArray bytes;
    qint64 modified = 0;
    bool operator==(const Stamp&) const = default;
};

// A missing file gives a default Stamp with exists false, so a file absent both before and after a
// run compares as equal.
Stamp stampOf(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // The time is kept in nanoseconds, so 2 s and 5 ns become 2000000005. It gives away a file
    // that was rewritten with the very same bytes. The seconds are widened to 64 bits before they
    // are multiplied.
    return {true, readBytes(path), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace

// initTestCase() makes the two inputs the tests share, the workspace job.klvr and the picture
// photo.png, both 240 x 160. Each test then starts the tool, or klvr itself, as a separate process
// and judges it by exit code, output, error text and the files left on disk. Many rows name their
// output after the current data tag, to keep it apart from that of other rows in the shared
// folder.
class TestKlvrToolRobustness : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void outputSizesKeepToTheSaveDialog_data();
    void outputSizesKeepToTheSaveDialog();
    void fullDiskNeverCostsTheEarlierFile_data();
    void fullDiskNeverCostsTheEarlierFile();
    void pipesAndDevicesAreRefusedAtOnce_data();
    void pipesAndDevicesAreRefusedAtOnce();
    void settingsAreNeverWritten_data();
    void settingsAreNeverWritten();
    void controlCharactersInTheJobName();
    void specialFilesAreNeverReplaced_data();
    void specialFilesAreNeverReplaced();
    void fullDiskIsToldInWords_data();
    void fullDiskIsToldInWords();
    void namesThatAreNoTextAreRefused_data();
    void namesThatAreNoTextAreRefused();
    void aNameAfterTheSeparatorIsAName_data();
    void aNameAfterTheSeparatorIsAName();
    void halfSurrogatePairsListedAsWritten();
    void missingInputSaysItDoesNotExist_data();
    void missingInputSaysItDoesNotExist();
    void noRuntimeFolderWarning();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    // The settings folder of the tool runs, empty at first, so that settingsAreNeverWritten() can
    // compare its whole content.
    QTemporaryDir m_config;
};

void TestKlvrToolRobustness::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); // the tool inherits it
    klvr::WorkspaceContent job;
    job.name = QStringLiteral("/home/ann/job.jpg");
    QImage picture(240, 160, QImage::Format_RGB32);
    // Red follows x, green follows y and blue is their product modulo 256, so at (10, 30) it is
    // 300 - 256 = 44. The varied pixels keep the output files from shrinking to almost nothing:
    // the full-disk rows need results of more than 5000 bytes.
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x)
            picture.setPixel(x, y, qRgb(x, y, (x * y) % 256));
    // All four pictures and both meshes get the same 240 x 160 size.
    for (QImage* p : {&job.original, &job.edited, &job.warpSource, &job.undoEdited})
        *p = picture;
    job.mesh = std::make_unique<klvr::OffsetMesh>(240, 160);
    job.undoMesh = std::make_unique<klvr::OffsetMesh>(240, 160);
    QFile file(path("job.klvr"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    klvr::Archive ar(&file, klvr::Archive::Store);
    QVERIFY(klvr::writeWorkspace(ar, klvr::sourceOf(job)));
    // Closed here so that the bytes have left the file's buffer before another process reads the
    // workspace.
    file.close();
    QVERIFY(klvr::test::writePicture(picture, path("photo.png"), "png"));
}

// Three kinds of refusal are told apart: a side of zero is no valid size, one pixel too many is
// larger than this job allows, and a huge size is larger than any job. Rows with exit code 0 leave
// the reason empty, as the test returns before it looks at it.
void TestKlvrToolRobustness::outputSizesKeepToTheSaveDialog_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason"); // the start of the message for exit code 2
    // The job is 240 x 160; its combined picture 488 x 160.
    const struct {
        const char* option;
        const char* limit;
        const char* wider;
        const char* higher;
    } options[] = {{"--size", "240x160", "241x160", "240x161"}, {"--combined-size", "488x160", "489x160", "488x161"}};
    // The limits are tried exactly and then one pixel over on each side: 240x160 passes, 241x160
    // and 240x161 do not. The combined picture has its own limit of 488x160, so it may be wider
    // than the working size.
    for (const auto& o : options) {
        const QString what = QString::fromLatin1(o.option) == "--size" ? "the working size" : "the combined size";
        QTest::addRow("%s 0x10", o.option) << o.option << "0x10" << 2 << QStringLiteral("%1 wants WIDTHxHEIGHT").arg(o.option);
        QTest::addRow("%s 10x0", o.option) << o.option << "10x0" << 2 << QStringLiteral("%1 wants WIDTHxHEIGHT").arg(o.option);
        QTest::addRow("%s 1x1", o.option) << o.option << "1x1" << 0 << "";
        QTest::addRow("%s the limit", o.option) << o.option << o.limit << 0 << "";
        QTest::addRow("%s one wider", o.option) << o.option << o.wider << 2
                                                << QStringLiteral("%1 %2 is larger than %3").arg(o.option, o.wider, what);
        QTest::addRow("%s one higher", o.option) << o.option << o.higher << 2
                                                 << QStringLiteral("%1 %2 is larger than %3").arg(o.option, o.higher, what);
        // 99999x1 has few pixels, so it shows that one side alone can be too large.
        for (const char* huge : {"65535x65535", "99999x99999", "99999x1"})
            QTest::addRow("%s %s", o.option, huge)
                << o.option << huge << 2 << QStringLiteral("%1 %2 is larger than any job can be").arg(o.option, huge);
    }
}

void TestKlvrToolRobustness::outputSizesKeepToTheSaveDialog()
{
    QFETCH(QString, option);
    QFETCH(QString, size);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    // The test does not create this folder: a successful export has to make it, and a refused one
    // must leave it absent. The tag "--size one wider" gives sizes/--size_one_wider.
    const QString outDir = path("sizes/" + QString(QTest::currentDataTag()).replace(' ', '_'));
    QElapsedTimer timer;
    timer.start();
    const Run run = RunTool({"export", path("job.klvr"), outDir, option, size});
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        // Each option is checked on a picture it governs: --size on the before picture,
        // --combined-size on the combined one.
        const QString file = outDir + (option == "--size" ? "/before-job.jpg" : "/combined-job.jpg");
        // The expected size is read back from the option's text: 488x160 splits at the x into 488
        // and 160.
        QCOMPARE(QImageReader(file).size(), QSize(size.section('x', 0, 0).toInt(), size.section('x', 1).toInt()));
        return;
    }
    QVERIFY2(LastErrorLine(run.err).startsWith("klvr-tool: " + reason), run.err.constData());
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFileInfo::exists(outDir));
    // Refused before any picture is made.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
}

// Limits from 0 to 5000 bytes make the write fail early; the last row lets all but the final byte
// of the largest file through, so the failure comes at the very end.
void TestKlvrToolRobustness::fullDiskNeverCostsTheEarlierFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("limit"); // the bytes a file may have; < 0: all but that many of the new file
    for (const char* command : {"print", "export"})
        for (const qint64 limit : {qint64(0), qint64(1), qint64(100), qint64(4096), qint64(5000), qint64(-1)})
            QTest::addRow("%s, files of at most %s", command,
                          qPrintable(limit < 0 ? QStringLiteral("the whole less one") : QString::number(limit)))
                << command << limit;
}

// Earlier files are put where the results should go, then the tool runs under the limit. It must
// fail with exit code 1, leave those files byte for byte as they were and add nothing beside them.
void TestKlvrToolRobustness::fullDiskNeverCostsTheEarlierFile()
{
    QFETCH(QString, command);
    QFETCH(qint64, limit);
    // The tag "print, files of at most 100" becomes print__files_of_at_most_100, a name without
    // blanks or commas.
    const QString tag = QString(QTest::currentDataTag()).replace(' ', '_').replace(',', '_');
    const QString target = command == "print" ? path(tag + ".pdf") : path(tag);
    // The order matters: the combined picture comes last, and the error message is expected to
    // name the last file, even at limit 0, where none of the three would fit.
    const QStringList files = command == "print"
                                  ? QStringList{target}
                                  : QStringList{target + "/before-job.jpg", target + "/after-job.jpg",
                                                target + "/combined-job.jpg"};
    // The earlier files of those names.
    if (command == "export")
        QVERIFY(QDir(m_dir.path()).mkdir(tag));
    QList<QByteArray> earlier;
    for (const QString& file : files) {
        // Each earlier file holds its own path, so files swapped with each other would be noticed
        // as well.
        QVERIFY(klvr::test::writeBytes(file, "earlier " + file.toUtf8()));
        earlier << readBytes(file);
    }
    qint64 bytes = limit;
    if (limit < 0) {
        // The size of the largest new file where the disk has room.
        const QString probe = command == "print" ? path(tag + "-probe.pdf") : path(tag + "-probe");
        QCOMPARE(RunTool({command, path("job.klvr"), probe}).exitCode, 0);
        // limit is negative here, so adding it takes that much off the size: a probe of 30000
        // bytes gives a limit of 29999. The probe runs without a limit and under another name, so
        // the earlier files are not touched.
        bytes = QFileInfo(command == "print" ? probe : probe + "/combined-job.jpg").size() + limit;
    }
    const Run run = runWithFileLimit({command, path("job.klvr"), target}, rlim_t(bytes));
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(LastErrorLine(run.err).startsWith("klvr-tool: "), run.err.constData());
    QVERIFY2(LastErrorLine(run.err).contains(files.last() + ": the file is larger than the system allows"),
             run.err.constData());
    // All files of a set are checked, not only the one that failed. A file that would have fitted
    // under the limit must not have replaced its earlier version either.
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(readBytes(files[i]), earlier[i]);
    const QDir folder = QFileInfo(files.first()).dir();
    // The print rows write into the shared folder, so the listing is narrowed to names that start
    // with the target's name. That catches a leftover with something appended to the name, while
    // the probe, called tag-probe.pdf, does not match tag.pdf*.
    QCOMPARE(folder.entryList({QFileInfo(target).fileName() + "*", "*-job.jpg*"}, QDir::Files | QDir::Hidden).size(),
             files.size());
}

void TestKlvrToolRobustness::pipesAndDevicesAreRefusedAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" is the pipe
    QTest::addColumn<QString>("reason");
    // info on a special file and print onto one must give this reason; print and export with such
    // an input say that it cannot be read. %1 is filled with the path when the test runs.
    const QString notRegular = "it is not a regular file (but a device, pipe or socket)";
    const QString unreadable = "Unable to read the file '%1'!";
    QTest::newRow("info of a pipe") << QStringList{"info", "@"} << "%1: " + notRegular;
    QTest::newRow("info of a device") << QStringList{"info", "/dev/zero"} << "%1: " + notRegular;
    QTest::newRow("print of a pipe") << QStringList{"print", "@", "out.pdf"} << unreadable;
    QTest::newRow("print of a device") << QStringList{"print", "/dev/zero", "out.pdf"} << unreadable;
    QTest::newRow("export of a pipe") << QStringList{"export", "@", "out"} << unreadable;
    QTest::newRow("export of a device") << QStringList{"export", "/dev/zero", "out"} << unreadable;
    QTest::newRow("print onto a pipe") << QStringList{"print", "photo.png", "@"} << "%1: " + notRegular;
}

void TestKlvrToolRobustness::pipesAndDevicesAreRefusedAtOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const QString pipe = path("pipe.klvr");
    // mkfifo() fails if the name is taken, so the pipe of the previous row goes first. On the
    // first row there is nothing to remove, which does no harm.
    QFile::remove(pipe);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString named;
    // The command in front and absolute paths stay as they are, other names move into the test's
    // folder. In "print photo.png @" the picture becomes a path there and @ the pipe, which is
    // then the name the error must give.
    for (QString& argument : arguments) {
        if (argument == "@")
            argument = pipe;
        else if (argument != arguments.first() && !argument.startsWith('/'))
            argument = path(argument);
        if (argument == pipe || argument.startsWith("/dev/"))
            named = argument;
    }
    QElapsedTimer timer;
    timer.start();
    const Run run = RunTool(arguments);
    QCOMPARE(run.exitCode, 1);
    // Opening a pipe with nobody at the other end blocks, and /dev/zero never comes to an end. A
    // tool that tried to read either one would hang, so the time shows that it refused beforehand.
    QVERIFY2(timer.elapsed() < 20000, "the tool waited");
    QCOMPARE(LastErrorLine(run.err), "klvr-tool: " + reason.arg(named));
    QVERIFY(!QFileInfo::exists(path("out")));
    QVERIFY(!QFileInfo::exists(path("out.pdf")));
    // The pipe must still be there and still be a pipe, not a regular file put in its place.
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
}

// The commands cover success, a missing input, and help and version texts, each with and without a
// settings file already there.
void TestKlvrToolRobustness::settingsAreNeverWritten_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("earlierFile");
    const QList<QStringList> commands = {
        {"info", "job.klvr"},          {"print", "job.klvr", "s.pdf"}, {"export", "job.klvr", "s"},
        {"print", "photo.png", "t.pdf"}, {"export", "photo.png", "t"},  {"export", "missing.klvr", "u"},
        {"--help"},                    {"--version"},                  {"print", "--help"}};
    for (const bool earlier : {false, true})
        for (const QStringList& command : commands)
            QTest::addRow("%s, %s", qPrintable(command.join(' ')), earlier ? "settings file" : "no settings file")
                << command << earlier;
}

void TestKlvrToolRobustness::settingsAreNeverWritten()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, earlierFile);
    const QString config = m_config.filePath("Kelvara Software - KLVR.ini");
    // The rows share one settings folder, so a file from the row before is removed to start from a
    // known state.
    QFile::remove(config);
    if (earlierFile)
        QVERIFY(klvr::test::writeBytes(config, "[Settings]\nWMTopLeft=vorher\n\n[Recent File List]\nFile1=/x.jpg\n"));
    const Stamp before = stampOf(config);
    for (QString& argument : arguments) {
        // The command and the options stay as they are; only file names are moved into the test's
        // folder.
        if (argument != arguments.first() && !argument.startsWith('-'))
            argument = path(argument);
    }
    const Run run = RunTool(arguments);
    // Just the export of missing.klvr may fail. Any other failure would make the row worthless, as
    // the tool might have stopped before it came near the settings.
    QVERIFY(run.exitCode == 0 || arguments.contains(path("missing.klvr")));
    QVERIFY(stampOf(config) == before);
    // The whole folder is compared, hidden entries included, so a lock file or a settings file of
    // another name would be found too.
    QCOMPARE(QDir(m_config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             earlierFile ? QStringList{QFileInfo(config).fileName()} : QStringList{});
}

void TestKlvrToolRobustness::controlCharactersInTheJobName()
{
    klvr::WorkspaceContent job;
    // The null character is added as a QChar of its own. Together with the line break it makes a
    // name that could cut a path short or split the printed list in two.
    job.name = QStringLiteral("/home/ann/pho") + QChar(0) + QStringLiteral("to\n1.jpg");
    for (QImage* p : {&job.original, &job.edited, &job.warpSource, &job.undoEdited})
        *p = klvr::test::filled(20, 10, Qt::red);
    job.mesh = std::make_unique<klvr::OffsetMesh>(20, 10);
    job.undoMesh = std::make_unique<klvr::OffsetMesh>(20, 10);
    QFile file(path("named.klvr"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    klvr::Archive ar(&file, klvr::Archive::Store);
    QVERIFY(klvr::writeWorkspace(ar, klvr::sourceOf(job)));
    file.close();

    const Run run = RunTool({"export", path("named.klvr"), path("named")});
    QCOMPARE(run.exitCode, 0);
    // Each control character turns into one underscore: pho, null, to, line break, 1.jpg gives
    // pho_to_1.jpg.
    const QString name = "pho_to_1.jpg";
    // The tool prints one path to a line in the order before, after, combined, with a line break
    // after the last one too.
    QCOMPARE(QString::fromUtf8(run.out), QStringList({path("named/before-" + name), path("named/after-" + name),
                                                      path("named/combined-" + name)})
                                                 .join('\n')
                                             + '\n');
    // This listing is sorted by name, so the after picture comes first here.
    QCOMPARE(QDir(path("named")).entryList(QDir::Files, QDir::Name),
             QStringList({"after-" + name, "before-" + name, "combined-" + name}));

    // info shows the name escaped, whole.
    const Run info = RunTool({"info", path("named.klvr")});
    QCOMPARE(info.exitCode, 0);
    // The raw string holds backslashes as plain characters: the output must contain the escapes
    // themselves, not a null byte or a line break.
    QVERIFY2(info.out.contains(R"("name": "/home/ann/pho\u0000to\n1.jpg")"), info.out.constData());
}

namespace {

// klvr itself, run as the desktop's Print action runs it, with no printer anywhere: the page
// goes into a new PDF file in `home`.
Run runProgramPrint(const QStringList& arguments, const QString& home, rlim_t fileLimit = RLIM_INFINITY)
{
    QProcess klvr;
    klvr.setWorkingDirectory(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home);
    // The print system is pointed at a server that does not exist, so printers set up on the
    // machine running the test play no part.
    environment.insert("CUPS_SERVER", home + "/no-such-server");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    klvr.setProcessEnvironment(environment);
    // QProcess calls this in the child just before the program starts, so the limit and the
    // ignored signal do not touch the test itself.
    klvr.setChildProcessModifier([fileLimit] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = fileLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    klvr.start(QStringLiteral(KLVR_PROGRAM), arguments);
    if (!klvr.waitForFinished(60000))
        return {};
    // A crash is reported as -1, which can be mistaken neither for success nor for the orderly
    // refusal with exit code 1.
    return {klvr.exitStatus() == QProcess::NormalExit ? klvr.exitCode() : -1, klvr.readAllStandardOutput(),
            klvr.readAllStandardError()};
}

// A name of raw bytes inside `folder` (Qt cannot spell it).
QByteArray rawPath(const QString& folder, const QByteArray& name)
{
    // Only the folder is encoded by Qt. The name is appended byte for byte, since a trip through
    // QString would change it.
    return QFile::encodeName(folder) + '/' + name;
}

} // namespace

void TestKlvrToolRobustness::specialFilesAreNeverReplaced_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target"); // fifo, device, link to a device
    for (const char* command : {"thumbnail", "print", "export"})
        for (const char* target : {"fifo", "device", "link to a device"})
            QTest::addRow("%s onto a %s", command, target) << command << target;
}

// A pipe or device node is put exactly where the command will write. The tool must refuse it at
// once with exit code 1, and the same node must be there afterwards.
void TestKlvrToolRobustness::specialFilesAreNeverReplaced()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    const QString folder = path("special-" + QString(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir().mkpath(folder));
    // The file the command writes (for export, the set's first file).
    const QString output = command == "export" ? folder + "/before-job.jpg" : folder + "/out";
    if (target == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(output).constData(), 0600), 0);
    } else {
        // A node of its own for the null device, where the system lets us make one: a
        // program that replaced the file a link names must not cost the system /dev/null.
        const QString node = target == "device" ? output : folder + ".node";
        // Making a device node usually takes privileges, so without them the row is skipped, not
        // failed.
        if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("no device node can be made here");
        // For the link row the node lies next to the folder, not in it, so the folder still holds
        // a single entry when it is listed at the end.
        if (node != output)
            QVERIFY(QFile::link(node, output));
    }
    struct stat before = {};
    // stat() follows links, so for the link row this describes the device behind it. Had the tool
    // replaced the link with a regular file, the second stat() would find another inode.
    QCOMPARE(::stat(QFile::encodeName(output).constData(), &before), 0);
    // Makes sure the setup really produced a special file; with a regular one the rest would prove
    // nothing.
    QVERIFY(!S_ISREG(before.st_mode));
    const QStringList arguments = command == "export" ? QStringList{command, path("job.klvr"), folder}
                                                      : QStringList{command, path("job.klvr"), output};
    QElapsedTimer timer;
    timer.start();
    const Run run = RunTool(arguments);
    QVERIFY2(timer.elapsed() < 20000, "the tool waited");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(LastErrorLine(run.err).endsWith("it is not a regular file (but a device, pipe or socket)"), run.err.constData());
    struct stat after = {};
    QCOMPARE(::stat(QFile::encodeName(output).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
    // Nothing else was left in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{QFileInfo(output).fileName()});
}

void TestKlvrToolRobustness::fullDiskIsToldInWords_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<qint64>("limit");
    // The program's undo store is a file in memory under the same limit: it needs a few
    // kilobytes before the page is drawn at all.
    for (const char* how : {"thumbnail", "klvr --print"})
        for (const qint64 limit : {qint64(0), qint64(100), qint64(4096), qint64(10000)})
            if (QByteArray(how) == "thumbnail" || limit >= 4096)
                QTest::addRow("%s, files of at most %lld bytes", how, limit) << how << limit;
}

// The two programs are held to different results: thumbnail has an earlier file that must survive,
// while klvr picks a new PDF name, so there no PDF at all may remain.
void TestKlvrToolRobustness::fullDiskIsToldInWords()
{
    QFETCH(QString, how);
    QFETCH(qint64, limit);
    const QString folder = path("full-" + QString(QTest::currentDataTag()).replace(' ', '_').replace(',', '_'));
    QVERIFY(QDir().mkpath(folder));
    if (how == "thumbnail") {
        const QString output = folder + "/small.png";
        QVERIFY(klvr::test::writeBytes(output, "earlier"));
        // The earlier content is 7 bytes long and was written without a limit, so it is there even
        // in the row with limit 0.
        const Run run = runWithFileLimit({"thumbnail", path("job.klvr"), output}, rlim_t(limit));
        QCOMPARE(run.exitCode, 1);
        // One line, in words, and nothing from the encoder.
        QCOMPARE(QString::fromUtf8(run.err), "klvr-tool: " + output + ": the file is larger than the system allows\n");
        QCOMPARE(readBytes(output), QByteArray("earlier"));
        // Hidden files are listed too, so a half-written temporary file would show up.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"small.png"});
        return;
    }
    const Run run = runProgramPrint({"--print", path("photo.png")}, folder, rlim_t(limit));
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    // runProgramPrint() makes this folder the home folder, and the page of photo.png is named
    // photo.pdf there.
    const QString pdf = folder + "/photo.pdf";
    QVERIFY2(QString::fromUtf8(run.err).contains(pdf + ": the file is larger than the system allows"), run.err.constData());
    // No cut PDF is left where the page was to go.
    QCOMPARE(QDir(folder).entryList({"*.pdf*"}, QDir::Files | QDir::Hidden), QStringList());
}

void TestKlvrToolRobustness::namesThatAreNoTextAreRefused_data()
{
    QTest::addColumn<QString>("which"); // the input or the output has the name
    QTest::addColumn<QString>("command");
    // Five commands are tried with a bad input name, but only three with a bad output name: info
    // writes no file, and klvr --print is given no output name.
    for (const char* command : {"thumbnail", "print", "export", "info", "klvr --print"})
        for (const char* which : {"input", "output"})
            if (QByteArray(which) == "input" || (QByteArray(command) != "info" && QByteArray(command) != "klvr --print"))
                QTest::addRow("%s, %s", command, which) << which << command;
}

// The names hold a byte that is not valid UTF-8. QProcess takes its arguments as QString and could
// not pass them on unchanged, so the test starts the program itself with fork and exec.
void TestKlvrToolRobustness::namesThatAreNoTextAreRefused()
{
    QFETCH(QString, which);
    QFETCH(QString, command);
    const QString folder = path("bytes-" + QString(QTest::currentDataTag()).replace(' ', '_').replace(',', '_'));
    QVERIFY(QDir().mkpath(folder));
    // Latin-1 bytes, no UTF-8; a file of the name Qt would make of them already exists.
    const QByteArray name = command == "export" && which == "output" ? QByteArray("s\xe9t") : QByteArray("job-\xe9.klvr");
    const QByteArray bad = rawPath(folder, name);
    const QString decoded = QFile::decodeName(bad);
    // Decoding and encoding must not lead back to the same bytes. This proves that `decoded` is a
    // different file, the one a program would hit if it took the name through QString.
    QVERIFY(QFile::encodeName(decoded) != bad);
    const QByteArray job = readBytes(path("job.klvr"));
    if (which == "input") {
        // The input is created with system calls, as QFile could not spell its name. O_EXCL makes
        // sure that it is new.
        const int fd = ::open(bad.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, job.constData(), size_t(job.size())), ssize_t(job.size()));
        ::close(fd);
    }
    // This decoy must keep its content: reading it or writing to it would mean that the tool had
    // confused the two names.
    QVERIFY(klvr::test::writeBytes(decoded, "unrelated"));
    // Arguments are handed over byte for byte.
    std::vector<QByteArray> argv;
    if (command == "klvr --print")
        argv = {QByteArray(KLVR_PROGRAM), "--print", bad};
    else if (command == "info")
        argv = {QByteArray(KLVR_TOOL), "info", bad};
    else if (which == "input")
        argv = {QByteArray(KLVR_TOOL), command.toUtf8(), bad, QFile::encodeName(folder + "/out")};
    else
        argv = {QByteArray(KLVR_TOOL), command.toUtf8(), QFile::encodeName(path("job.klvr")), bad};
    // The child's home folder. It is checked at the end, because klvr --print would put its page
    // there.
    QTemporaryDir home;
    int errPipe[2];
    QCOMPARE(::pipe(errPipe), 0);
    const pid_t child = ::fork();
    // The child ends in execv() or in _exit(127) and so never returns into the test framework. If
    // the program cannot be started, 127 fails the check for exit code 1 below.
    if (child == 0) {
        ::dup2(errPipe[1], 2);
        ::close(errPipe[0]);
        ::setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("CUPS_SERVER", "/no-such-server", 1);
        // execv() wants an array of writable pointers that ends with a null pointer. The pointers
        // lead into the byte arrays of argv, which live on until the program is replaced.
        std::vector<char*> raw;
        for (QByteArray& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ::close(errPipe[1]);
    QByteArray err;
    char buffer[4096];
    // The parent has closed its own writing end, so read() returns 0 once the child is gone; with
    // that end open the loop would wait forever. The pipe is emptied before waitpid(), since a
    // child facing a full pipe could not finish.
    for (ssize_t got; (got = ::read(errPipe[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, got);
    ::close(errPipe[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Asked first, because WEXITSTATUS means something only after a normal exit and not after a
    // signal.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
    // The name shown as it is, its foreign byte spelt out.
    const QString shown = folder + '/' + QString::fromUtf8(QByteArray(name).replace("\xe9", "\\xe9"));
    // The message must show the byte as four plain characters: backslash, x, e, 9.
    QVERIFY2(QString::fromUtf8(err).contains("the name '" + shown + "' is not text in the system's encoding (UTF-8)"),
             err.constData());
    // Nothing was written under another name, nor under the name asked.
    QCOMPARE(readBytes(decoded), QByteArray("unrelated"));
    QVERIFY(!QFileInfo::exists(folder + "/out"));
    if (which == "output") {
        struct stat info = {};
        // The raw name is looked up with a system call, for Qt cannot ask for it. lstat() would
        // find even a dangling link of that name.
        QVERIFY(::lstat(bad.constData(), &info) != 0);
    }
    QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList());
}

void TestKlvrToolRobustness::aNameAfterTheSeparatorIsAName_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name");
    // Options the toolkit takes for itself, and one it does not know.
    for (const char* how : {"print", "export", "thumbnail", "klvr --print"})
        for (const char* name : {"-reverse", "-style", "-platform", "-widgetcount", "-qwindowgeometry", "-x"})
            QTest::addRow("%s %s", how, name) << how << name;
}

// Everything after "--" must be taken as a file name, even if it looks like an option. The names
// are passed without a folder and the program is started in that folder, since a full path begins
// with a slash and would not look like an option at all.
void TestKlvrToolRobustness::aNameAfterTheSeparatorIsAName()
{
    QFETCH(QString, how);
    QFETCH(QString, name);
    const QString folder = path("dash-" + QString(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir().mkpath(folder));
    // thumbnail gets the workspace and so a name ending in .klvr; the other commands get a copy of
    // photo.png under the bare name, without an extension.
    const QString input = how == "thumbnail" ? name + ".klvr" : name;
    QVERIFY(QFile::copy(how == "thumbnail" ? path("job.klvr") : path("photo.png"), folder + '/' + input));
    QString output = how == "export" ? name + "-set" : name + ".out";
    Run run;
    if (how == "klvr --print") {
        // The folder is home and working folder at once: the relative input is found there, and
        // the finished page lands there too.
        run = runProgramPrint({"--print", "--", input}, folder);
        output = input + ".pdf";
    } else {
        QProcess tool;
        tool.setWorkingDirectory(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these two variables the tool can lean neither on an X display nor on a platform
        // chosen by the environment.
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        tool.setProcessEnvironment(env);
        tool.start(KLVR_TOOL, {how, "--", input, output});
        QVERIFY(tool.waitForFinished(60000));
        run = {tool.exitCode(), tool.readAllStandardOutput(), tool.readAllStandardError()};
    }
    QVERIFY2(run.exitCode == 0, run.err.constData());
    if (how == "export") {
        // An export set consists of the before, after and combined pictures.
        QCOMPARE(QDir(folder + '/' + output).entryList(QDir::Files).size(), 3);
    } else if (how == "klvr --print") {
        // The page goes into the home folder, named after the job.
        QVERIFY2(QFileInfo(folder + '/' + name + ".pdf").size() > 0, run.out.constData());
    } else {
        // size() is 0 for a file that does not exist, so this covers a missing file as well as an
        // empty one.
        QVERIFY(QFileInfo(folder + '/' + output).size() > 0);
    }
}

// Checks that the printed list and the names on disk agree, even when the job's name holds
// characters that have no UTF-8 form.
void TestKlvrToolRobustness::halfSurrogatePairsListedAsWritten()
{
    klvr::WorkspaceContent job;
    // The first half is followed by a plain b and the second stands alone, so neither completes a
    // pair. Each becomes one underscore, which gives a_b_.jpg.
    job.name = QStringLiteral("/home/ann/a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDFFF) + QStringLiteral(".jpg");
    for (QImage* p : {&job.original, &job.edited, &job.warpSource, &job.undoEdited})
        *p = klvr::test::filled(20, 10, Qt::red);
    job.mesh = std::make_unique<klvr::OffsetMesh>(20, 10);
    job.undoMesh = std::make_unique<klvr::OffsetMesh>(20, 10);
    QFile file(path("halves.klvr"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    klvr::Archive ar(&file, klvr::Archive::Store);
    QVERIFY(klvr::writeWorkspace(ar, klvr::sourceOf(job)));
    file.close();

    const Run run = RunTool({"export", path("halves.klvr"), path("halves")});
    QCOMPARE(run.exitCode, 0);
    // Every listed file exists under exactly that name's bytes.
    const QList<QByteArray> listed = run.out.trimmed().split('\n');
    QCOMPARE(listed.size(), 3);
    // The printed bytes go straight to stat() with no conversion to QString, which could hide a
    // difference between the list and the disk.
    for (const QByteArray& line : listed) {
        struct stat info = {};
        QVERIFY2(::stat(line.constData(), &info) == 0, line.constData());
    }
    QCOMPARE(QDir(path("halves")).entryList(QDir::Files, QDir::Name),
             QStringList({"after-a_b_.jpg", "before-a_b_.jpg", "combined-a_b_.jpg"}));
}

void TestKlvrToolRobustness::missingInputSaysItDoesNotExist_data()
{
    QTest::addColumn<QString>("command");
    for (const char* command : {"thumbnail", "print", "export", "info"})
        QTest::newRow(command) << command;
}

// A missing file must be told apart from a special one. Two wordings are accepted, but the message
// about devices and pipes is not.
void TestKlvrToolRobustness::missingInputSaysItDoesNotExist()
{
    QFETCH(QString, command);
    const QString missing = path("missing.klvr");
    // info takes an input only; the others also get an output, which must not come into being.
    const Run run = RunTool(command == "info" ? QStringList{command, missing} : QStringList{command, missing, path("never")});
    QCOMPARE(run.exitCode, 1);
    const QString line = LastErrorLine(run.err);
    QVERIFY2(line.contains("exist") || line.contains("there is no such file"), qPrintable(line));
    QVERIFY2(!line.contains("not a regular file"), qPrintable(line));
    QVERIFY(!QFileInfo::exists(path("never")));
}

// Qt warns on the error output when XDG_RUNTIME_DIR is not set. The variable is taken away here,
// and a successful print must still leave that output completely empty.
void TestKlvrToolRobustness::noRuntimeFolderWarning()
{
    QProcessEnvironment without;
    const Run run = RunTool({"print", path("photo.png"), path("runtime.pdf")}, without, [] { ::unsetenv("XDG_RUNTIME_DIR"); });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
}

// The test class has Q_OBJECT and is defined in a .cpp file, so its moc output is included below,
// after the class.
QTEST_MAIN(TestKlvrToolRobustness)
#include "test_klvr_tool_robustness.moc"

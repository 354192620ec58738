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
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using klvr::test::readBytes;
using klvr::test::LastErrorLine;
using klvr::test::RunTool;
using Run = klvr::test::ToolRun;

namespace {


// The tool run with its files limited to `bytes` each: writes past it fail as on a full disk.
Run runWithFileLimit(const QStringList& arguments, rlim_t bytes)
{
    return RunTool(arguments, {}, [bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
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

Stamp stampOf(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, readBytes(path), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace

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

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QTemporaryDir m_config;
};

void TestKlvrToolRobustness::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); // the tool inherits it
    klvr::WorkspaceContent job;
    job.name = QStringLiteral("/home/ann/job.jpg");
    QImage picture(240, 160, QImage::Format_RGB32);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x)
            picture.setPixel(x, y, qRgb(x, y, (x * y) % 256));
    for (QImage* p : {&job.original, &job.edited, &job.warpSource, &job.undoEdited})
        *p = picture;
    job.mesh = std::make_unique<klvr::OffsetMesh>(240, 160);
    job.undoMesh = std::make_unique<klvr::OffsetMesh>(240, 160);
    QFile file(path("job.klvr"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    klvr::Archive ar(&file, klvr::Archive::Store);
    QVERIFY(klvr::writeWorkspace(ar, klvr::sourceOf(job)));
    file.close();
    QVERIFY(klvr::test::writePicture(picture, path("photo.png"), "png"));
}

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
    const QString outDir = path("sizes/" + QString(QTest::currentDataTag()).replace(' ', '_'));
    QElapsedTimer timer;
    timer.start();
    const Run run = RunTool({"export", path("job.klvr"), outDir, option, size});
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        const QString file = outDir + (option == "--size" ? "/before-job.jpg" : "/combined-job.jpg");
        QCOMPARE(QImageReader(file).size(), QSize(size.section('x', 0, 0).toInt(), size.section('x', 1).toInt()));
        return;
    }
    QVERIFY2(LastErrorLine(run.err).startsWith("klvr-tool: " + reason), run.err.constData());
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFileInfo::exists(outDir));
    // Refused before any picture is made.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
}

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

void TestKlvrToolRobustness::fullDiskNeverCostsTheEarlierFile()
{
    QFETCH(QString, command);
    QFETCH(qint64, limit);
    const QString tag = QString(QTest::currentDataTag()).replace(' ', '_').replace(',', '_');
    const QString target = command == "print" ? path(tag + ".pdf") : path(tag);
    const QStringList files = command == "print"
                                  ? QStringList{target}
                                  : QStringList{target + "/before-job.jpg", target + "/after-job.jpg",
                                                target + "/combined-job.jpg"};
    // The earlier files of those names.
    if (command == "export")
        QVERIFY(QDir(m_dir.path()).mkdir(tag));
    QList<QByteArray> earlier;
    for (const QString& file : files) {
        QVERIFY(klvr::test::writeBytes(file, "earlier " + file.toUtf8()));
        earlier << readBytes(file);
    }
    qint64 bytes = limit;
    if (limit < 0) {
        // The size of the largest new file where the disk has room.
        const QString probe = command == "print" ? path(tag + "-probe.pdf") : path(tag + "-probe");
        QCOMPARE(RunTool({command, path("job.klvr"), probe}).exitCode, 0);
        bytes = QFileInfo(command == "print" ? probe : probe + "/combined-job.jpg").size() + limit;
    }
    const Run run = runWithFileLimit({command, path("job.klvr"), target}, rlim_t(bytes));
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(LastErrorLine(run.err).startsWith("klvr-tool: "), run.err.constData());
    QVERIFY2(LastErrorLine(run.err).contains(files.last() + ": the file is larger than the system allows"),
             run.err.constData());
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(readBytes(files[i]), earlier[i]);
    const QDir folder = QFileInfo(files.first()).dir();
    QCOMPARE(folder.entryList({QFileInfo(target).fileName() + "*", "*-job.jpg*"}, QDir::Files | QDir::Hidden).size(),
             files.size());
}

void TestKlvrToolRobustness::pipesAndDevicesAreRefusedAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" is the pipe
    QTest::addColumn<QString>("reason");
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
    QFile::remove(pipe);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString named;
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
    QVERIFY2(timer.elapsed() < 20000, "the tool waited");
    QCOMPARE(LastErrorLine(run.err), "klvr-tool: " + reason.arg(named));
    QVERIFY(!QFileInfo::exists(path("out")));
    QVERIFY(!QFileInfo::exists(path("out.pdf")));
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
}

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
    QFile::remove(config);
    if (earlierFile)
        QVERIFY(klvr::test::writeBytes(config, "[Settings]\nWMTopLeft=vorher\n\n[Recent File List]\nFile1=/x.jpg\n"));
    const Stamp before = stampOf(config);
    for (QString& argument : arguments) {
        if (argument != arguments.first() && !argument.startsWith('-'))
            argument = path(argument);
    }
    const Run run = RunTool(arguments);
    QVERIFY(run.exitCode == 0 || arguments.contains(path("missing.klvr")));
    QVERIFY(stampOf(config) == before);
    QCOMPARE(QDir(m_config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             earlierFile ? QStringList{QFileInfo(config).fileName()} : QStringList{});
}

void TestKlvrToolRobustness::controlCharactersInTheJobName()
{
    klvr::WorkspaceContent job;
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
    const QString name = "pho_to_1.jpg";
    QCOMPARE(QString::fromUtf8(run.out), QStringList({path("named/before-" + name), path("named/after-" + name),
                                                      path("named/combined-" + name)})
                                                 .join('\n')
                                             + '\n');
    QCOMPARE(QDir(path("named")).entryList(QDir::Files, QDir::Name),
             QStringList({"after-" + name, "before-" + name, "combined-" + name}));

    // info shows the name escaped, whole.
    const Run info = RunTool({"info", path("named.klvr")});
    QCOMPARE(info.exitCode, 0);
    QVERIFY2(info.out.contains(R"("name": "/home/ann/pho\u0000to\n1.jpg")"), info.out.constData());
}

QTEST_MAIN(TestKlvrToolRobustness)
#include "test_klvr_tool_robustness.moc"

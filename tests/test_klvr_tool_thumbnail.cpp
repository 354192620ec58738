// `klvr-tool thumbnail`, run as its own process with no display: the edited picture at the
// asked size, refusal of damaged files without any output, and the command line.
#include "document/WorkspaceFile.h"
#include "support/Fixtures.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using Run = klvr::test::ToolRun;
using klvr::test::RunTool;

namespace {

// The two colours differ in all three channels, so a thumbnail made from the original picture
// cannot pass the pixel checks against kEdited.
const QColor kOriginal(200, 30, 30);
const QColor kEdited(30, 160, 60);

// A w x h job whose edited picture differs from all the others.
QByteArray workspace(int w, int h)
{
    return klvr::test::workspaceBytes(klvr::test::plainJob(w, h, kOriginal, kEdited));
}

} // namespace

// The slots come in pairs where a _data function supplies rows: Qt Test runs the test function
// once per row, on the same object.
class TestKlvrToolThumbnail : public QObject {
    Q_OBJECT
private slots:
    void writesTheEditedPictureAtTheAskedSize_data();
    void writesTheEditedPictureAtTheAskedSize();
    void damagedFileWritesNothing_data();
    void damagedFileWritesNothing();
    void cutAnywhereWritesNothing();
    void wrongCommandLine_data();
    void wrongCommandLine();

private:
    // Shared by the whole class and deleted with the test object. Files therefore outlive a test
    // function, which is why the functions use their own names in it (job, damaged, cut).
    QTemporaryDir m_dir;
};

void TestKlvrToolThumbnail::writesTheEditedPictureAtTheAskedSize_data()
{
    QTest::addColumn<QSize>("job");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("expected");
    // The longer side takes the asked size and the other follows in proportion: 40 x 30 at 256
    // gives 30 * 256 / 40 = 192.
    QTest::newRow("landscape, default 256") << QSize(40, 30) << QStringList() << QSize(256, 192);
    QTest::newRow("portrait") << QSize(30, 40) << QStringList({"--size", "64"}) << QSize(48, 64);
    QTest::newRow("square, smaller") << QSize(50, 50) << QStringList({"--size", "10"}) << QSize(10, 10);
    // 3 * 100 / 400 is 0.75, which would become a height of 0 if the fraction were cut off.
    QTest::newRow("thin: short side at least 1") << QSize(400, 3) << QStringList({"--size", "100"}) << QSize(100, 1);
    // Also covers the joined form --size=6 and a result larger than the job.
    QTest::newRow("3 wide: bytes in the trailer") << QSize(3, 2) << QStringList({"--size=6"}) << QSize(6, 4);
    // 199 * 128 / 300 is 84.9, so rounding gives 85 where cutting would give 84.
    QTest::newRow("rounded, not cut") << QSize(300, 199) << QStringList({"--size", "128"}) << QSize(128, 85);
}

void TestKlvrToolThumbnail::writesTheEditedPictureAtTheAskedSize()
{
    QFETCH(QSize, job);
    QFETCH(QStringList, options);
    QFETCH(QSize, expected);
    const QString input = m_dir.filePath("job.klvr");
    const QString output = m_dir.filePath("job.png");
    // All rows write the same job.png. Without this, a picture left by the row before could be
    // read as the result of a run that wrote nothing.
    QFile::remove(output);
    QVERIFY(klvr::test::writeBytes(input, workspace(job.width(), job.height())));
    const Run run = RunTool(QStringList{"thumbnail"} + options + QStringList{input, output});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Success is silent on both streams. The failure tests rely on the opposite, one line on the
    // error stream.
    QVERIFY(run.out.isEmpty() && run.err.isEmpty());
    QImageReader reader(output);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage thumbnail = reader.read();
    QCOMPARE(thumbnail.size(), expected);
    // First pixel, last pixel and middle, so an unfilled edge shows up too. For the 100 x 1 row
    // these are (0, 0), (99, 0) and (50, 0).
    for (const QPoint p : {QPoint(0, 0), QPoint(expected.width() - 1, expected.height() - 1),
                           QPoint(expected.width() / 2, expected.height() / 2)})
        QCOMPARE(thumbnail.pixelColor(p).rgb(), kEdited.rgb());
}

void TestKlvrToolThumbnail::damagedFileWritesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: the input is a folder
    QTest::addColumn<QString>("reason");
    const QByteArray sound = workspace(5, 3);
    QTest::newRow("cut in the header") << sound.left(6) << "not a workspace file";
    QTest::newRow("cut in the edited picture") << sound.left(100) << "the file ends inside the edited picture";
    QTest::newRow("cut in a skipped block") << sound.left(sound.size() - 700) << "the file ends inside the undo mesh";
    QTest::newRow("cut in the frame state") << sound.left(sound.size() - 300) << "the file ends inside the frame state";
    QByteArray wrongSize = sound;
    // The sum is byte 83. Changing it from 5 to 6 leaves the file length as it was, so the refusal
    // has to come from the stated width not matching the job.
    wrongSize[8 + 4 + 18 + 8 + 45] = 6; // the edited picture's width
    QTest::newRow("edited picture of another size") << wrongSize << "the edited picture is 6 x 3 pixels";
    QTest::newRow("a folder") << QByteArray() << "it is a folder, not a file";
}

void TestKlvrToolThumbnail::damagedFileWritesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QString input = m_dir.filePath("damaged.klvr");
    // A folder cannot be given as bytes, so the empty row takes this branch, with a path of its
    // own that no other row writes as a file.
    if (bytes.isEmpty()) {
        input = m_dir.filePath("folder.klvr");
        QVERIFY(QDir().mkpath(input));
    } else {
        QVERIFY(klvr::test::writeBytes(input, bytes));
    }
    const QString output = m_dir.filePath("damaged.png");
    const Run run = RunTool({"thumbnail", input, output});
    // 1 stands for a file that cannot be used, 2 for a wrong command line; wrongCommandLine()
    // checks the latter.
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.count('\n'), 1);
    // Compares the beginning only, so the message may go on after the reason.
    QVERIFY2(run.err.startsWith(QStringLiteral("klvr-tool: %1: %2").arg(input, reason).toUtf8()), run.err.constData());
    QVERIFY(!QFile::exists(output));
    QCOMPARE(QDir(m_dir.path()).entryList({"damaged.png*"}), QStringList()); // no half-written file either
}

void TestKlvrToolThumbnail::cutAnywhereWritesNothing()
{
    // Every proper prefix of a sound file that still has its frame state cut, at seeded
    // random places: exit 1 and no output, never a picture of part of the file.
    const QByteArray sound = workspace(7, 5);
    // The seed changes from run to run and is part of the failure text, so a failing cut can be
    // repeated by putting that seed here.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QString input = m_dir.filePath("cut.klvr");
    const QString output = m_dir.filePath("cut.png");
    for (int round = 0; round < 8; ++round) {
        // bounded() excludes its argument, so at least 531 bytes are cut off. The lower end is 0,
        // which makes an empty file a possible case.
        const qsizetype size = random.bounded(sound.size() - 530); // the frame state is 526 bytes
        QVERIFY(klvr::test::writeBytes(input, sound.left(size)));
        const Run run = RunTool({"thumbnail", input, output});
        const QString where = QStringLiteral("seed %1: cut to %2 bytes").arg(seed).arg(size);
        QVERIFY2(run.exitCode == 1, qPrintable(where));
        QVERIFY2(!QFile::exists(output), qPrintable(where));
    }
}

void TestKlvrToolThumbnail::wrongCommandLine_data()
{
    // No test here creates a.klvr, so exit code 2 must come from the arguments and not from
    // reading the file.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no output") << QStringList({"thumbnail", "a.klvr"});
    QTest::newRow("size 0") << QStringList({"thumbnail", "--size", "0", "a.klvr", "a.png"});
    QTest::newRow("size too large") << QStringList({"thumbnail", "--size", "4001", "a.klvr", "a.png"});
    QTest::newRow("size not a number") << QStringList({"thumbnail", "--size", "big", "a.klvr", "a.png"});
    QTest::newRow("unknown option") << QStringList({"thumbnail", "--colour", "a.klvr", "a.png"});
}

void TestKlvrToolThumbnail::wrongCommandLine()
{
    QFETCH(QStringList, arguments);
    const Run run = RunTool(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err.count('\n'), 1);
    // The path is relative, so this looks in the working folder of the test itself and not in
    // m_dir.
    QVERIFY(!QFile::exists("a.png"));
}

// Sets up a QCoreApplication, so the test process needs no display either.
QTEST_GUILESS_MAIN(TestKlvrToolThumbnail)
#include "test_klvr_tool_thumbnail.moc"

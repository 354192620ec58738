// `klvr-tool film`, run as its own process with no display: the film of a workspace at the
// asked length and size, and a wrong command line refused clearly with nothing written.
#include "document/KelvaraDoc.h"
#include "support/BasicFrameState.h"
#include "support/FilmSupport.h"
#include "support/ScriptedCorePrompt.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using klvr::test::RunTool;
using klvr::test::meanDifference;

namespace {

using klvr::test::kCodecTolerance;

} // namespace

// The tests share one workspace, saved by initTestCase(), and one output folder, m_out. A test
// that writes a film deletes it as its last step, because the refusal tests compare the whole
// folder with an empty list. Qt Test calls each _data() function before the test of the same name,
// then runs that test once for each row.
class TestKlvrToolFilm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void writesTheFilm_data();
    void writesTheFilm();
    void gifLoopsForTheLength();
    void wrongCommandLine_data();
    void wrongCommandLine();
    void unreadableInput();

private:
    // Hidden entries count too, so a temporary file with a leading dot left behind by the tool
    // also fails the comparison.
    QStringList written() const
    {
        return QDir(m_out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Holds the workspace, apart from m_out, so that the input never shows up in written().
    QTemporaryDir m_dir;
    QTemporaryDir m_out;
    // The frame and the prompt are declared before m_job, so they are destroyed after the document
    // that was built with them.
    klvr::test::BasicFrameState m_frame;
    klvr::test::ScriptedCorePrompt m_prompt;
    std::unique_ptr<CKelvaraDoc> m_job;
    QString m_workspace;
};

void TestKlvrToolFilm::initTestCase()
{
    // The document stays in memory after it is saved: its original and edited pictures are what
    // the decoded frames are compared with.
    m_job = klvr::test::warpedJob(QSize(120, 90), m_frame, m_prompt, false);
    QVERIFY(m_job);
    m_workspace = m_dir.filePath(QStringLiteral("job.klvr"));
    QVERIFY(m_job->SaveWorkspaceAs(m_workspace));
}

void TestKlvrToolFilm::writesTheFilm_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("endsEdited");
    // 3 s at 25 frames a second make 75 frames.
    QTest::newRow("defaults: 3 s at 25, there and back") << QStringList() << 75 << QSize(120, 90) << false;
    QTest::newRow("one way") << QStringList{"--one-way"} << 75 << QSize(120, 90) << true;
    // 1.5 s at 12 frames a second make 18 frames, and width 60, half of 120, takes the height from
    // 90 to 45. Both spellings of an option, with a blank and with an equals sign, are used here.
    QTest::newRow("length, rate, width") << QStringList{"--seconds", "1.5", "--fps=12", "--width", "60", "--one-way"} << 18
                                        << QSize(60, 45) << true;
    QTest::newRow("width above the job: working size") << QStringList{"--width", "500", "--seconds", "1"} << 25
                                                       << QSize(120, 90) << false;
}

void TestKlvrToolFilm::writesTheFilm()
{
    QFETCH(QStringList, options);
    QFETCH(int, frames);
    QFETCH(QSize, size);
    QFETCH(bool, endsEdited);
    // The extension in capitals must be accepted just like the lower-case one.
    const QString target = m_out.filePath(QStringLiteral("film.WEBM"));
    const auto run = RunTool(QStringList{QStringLiteral("film")} + options + QStringList{m_workspace, target});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.out.isEmpty());
    QCOMPARE(written(), QStringList{QStringLiteral("film.WEBM")});
    const std::vector<QImage> decoded = klvr::test::decodeWebm(target);
    QCOMPARE(int(decoded.size()), frames);
    // The count compared above is at least 18 in each row and a mismatch ends the test there, so
    // front() and back() have a frame to return.
    QCOMPARE(decoded.front().size(), size);
    // The job's pictures are 120 x 90, so they are brought to the row's exact size before they can
    // be compared with a frame.
    const auto sized = [&](const QImage& picture) {
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    QVERIFY(meanDifference(decoded.front(), sized(*m_job->original())) <= kCodecTolerance);
    // A film there and back ends on the original again, a one-way film on the edited picture.
    const QImage& last = endsEdited ? *m_job->edited() : *m_job->original();
    const QImage& other = endsEdited ? *m_job->original() : *m_job->edited();
    const double toLast = meanDifference(decoded.back(), sized(last));
    // The last frame must be nearer to the picture it should end on than to the other one. Only
    // one-way films must also keep within the codec's tolerance there.
    QVERIFY2(toLast < meanDifference(decoded.back(), sized(other)), qPrintable(QString::number(toLast)));
    if (endsEdited)
        QVERIFY(toLast <= kCodecTolerance);
    QVERIFY(QFile::remove(target));
}

void TestKlvrToolFilm::gifLoopsForTheLength()
{
    const QString target = m_out.filePath(QStringLiteral("film.gif"));
    const auto run = RunTool({QStringLiteral("film"), QStringLiteral("--seconds=2"), m_workspace, target});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QImageReader reader(target);
    QCOMPARE(reader.format(), QByteArray("gif"));
    QCOMPARE(reader.size(), QSize(120, 90));
    // QImageReader reports -1 for an animation that repeats without end.
    QCOMPARE(reader.loopCount(), -1);
    int total = 0;
    QImage first;
    // read() fails after the last frame, which ends the loop. The delays are in milliseconds, so
    // --seconds=2 must add up to 2000 over all frames, however many there are.
    for (QImage picture; reader.read(&picture);) {
        if (first.isNull())
            first = picture;
        total += reader.nextImageDelay();
    }
    QCOMPARE(total, 2000);
    QVERIFY(meanDifference(first, *m_job->original()) <= klvr::test::kGifTolerance);
    QVERIFY(QFile::remove(target));
}

// IN and a leading OUT stand for paths that are known only at run time; wrongCommandLine() puts
// them in. The message is the part of the last error line that must appear.
void TestKlvrToolFilm::wrongCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString out = QStringLiteral("OUT");
    QTest::newRow("no output") << QStringList{"film", "IN"} << "film takes an input and an output";
    QTest::newRow("extension mp4") << QStringList{"film", "IN", out + ".mp4"} << "a film is written as .webm or .gif";
    QTest::newRow("no extension") << QStringList{"film", "IN", out} << "a film is written as .webm or .gif";
    QTest::newRow("webp") << QStringList{"film", "IN", out + ".webp"} << "a film is written as .webm or .gif";
    QTest::newRow("seconds 0") << QStringList{"film", "--seconds", "0", "IN", out + ".webm"} << "--seconds wants a number from 1 to 60 (not '0')";
    QTest::newRow("seconds word") << QStringList{"film", "--seconds=long", "IN", out + ".webm"} << "--seconds wants a number from 1 to 60 (not 'long')";
    QTest::newRow("fps 100") << QStringList{"film", "--fps", "100", "IN", out + ".gif"} << "--fps wants a number from 5 to 50 (not '100')";
    QTest::newRow("fps fraction") << QStringList{"film", "--fps", "2.5", "IN", out + ".gif"} << "--fps wants a number from 5 to 50 (not '2.5')";
    QTest::newRow("width 3") << QStringList{"film", "--width", "3", "IN", out + ".webm"} << "--width wants a number from 16 to 65535 (not '3')";
    QTest::newRow("unknown option") << QStringList{"film", "--height", "3", "IN", out + ".webm"} << "Unknown option 'height'.";
    QTest::newRow("option without value") << QStringList{"film", "IN", out + ".webm", "--fps"} << "Missing value after '--fps'.";
}

void TestKlvrToolFilm::wrongCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    for (QString& argument : arguments) {
        // IN must match whole, but OUT only as a beginning, so that OUT.mp4 keeps its extension
        // and becomes a file of that name in m_out.
        if (argument == QLatin1String("IN"))
            argument = m_workspace;
        else if (argument.startsWith(QLatin1String("OUT")))
            argument = m_out.filePath(argument);
    }
    const auto run = RunTool(arguments);
    // Exit code 2 stands for a wrong command line; a file that cannot be read or written gives 1,
    // as unreadableInput() expects.
    QCOMPARE(run.exitCode, 2);
    const QString line = klvr::test::LastErrorLine(run.err);
    QVERIFY2(line.contains(message), qPrintable(line));
    QVERIFY(line.startsWith(QLatin1String("klvr-tool: ")));
    QCOMPARE(written(), QStringList());
}

void TestKlvrToolFilm::unreadableInput()
{
    const auto run = RunTool({QStringLiteral("film"), m_dir.filePath(QStringLiteral("missing.klvr")),
                              m_out.filePath(QStringLiteral("f.webm"))});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.err.isEmpty());
    QCOMPARE(written(), QStringList());
    // A folder that does not exist: the reason names the film.
    const QString target = m_dir.filePath(QStringLiteral("none/f.webm"));
    const auto noFolder = RunTool({QStringLiteral("film"), m_workspace, target});
    QCOMPARE(noFolder.exitCode, 1);
    QVERIFY2(klvr::test::LastErrorLine(noFolder.err).contains(target), noFolder.err.constData());
}

QTEST_MAIN(TestKlvrToolFilm)
#include "test_klvr_tool_film.moc"

// The before-to-after film: its time line, its frames against the job rendered with a share
// of its displacement, the WebM and GIF files decoded again, and cancelled or failed films
// that leave nothing behind.
#include "document/KelvaraDoc.h"
#include "film/FilmExport.h"
#include "film/FilmFrames.h"
#include "film/FilmTiming.h"
#include "support/BasicFrameState.h"
#include "support/FilmSupport.h"
#include "support/ScriptedCorePrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace klvr;
using klvr::test::kCodecTolerance;
using klvr::test::kGifTolerance;
using klvr::test::meanDifference;

// Tests the film module from its time line up to the files it writes. initTestCase builds two
// warped jobs that the tests share. The tests get the amount for each frame number from amountAt,
// build pictures for those amounts with FilmFrames, and compare them with
// test::renderedWithDisplacement as the independent reference. The file tests pass the frames
// through writeFilm, decode the result and compare again, this time within a codec tolerance. The
// shared jobs are only read; the test that needs to change a job makes its own.
class TestFilm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void timeLine_data();
    void timeLine();
    void framesFollowTheDisplacement_data();
    void framesFollowTheDisplacement();
    void paintedPixelsFadeIn();
    void reBasedJobStartsFromTheOriginal();
    void webmDecodesToTheFrames_data();
    void webmDecodesToTheFrames();
    void gifShowsTheFilm();
    void smallerFilmKeepsTheAspect();
    void cancelledFilmLeavesNothing_data();
    void cancelledFilmLeavesNothing();
    void failedFilmLeavesNothing();
    void extensionChoosesTheFormat_data();
    void extensionChoosesTheFormat();

private:
    // The jobs are built with this frame state and prompt. Members are destroyed in reverse order,
    // so declaring these two first lets them outlive both jobs.
    test::BasicFrameState m_frame;
    test::ScriptedCorePrompt m_prompt;
    std::unique_ptr<CKelvaraDoc> m_job;     // 160 x 120, warped
    std::unique_ptr<CKelvaraDoc> m_painted; // the same with a painted line
    QTemporaryDir m_dir;
};

void TestFilm::initTestCase()
{
    // The last argument decides whether a painted line is added; otherwise the two jobs are made
    // alike. QVERIFY returns from the function on failure, so the check below also guards the
    // dereferences after it, and Qt Test runs no test function once initTestCase has failed.
    m_job = test::warpedJob(QSize(160, 120), m_frame, m_prompt, false);
    m_painted = test::warpedJob(QSize(160, 120), m_frame, m_prompt, true);
    QVERIFY(m_job && m_painted);
    // The job moves visibly: its half-way picture is further from both ends than twice the
    // codec's error, so a decoded frame within that error tells its amount.
    QVERIFY(meanDifference(test::renderedWithDisplacement(*m_job, 0.5), *m_job->original()) > 2 * kCodecTolerance);
    QVERIFY(meanDifference(test::renderedWithDisplacement(*m_job, 0.5), *m_job->edited()) > 2 * kCodecTolerance);
}

// Each count is seconds times frames per second, for example 7.5 * 30 = 225. The rows mix odd and
// even counts because only an odd count has a frame exactly in the middle, and the 5-frame film is
// too short for several checks that timeLine makes conditional.
void TestFilm::timeLine_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("fps");
    QTest::addColumn<bool>("thereAndBack");
    QTest::addColumn<int>("count");
    QTest::newRow("3 s at 25, one way") << 3.0 << 25 << false << 75;
    QTest::newRow("3 s at 25, there and back") << 3.0 << 25 << true << 75;
    QTest::newRow("2 s at 10, one way (even count)") << 2.0 << 10 << false << 20;
    QTest::newRow("1 s at 5, there and back") << 1.0 << 5 << true << 5;
    QTest::newRow("7.5 s at 30, there and back") << 7.5 << 30 << true << 225;
    QTest::newRow("60 s at 50, one way") << 60.0 << 50 << false << 3000;
}

// Checks the amounts as a pure function of frame number, frame count and direction, with no
// pictures involved. Checks that need a hold or a gradual slope are skipped for short films, so
// the 5-frame row tests the range, the rising leg and that the edited picture is reached at all.
void TestFilm::timeLine()
{
    QFETCH(double, seconds);
    QFETCH(int, fps);
    QFETCH(bool, thereAndBack);
    QFETCH(int, count);
    film::FilmOptions options;
    options.seconds = seconds;
    options.framesPerSecond = fps;
    options.thereAndBack = thereAndBack;
    QCOMPARE(film::frameCount(options), count);
    QCOMPARE(film::amountAt(0, count, thereAndBack), 0.0);
    // Holds at each end: the first frames show the original, frames at the turn the edited picture.
    if (count >= 12)
        QCOMPARE(film::amountAt(1, count, thereAndBack), 0.0);
    // Counts the frames that show exactly the edited picture. The comparison is exact on purpose:
    // frames at the turn must reach 1.0 itself, not a value close to it.
    int atOne = 0;
    for (int i = 0; i < count; ++i) {
        const double a = film::amountAt(i, count, thereAndBack);
        QVERIFY2(a >= 0.0 && a <= 1.0, qPrintable(QString::number(i)));
        atOne += a == 1.0;
        // The rising leg is checked up to count / 2 and the falling leg from count * 2 / 3 + 2 on.
        // With 75 frames that is up to frame 37 and from frame 52; the stretch between them, which
        // contains the hold at the turn, is left out of the order checks. With 5 frames no index
        // is above 4, so the falling leg is not checked.
        if (thereAndBack) {
            // Up, then down, never back and forth within a leg.
            if (i > 0 && i <= count / 2)
                QVERIFY(a >= film::amountAt(i - 1, count, true));
            if (i > count * 2 / 3 + 1)
                QVERIFY(a <= film::amountAt(i - 1, count, true));
        } else {
            // The test for i == 0 comes first so that amountAt is not asked for frame -1.
            QVERIFY(i == 0 || a >= film::amountAt(i - 1, count, false));
            // Eased and symmetric: the way back in time is the way there, mirrored.
            QVERIFY(qAbs(a + film::amountAt(count - 1 - i, count, false) - 1.0) < 1e-9);
        }
    }
    QVERIFY(atOne >= 1);
    if (!thereAndBack) {
        QCOMPARE(film::amountAt(count - 1, count, false), 1.0);
        // With an odd count the middle frame is its own mirror image, so symmetry forces 0.5: for
        // 75 frames, frame 37 pairs with 74 - 37 = 37. With 20 frames the middle falls between
        // frames 9 and 10, and no frame has to be at 0.5.
        if (count % 2 == 1)
            QCOMPARE(film::amountAt(count / 2, count, false), 0.5);
    } else {
        if (count >= 20)
            QVERIFY(film::amountAt(count - 1, count, true) < 0.1); // the loop comes back
        // This frame lies a twelfth of the film past the middle and must still be inside the hold
        // on the edited picture: for 75 frames it is 37 + 6 = 43, for 225 it is 112 + 18 = 130.
        if (count >= 12)
            QCOMPARE(film::amountAt(count / 2 + count / 12, count, true), 1.0);
    }
    // Eased: the first step out of the hold is smaller than the steps in the middle.
    if (count >= 20) {
        // Ends on the last frame of the opening hold, so start + 1 is the first frame with an
        // amount above 0. The loop needs no bound because the checks above have shown that some
        // frame reaches 1.0.
        int start = 0;
        while (film::amountAt(start + 1, count, thereAndBack) == 0.0)
            ++start;
        const double first = film::amountAt(start + 1, count, thereAndBack);
        // Finds the first frame at 0.5 or more; the step into it stands for the speed in the
        // middle of the leg. An even pace would make both steps equal and fail the strict
        // comparison.
        int middle = start;
        while (film::amountAt(middle, count, thereAndBack) < 0.5)
            ++middle;
        const double central = film::amountAt(middle, count, thereAndBack) - film::amountAt(middle - 1, count, thereAndBack);
        QVERIFY2(first < central, qPrintable(QStringLiteral("%1 %2").arg(first).arg(central)));
    }
}

void TestFilm::framesFollowTheDisplacement_data()
{
    QTest::addColumn<double>("amount");
    for (const double amount : {0.1, 0.25, 0.5, 0.75, 0.9})
        QTest::newRow(qPrintable(QString::number(amount))) << amount;
}

// The two ends are compared with the job's own pictures and the amounts between them with a fresh
// rendering. The comparisons are exact because no codec is involved yet.
void TestFilm::framesFollowTheDisplacement()
{
    QFETCH(double, amount);
    const film::FilmFrames frames(*m_job);
    QCOMPARE(frames.frame(0.0), *m_job->original());
    QCOMPARE(frames.frame(1.0), *m_job->edited());
    // Byte for byte the job drawn with that share of its displacement.
    QCOMPARE(frames.frame(amount), test::renderedWithDisplacement(*m_job, amount));
}

void TestFilm::paintedPixelsFadeIn()
{
    const film::FilmFrames frames(*m_painted);
    QCOMPARE(frames.frame(0.0), *m_painted->original());
    QCOMPARE(frames.frame(1.0), *m_painted->edited());
    // A painted pixel (the line's start lies on the picture's plain part) goes from the
    // warped picture toward the paint by the amount.
    const QPoint p(160 / 5, 120 / 5);
    // The expected value is the half-warped picture plus half of the change that paint makes on
    // the fully warped picture. If green is 100 under the half warp and 120 under the full warp,
    // that gives 100 + (200 - 120) / 2 = 140. Integer division drops a half, hence the tolerance
    // of 1.
    const QImage half = frames.frame(0.5);
    const QRgb under = test::renderedWithDisplacement(*m_painted, 0.5).pixel(p);
    const QRgb fullyUnder = test::renderedWithDisplacement(*m_painted, 1.0).pixel(p);
    const QRgb paint = m_painted->edited()->pixel(p);
    QCOMPARE(paint, qRgb(20, 200, 40));
    QVERIFY(qAbs(qGreen(half.pixel(p)) - (qGreen(under) + (200 - qGreen(fullyUnder)) / 2)) <= 1);
    QVERIFY(qAbs(qRed(half.pixel(p)) - (qRed(under) + (20 - qRed(fullyUnder)) / 2)) <= 1);
    // Away from the paint, the frame is the warp alone.
    const QImage rendered = test::renderedWithDisplacement(*m_painted, 0.5);
    // Compares the lower half, rows 60 to 119, byte for byte, so paint blending must not touch
    // pixels that carry no paint.
    QCOMPARE(half.copy(0, 60, 160, 60), rendered.copy(0, 60, 160, 60));
}

// A local frame state is used so that switching m_bRebase does not reach the jobs the other tests
// share. The frames between the ends are judged by their distance from both ends rather than
// against a rendering, because the mesh alone no longer describes the whole way from the original.
void TestFilm::reBasedJobStartsFromTheOriginal()
{
    // After a re-base the warp source holds the earlier warps and the mesh only the later ones.
    test::BasicFrameState frame;
    const auto doc = test::warpedJob(QSize(160, 120), frame, m_prompt, false);
    // The flag is on just while the snapshot is taken, so the later warp calls run without it. The
    // comparison after it proves that the re-base took place; without it the rest would only
    // repeat the ordinary case.
    frame.m_bRebase = true;
    doc->TakeUndoSnapshot();
    frame.m_bRebase = false;
    QVERIFY(*doc->warpSource() != *doc->original());
    // Ten overlapping drags, each 3 pixels left and 4 down, starting at x = 100, 97 and so on to
    // 73. They give the mesh displacement of its own on top of what the warp source already holds.
    for (int i = 0; i < 10; ++i)
        doc->warp(QPoint(100 - i * 3, 40), QPoint(97 - i * 3, 44), 60, DistortDrag);
    doc->finishWarpStroke();
    const film::FilmFrames frames(*doc);
    QCOMPARE(frames.frame(0.0), *doc->original());
    QCOMPARE(frames.frame(1.0), *doc->edited());
    // Near either end the frames are near that end; half way, between both.
    const double ends = meanDifference(*doc->original(), *doc->edited());
    QVERIFY(meanDifference(frames.frame(0.02), *doc->original()) < ends / 10);
    QVERIFY(meanDifference(frames.frame(0.98), *doc->edited()) < ends / 10);
    const QImage half = frames.frame(0.5);
    QVERIFY(meanDifference(half, *doc->original()) < ends);
    QVERIFY(meanDifference(half, *doc->edited()) < ends);
    // A plain jump from one end to the other would pass the upper bounds, so the half-way picture
    // must also be clearly away from both ends.
    QVERIFY(meanDifference(half, *doc->original()) > ends / 5);
    QVERIFY(meanDifference(half, *doc->edited()) > ends / 5);
}

void TestFilm::webmDecodesToTheFrames_data()
{
    QTest::addColumn<bool>("thereAndBack");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("fps");
    QTest::newRow("one way, 3 s at 25") << false << 3.0 << 25;
    QTest::newRow("there and back, 3 s at 25") << true << 3.0 << 25;
    QTest::newRow("one way, 2 s at 10") << false << 2.0 << 10;
}

// Writes each film in full, decodes it and holds every decoded frame against the job at that
// frame's amount. A frame that is dropped, doubled or out of order shows up as a wrong count or as
// an error above the tolerance.
void TestFilm::webmDecodesToTheFrames()
{
    QFETCH(bool, thereAndBack);
    QFETCH(double, seconds);
    QFETCH(int, fps);
    film::FilmOptions options;
    options.thereAndBack = thereAndBack;
    options.seconds = seconds;
    options.framesPerSecond = fps;
    // Direction and rate go into the name, giving film-0-25.webm, film-1-25.webm and
    // film-0-10.webm, so rows that share m_dir do not overwrite one another.
    const QString path = m_dir.filePath(QStringLiteral("film-%1-%2.webm").arg(thereAndBack).arg(fps));
    int told = 0;
    QString reason;
    const film::FilmFrames frames(*m_job);
    // Returning false cancels the film, so a wrong total turns the result into something other
    // than Written. The last value stored in told must be the full count, which shows that the
    // final frame is reported too.
    QCOMPARE(film::writeFilm(frames, path, options, [&](int done, int total) {
                 told = done;
                 return total == film::frameCount(options);
             }, &reason),
             film::FilmResult::Written);
    const int count = film::frameCount(options);
    QCOMPARE(told, count);
    const std::vector<QImage> decoded = test::decodeWebm(path);
    QCOMPARE(int(decoded.size()), count);
    QCOMPARE(decoded.front().size(), QSize(160, 120));
    QVERIFY2(meanDifference(decoded.front(), *m_job->original()) <= kCodecTolerance,
             qPrintable(QString::number(meanDifference(decoded.front(), *m_job->original()))));
    // Every frame is the job at its frame's amount, and nearer to it than to its neighbours'.
    for (int i = 0; i < count; ++i) {
        const double amount = film::amountAt(i, count, thereAndBack);
        const QImage expected = test::renderedWithDisplacement(*m_job, amount);
        // At amount 1.0 the reference is the edited picture itself, so the frames of the hold are
        // compared with what the user sees in the job.
        const double error = meanDifference(decoded[std::size_t(i)], amount == 1.0 ? *m_job->edited() : expected);
        QVERIFY2(error <= kCodecTolerance, qPrintable(QStringLiteral("frame %1 at %2: %3").arg(i).arg(amount).arg(error)));
    }
    const int middle = count / 2;
    if (!thereAndBack) {
        QVERIFY(meanDifference(decoded.back(), *m_job->edited()) <= kCodecTolerance);
        // Only the 75-frame film has a middle frame at exactly 0.5; the 20-frame row skips this.
        // The frame must be at least twice as near to the half-way picture as to either end.
        if (count % 2 == 1) {
            QCOMPARE(film::amountAt(middle, count, false), 0.5);
            const QImage half = test::renderedWithDisplacement(*m_job, 0.5);
            const double toHalf = meanDifference(decoded[std::size_t(middle)], half);
            QVERIFY(toHalf < meanDifference(decoded[std::size_t(middle)], *m_job->original()) / 2);
            QVERIFY(toHalf < meanDifference(decoded[std::size_t(middle)], *m_job->edited()) / 2);
        }
    } else {
        QVERIFY(meanDifference(decoded[std::size_t(middle + count / 12)], *m_job->edited()) <= kCodecTolerance);
        QVERIFY(meanDifference(decoded.back(), test::renderedWithDisplacement(*m_job, film::amountAt(count - 1, count, true)))
                <= kCodecTolerance);
    }
    // The folder still holds the finished films of earlier rows, so the check looks only for names
    // containing "staged", hidden files included.
    QVERIFY(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("staged")).isEmpty());
}

void TestFilm::gifShowsTheFilm()
{
    film::FilmOptions options; // 3 s at 25, there and back
    const QString path = m_dir.filePath(QStringLiteral("film.gif"));
    QString reason;
    // An empty progress function is accepted and the film runs to its end. The temporary
    // FilmFrames lives until the whole expression is done, which covers the call.
    QCOMPARE(film::writeFilm(film::FilmFrames(*m_job), path, options, {}, &reason), film::FilmResult::Written);
    QImageReader reader(path);
    QVERIFY(reader.supportsAnimation());
    QCOMPARE(reader.loopCount(), -1); // for ever
    std::vector<QImage> pictures;
    int total = 0;
    std::vector<int> starts;
    // starts[k] is the time in milliseconds at which picture k appears, so it is stored before
    // that picture's own delay is added to total.
    for (QImage picture; reader.read(&picture);) {
        starts.push_back(total);
        pictures.push_back(picture.convertToFormat(QImage::Format_RGB32));
        total += reader.nextImageDelay();
    }
    // The whole film lasts its length; equal frames are one frame shown longer.
    QCOMPARE(total, 3000);
    const int count = film::frameCount(options);
    // Merging equal frames must make the GIF shorter than 75 pictures, but the moving part must
    // survive: at least 38 have to remain.
    QVERIFY(int(pictures.size()) < count);
    QVERIFY(int(pictures.size()) > count / 2);
    // Finds the picture on screen at a film frame's time, since merged frames break the match
    // between index and frame. Frame 43 at 25 per second is at 1720 ms, and the last picture that
    // starts no later than that is returned. The size check above makes sure there is at least one
    // picture.
    const auto shownAt = [&](int frame) {
        const int ms = int(std::lround(frame * 1000.0 / options.framesPerSecond));
        std::size_t k = 0;
        while (k + 1 < starts.size() && starts[k + 1] <= ms)
            ++k;
        return pictures[k];
    };
    QVERIFY2(meanDifference(shownAt(0), *m_job->original()) <= kGifTolerance, qPrintable(QString::number(meanDifference(shownAt(0), *m_job->original()))));
    QVERIFY(meanDifference(shownAt(count / 2 + count / 12), *m_job->edited()) <= kGifTolerance);
    const QImage quarter = test::renderedWithDisplacement(*m_job, film::amountAt(count / 3, count, true));
    QVERIFY(meanDifference(shownAt(count / 3), quarter) <= kGifTolerance);
}

// Only the width is set, and the height follows from the job: 120 * 80 / 160 = 60. One second at
// the default 25 frames per second gives 25 frames. Passing nullptr for the reason is allowed.
void TestFilm::smallerFilmKeepsTheAspect()
{
    film::FilmOptions options;
    options.width = 80;
    options.seconds = 1;
    const QString path = m_dir.filePath(QStringLiteral("small.webm"));
    QCOMPARE(film::writeFilm(film::FilmFrames(*m_job), path, options, {}, nullptr), film::FilmResult::Written);
    const std::vector<QImage> decoded = test::decodeWebm(path);
    QCOMPARE(int(decoded.size()), 25);
    QCOMPARE(decoded.front().size(), QSize(80, 60));
    const QImage small = m_job->original()->scaled(80, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(meanDifference(decoded.front(), small) <= kCodecTolerance, qPrintable(QString::number(meanDifference(decoded.front(), small))));
}

// The default film has 75 frames, so cancelling at 75 refuses the very last one, when all the
// pictures have been handled but the film must still not appear.
void TestFilm::cancelledFilmLeavesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("cancelAt");
    QTest::newRow("webm, first frame") << QStringLiteral("c.webm") << 1;
    QTest::newRow("webm, half way") << QStringLiteral("c.webm") << 40;
    QTest::newRow("webm, last frame") << QStringLiteral("c.webm") << 75;
    QTest::newRow("gif, half way") << QStringLiteral("c.gif") << 40;
    QTest::newRow("gif, last frame") << QStringLiteral("c.gif") << 75;
}

void TestFilm::cancelledFilmLeavesNothing()
{
    QFETCH(QString, name);
    QFETCH(int, cancelAt);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const film::FilmFrames frames(*m_job);
    int asked = 0;
    // Counts the calls and returns false as soon as done reaches cancelAt. That asked equals
    // cancelAt shows one call for each frame, starting with done = 1, and none after the refusal.
    QCOMPARE(film::writeFilm(frames, path, {}, [&](int done, int) { return ++asked, done < cancelAt; }, nullptr),
             film::FilmResult::Cancelled);
    QCOMPARE(asked, cancelAt);
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // An earlier film of that name stays as it was.
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier film");
    earlier.close();
    QCOMPARE(film::writeFilm(frames, path, {}, [&](int done, int) { return done < cancelAt; }, nullptr),
             film::FilmResult::Cancelled);
    // The list must hold the earlier film and nothing beside it, and its content is read back
    // because an overwritten file would have the same name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier film"));
}

// Covers a target folder that does not exist and an extension with no format. The closing check
// lists folders as well, so writeFilm must not create "missing" either.
void TestFilm::failedFilmLeavesNothing()
{
    QTemporaryDir dir;
    QString reason;
    const film::FilmFrames frames(*m_job);
    QCOMPARE(film::writeFilm(frames, dir.filePath(QStringLiteral("missing/f.webm")), {}, {}, &reason),
             film::FilmResult::Failed);
    QVERIFY(!reason.isEmpty());
    // Cleared so that the text checked next can only come from the second call.
    reason.clear();
    QCOMPARE(film::writeFilm(frames, dir.filePath(QStringLiteral("f.mp4")), {}, {}, &reason), film::FilmResult::Failed);
    QVERIFY2(reason.contains(QLatin1String(".webm")), qPrintable(reason));
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// Only the last suffix of the file name counts, in any letter case. A suffix in a folder name or
// before another suffix gives no format.
void TestFilm::extensionChoosesTheFormat_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format"); // -1: none
    QTest::newRow("webm") << "a/b.webm" << int(film::FilmFormat::WebM);
    QTest::newRow("WEBM") << "b.WEBM" << int(film::FilmFormat::WebM);
    QTest::newRow("gif") << "c.gif" << int(film::FilmFormat::Gif);
    QTest::newRow("Gif") << "c.Gif" << int(film::FilmFormat::Gif);
    QTest::newRow("mp4") << "d.mp4" << -1;
    QTest::newRow("none") << "film" << -1;
    QTest::newRow("webm in the folder only") << "x.webm/film" << -1;
    QTest::newRow("webm.png") << "y.webm.png" << -1;
}

void TestFilm::extensionChoosesTheFormat()
{
    QFETCH(QString, path);
    QFETCH(int, format);
    const auto found = film::formatForPath(path);
    QCOMPARE(found ? int(*found) : -1, format);
}

// Supplies main() with an application object and runs the slots. The class with Q_OBJECT is
// defined in this .cpp file, so the generated .moc has to be included after it.
QTEST_MAIN(TestFilm)
#include "test_film.moc"

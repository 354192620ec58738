// The face service with a finder the test stands in for: the finder is made on the service's
// thread when the first picture is asked about, once; answers come back in turn as signals on
// the asking thread; a missing model is reported by its kind, naming the package.
#include "face/FaceService.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <new>

using namespace klvr::face;

namespace {

// A finder that reports one face per request, its box's width telling the picture's width.
class WidthFinder : public FaceFinder {
public:
    std::vector<Face> find(const QImage& picture) override
    {
        if (picture.width() == 13)
            throw std::bad_alloc();
        if (picture.width() == 7)
            return {};
        Face face;
        face.box = QRectF(1, 2, picture.width(), picture.height());
        face.points.fill(QPointF(picture.width() / 2.0, picture.height() / 2.0));
        return {face};
    }
};

// What the makers saw: how often they ran and on which thread.
struct MakerLog {
    std::atomic<int> calls{0};
    std::atomic<QThread*> thread{nullptr};
};

FaceService::FinderMaker workingMaker(MakerLog& log)
{
    return [&log] {
        ++log.calls;
        log.thread = QThread::currentThread();
        FinderLoad load;
        load.finder = std::make_unique<WidthFinder>();
        load.modelPath = QStringLiteral("/models/face.dat");
        return load;
    };
}

QImage pictureOf(int width)
{
    QImage picture(width, 10, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    return picture;
}

} // namespace

class TestFaceService : public QObject {
    Q_OBJECT

private slots:
    void makesTheFinderOnceOffTheAskingThread();
    void answersInTurnOnTheAskingThread();
    void askingDoesNotWaitForTheModel();
    void missingModelIsReportedAndTriedAgain_data();
    void missingModelIsReportedAndTriedAgain();
    void aFailedSearchIsAnAnswerWithoutFaces();
    void closesWhileAModelIsLoading();
};

void TestFaceService::makesTheFinderOnceOffTheAskingThread()
{
    MakerLog log;
    FaceService service(workingMaker(log));
    QSignalSpy found(&service, &FaceService::found);
    // Nothing is made until a picture is asked about.
    QTest::qWait(20);
    QCOMPARE(log.calls.load(), 0);
    service.request(pictureOf(40));
    QVERIFY(found.wait(5000));
    QCOMPARE(log.calls.load(), 1);
    QVERIFY(log.thread.load() != nullptr);
    QVERIFY(log.thread.load() != QThread::currentThread());
    service.request(pictureOf(41));
    service.request(pictureOf(42));
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 3, 5000);
    QCOMPARE(log.calls.load(), 1);
}

void TestFaceService::answersInTurnOnTheAskingThread()
{
    MakerLog log;
    FaceService service(workingMaker(log));
    QList<int> numbers;
    QList<qreal> widths;
    QList<QThread*> threads;
    connect(&service, &FaceService::found, this, [&](int number, const std::vector<Face>& faces) {
        numbers << number;
        widths << (faces.empty() ? -1 : faces.front().box.width());
        threads << QThread::currentThread();
    });
    QList<int> asked;
    for (const int width : {30, 7, 50, 60})
        asked << service.request(pictureOf(width));
    QCOMPARE(asked.size(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(numbers.size(), 4, 5000);
    QCOMPARE(numbers, asked);
    // Each answer belongs to its picture; the one without a face has none.
    QCOMPARE(widths, (QList<qreal>{30, -1, 50, 60}));
    for (QThread* thread : threads)
        QCOMPARE(thread, QThread::currentThread());
    // Numbers are never reused.
    QCOMPARE(QSet<int>(asked.begin(), asked.end()).size(), 4);
}

void TestFaceService::askingDoesNotWaitForTheModel()
{
    // The maker holds until the test lets it go: request() has returned long before.
    QSemaphore letGo;
    std::atomic<bool> making{false};
    FaceService service([&] {
        making = true;
        letGo.acquire();
        FinderLoad load;
        load.finder = std::make_unique<WidthFinder>();
        return load;
    });
    QSignalSpy found(&service, &FaceService::found);
    const int number = service.request(pictureOf(25));
    QTRY_VERIFY_WITH_TIMEOUT(making.load(), 5000);
    QCOMPARE(found.count(), 0);
    letGo.release();
    QVERIFY(found.wait(5000));
    QCOMPARE(found.first().at(0).toInt(), number);
}

void TestFaceService::missingModelIsReportedAndTriedAgain_data()
{
    QTest::addColumn<FinderError>("error");
    QTest::newRow("missing") << FinderError::ModelMissing;
    QTest::newRow("unreadable") << FinderError::ModelUnreadable;
}

void TestFaceService::missingModelIsReportedAndTriedAgain()
{
    QFETCH(FinderError, error);
    std::atomic<int> calls{0};
    std::atomic<bool> installed{false};
    FaceService service([&] {
        ++calls;
        FinderLoad load;
        load.modelPath = QStringLiteral("/nowhere/model.dat");
        if (installed)
            load.finder = std::make_unique<WidthFinder>();
        else
            load.error = error;
        return load;
    });
    QSignalSpy found(&service, &FaceService::found);
    QSignalSpy failed(&service, &FaceService::failed);
    const int first = service.request(pictureOf(20));
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.first().at(0).toInt(), first);
    QCOMPARE(failed.first().at(1).value<FinderError>(), error);
    const QString message = failed.first().at(2).toString();
    QVERIFY2(message.contains(QLatin1String("libdlib-data")), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("/nowhere/model.dat")), qPrintable(message));
    QCOMPARE(found.count(), 0);
    // Once the package is installed, the next request makes the finder.
    installed = true;
    const int second = service.request(pictureOf(21));
    QVERIFY(found.wait(5000));
    QCOMPARE(found.first().at(0).toInt(), second);
    QCOMPARE(calls.load(), 2);
    QCOMPARE(failed.count(), 1);
}

void TestFaceService::aFailedSearchIsAnAnswerWithoutFaces()
{
    MakerLog log;
    FaceService service(workingMaker(log));
    QSignalSpy found(&service, &FaceService::found);
    QSignalSpy failed(&service, &FaceService::failed);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Faces could not be searched for")));
    service.request(pictureOf(13));
    QVERIFY(found.wait(5000));
    QVERIFY(found.first().at(1).value<std::vector<Face>>().empty());
    // The service goes on working.
    service.request(pictureOf(33));
    QVERIFY(found.wait(5000));
    QCOMPARE(found.last().at(1).value<std::vector<Face>>().size(), std::size_t(1));
    QCOMPARE(failed.count(), 0);
}

void TestFaceService::closesWhileAModelIsLoading()
{
    // Closing waits for the model being made and drops what is still asked; no answer
    // arrives after the service is gone.
    QSemaphore started;
    int answers = 0;
    {
        auto service = std::make_unique<FaceService>([&] {
            started.release();
            QThread::msleep(100);
            FinderLoad load;
            load.finder = std::make_unique<WidthFinder>();
            return load;
        });
        connect(service.get(), &FaceService::found, this, [&] { ++answers; });
        service->request(pictureOf(10));
        service->request(pictureOf(11));
        QVERIFY(started.tryAcquire(1, 5000));
    }
    QTest::qWait(50);
    QCOMPARE(answers, 0);
}

QTEST_GUILESS_MAIN(TestFaceService)
#include "test_face_service.moc"

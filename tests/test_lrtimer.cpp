// The stroke timer: timing of the first tick, Stop without waiting, and shutdown while a
// tick is being handed to a GUI thread that is busy.
#include "canvas/LRTimer.h"
#include "canvas/TickDelivery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

using klvr::LRTimer;
using namespace std::chrono_literals;

class TestLRTimer : public QObject {
    Q_OBJECT
private slots:
    void firstTickComesOnePeriodAfterStart();
    void startThenStopGivesNoTick();
    void stopDoesNotWaitForARunningCallback();
    void restartEndsThePreviousRun();
    void destructionDoesNotWaitForABusyGuiThread();
    void timerWithoutCallbackSaysSo();
};

void TestLRTimer::firstTickComesOnePeriodAfterStart()
{
    std::atomic<qint64> firstTickAt{-1};
    std::atomic<int> ticks{0};
    QElapsedTimer clock;
    LRTimer timer([&](unsigned, void*, std::stop_token) {
        if (ticks++ == 0)
            firstTickAt = clock.elapsed();
    }, nullptr, 150);
    const unsigned before = LRTimer::nextTickNumber();
    clock.start();
    timer.Start();
    QTRY_VERIFY_WITH_TIMEOUT(ticks.load() >= 3, 5000);
    timer.Stop();
    // The immediate expiry is swallowed: nothing comes before one period has passed.
    QVERIFY2(firstTickAt >= 140, qPrintable(QString::number(firstTickAt.load())));
    QTRY_VERIFY(!timer.isRunning());
    QVERIFY(LRTimer::nextTickNumber() >= before + 3);
}

void TestLRTimer::startThenStopGivesNoTick()
{
    std::atomic<int> ticks{0};
    LRTimer timer([&](unsigned, void*, std::stop_token) { ++ticks; }, nullptr, 20);
    timer.Start();
    timer.Stop();
    QVERIFY(!timer.isRunning());
    QTest::qWait(120);
    QCOMPARE(ticks.load(), 0);
}

void TestLRTimer::stopDoesNotWaitForARunningCallback()
{
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<int> ticks{0};
    int userData = 7;
    std::atomic<void*> seenUserData{nullptr};
    LRTimer timer([&](unsigned, void* user, std::stop_token) {
        seenUserData = user;
        ++ticks;
        inside = true;
        while (!release) // deliberately deaf to the stop request
            std::this_thread::sleep_for(1ms);
        inside = false;
    }, &userData, 20);
    timer.Start();
    QTRY_VERIFY(inside.load());
    timer.Stop();
    QVERIFY(inside.load()); // Stop returned while the callback still runs
    QVERIFY(!timer.isRunning());
    release = true;
    QTRY_VERIFY(!inside.load());
    QTest::qWait(80);
    QCOMPARE(ticks.load(), 1); // the stopped run delivers nothing more
    QCOMPARE(seenUserData.load(), static_cast<void*>(&userData));
}

void TestLRTimer::restartEndsThePreviousRun()
{
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    LRTimer timer([&](unsigned, void*, std::stop_token) { ++first; }, nullptr, 10);
    timer.Start();
    QTRY_VERIFY(first.load() >= 2);
    timer.setCallback([&](unsigned, void*, std::stop_token) { ++second; }, nullptr);
    timer.Start(); // ends the first run, starts a run with the new callback
    const int firstAtRestart = first.load();
    QTRY_VERIFY(second.load() >= 3);
    QVERIFY(first.load() <= firstAtRestart + 1); // at most a tick already under way
    timer.Stop();
}

void TestLRTimer::destructionDoesNotWaitForABusyGuiThread()
{
    auto receiver = std::make_unique<QObject>();
    std::atomic<int> delivered{0};
    std::atomic<int> handed{0};
    QObject* target = receiver.get();
    {
        LRTimer timer([&](unsigned, void*, std::stop_token stop) {
            ++handed;
            klvr::invokeAndWait(target, [&] { ++delivered; }, stop);
        }, nullptr, 10);
        timer.Start();
        // The GUI thread handles no events here: the timer thread blocks in its hand-over.
        const auto until = std::chrono::steady_clock::now() + 150ms;
        while (handed.load() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        QCOMPARE(handed.load(), 1);
        std::this_thread::sleep_for(30ms);
        QCOMPARE(handed.load(), 1); // one tick at a time: the second waits for the first
    } // destroyed on the GUI thread while the hand-over is pending: must not deadlock
    receiver.reset(); // the pending work dies with its receiver
    QCoreApplication::processEvents();
    QCOMPARE(delivered.load(), 0);
}

void TestLRTimer::timerWithoutCallbackSaysSo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    std::fflush(stdout);
    const int saved = ::dup(1);
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "w");
    QVERIFY(file);
    ::dup2(::fileno(file), 1);
    {
        LRTimer timer;
        timer.setPeriod(30);
        timer.Start();
        QTest::qWait(100);
        timer.Stop();
    }
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::fclose(file);
    QFile out(path);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray text = out.readAll();
    QVERIFY2(text.startsWith("No callback function set\n"), text.constData());
    QCOMPARE(text.count("No callback function set\n") * 25, text.size());
}

QTEST_GUILESS_MAIN(TestLRTimer)
#include "test_lrtimer.moc"

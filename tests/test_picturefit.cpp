/*
 * Checks that a width and a height are reduced together until the longer side is at most a given
 * maximum, that sizes already within it stay as they are, and that the shorter side is cut down to
 * a whole number.
 */
#include "document/PictureFit.h"

#include <QSize>
#include <QTest>

class TestPictureFit : public QObject {
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
};

void TestPictureFit::fit_data()
{
    QTest::addColumn<QSize>("in");
    QTest::addColumn<int>("maxSize");
    QTest::addColumn<QSize>("out");
    QTest::newRow("wide 4000x3000") << QSize(4000, 3000) << 820 << QSize(820, 615);
    QTest::newRow("tall 3000x4000") << QSize(3000, 4000) << 820 << QSize(615, 820);
    QTest::newRow("square 2000") << QSize(2000, 2000) << 820 << QSize(820, 820);
    QTest::newRow("smaller stays") << QSize(800, 600) << 820 << QSize(800, 600);
    // 420 * 820 / 1025 is exactly 336; the expected 335 records a floating-point result just below
    // it that is then truncated.
    QTest::newRow("ratio just below") << QSize(1025, 420) << 820 << QSize(820, 335);
    QTest::newRow("tall to 900") << QSize(1000, 3000) << 900 << QSize(300, 900);
    QTest::newRow("exactly max") << QSize(820, 400) << 820 << QSize(820, 400);
    QTest::newRow("square at max") << QSize(820, 820) << 820 << QSize(820, 820);
    // 820 / 5000 is 0.164, truncated to 0, so callers can receive an empty size.
    QTest::newRow("thin fits to zero") << QSize(1, 5000) << 820 << QSize(0, 820);
    QTest::newRow("flat fits to zero") << QSize(5000, 1) << 820 << QSize(820, 0);
}

void TestPictureFit::fit()
{
    QFETCH(QSize, in);
    QFETCH(int, maxSize);
    QFETCH(QSize, out);
    int w = in.width();
    int h = in.height();
    klvr::FitToMaxImageSize(w, h, maxSize);
    QCOMPARE(QSize(w, h), out);
}

QTEST_APPLESS_MAIN(TestPictureFit)
#include "test_picturefit.moc"

// The dlib finder on a real portrait: the face is found, its points are where a face's are,
// and they stay in place when the picture is enlarged, turned or re-encoded.
#include "face/DlibFaceFinder.h"
#include "face/FaceFeatures.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <cmath>

using namespace klvr::face;

namespace {

const QString kPortrait = QStringLiteral(KLVR_TEST_DATA "/astronaut.jpg");

constexpr Feature kFeatures[] = {Feature::Jaw,     Feature::LeftBrow, Feature::RightBrow, Feature::Nose,
                                 Feature::LeftEye, Feature::RightEye, Feature::Mouth};

QImage portrait(int width, int height)
{
    const QImage picture(kPortrait);
    return picture.convertToFormat(QImage::Format_RGB32)
        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// `picture` turned by `degrees` about its centre on a canvas that holds all of it, and the
// map from the picture's coordinates to the canvas's.
std::pair<QImage, QTransform> turned(const QImage& picture, double degrees)
{
    QTransform turn;
    turn.rotate(degrees);
    const QTransform map = QImage::trueMatrix(turn, picture.width(), picture.height());
    return {picture.transformed(turn, Qt::SmoothTransformation), map};
}

// The largest distance between where a feature is on `a` (mapped by `map`) and on `b`, as a
// share of b's eye distance.
double featureShift(const Face& a, const QTransform& map, const Face& b)
{
    double worst = 0;
    for (const Feature feature : kFeatures)
        worst = std::max(worst, QLineF(map.map(centreOf(a, feature)), centreOf(b, feature)).length());
    return worst / eyeDistance(b);
}

QString describe(const Face& face)
{
    return QStringLiteral("box (%1, %2, %3 x %4), eyes %5 apart")
        .arg(face.box.x())
        .arg(face.box.y())
        .arg(face.box.width())
        .arg(face.box.height())
        .arg(eyeDistance(face));
}

} // namespace

class TestFaceFinder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void findsThePortraitsFace_data();
    void findsThePortraitsFace();
    void samePlaceAtAnySize();
    void samePlaceOnATurnedPicture_data();
    void samePlaceOnATurnedPicture();
    void reencodingMovesLittle();
    void largestFaceFirst();
    void noFaceInAPictureWithoutOne_data();
    void noFaceInAPictureWithoutOne();
    void missingOrDamagedModel();

private:
    Face findOne(const QImage& picture);

    std::unique_ptr<FaceFinder> m_finder;
};

void TestFaceFinder::initTestCase()
{
    QVERIFY2(QImage(kPortrait).width() > 0, qPrintable(kPortrait));
    FinderLoad load = makeDlibFaceFinder(faceModelPath());
    QVERIFY2(load.finder, qPrintable(finderErrorMessage(load.error, load.modelPath)));
    m_finder = std::move(load.finder);
}

Face TestFaceFinder::findOne(const QImage& picture)
{
    const std::vector<Face> faces = m_finder->find(picture);
    if (faces.size() != 1) {
        qWarning("%zu faces found on a picture of %d x %d", faces.size(), picture.width(), picture.height());
        return {};
    }
    return faces.front();
}

void TestFaceFinder::findsThePortraitsFace_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("as stored") << QSize(512, 384);
    QTest::newRow("820") << QSize(820, 615);
    QTest::newRow("4000") << QSize(4000, 3000);
    // Smaller than the detector's copy, which is then enlarged.
    QTest::newRow("small") << QSize(256, 192);
}

void TestFaceFinder::findsThePortraitsFace()
{
    QFETCH(QSize, size);
    const Face face = findOne(portrait(size.width(), size.height()));
    QVERIFY(!face.box.isEmpty());
    const QString about = describe(face);
    // On the stored picture the face is about 95 pixels wide, its top-left near (173, 80).
    const double k = size.width() / 512.0;
    const double ky = size.height() / 384.0;
    QVERIFY2(std::abs(face.box.center().x() - 220 * k) < 20 * k, qPrintable(about));
    QVERIFY2(std::abs(face.box.center().y() - 127 * ky) < 20 * ky, qPrintable(about));
    // Eyes above the nose's tip above the mouth; the picture's left eye on the left.
    const QPointF left = centreOf(face, Feature::LeftEye);
    const QPointF right = centreOf(face, Feature::RightEye);
    QVERIFY2(left.x() < right.x(), qPrintable(about));
    const double eyes = (left.y() + right.y()) / 2;
    const double nose = face.points[30].y();
    const double mouth = centreOf(face, Feature::Mouth).y();
    QVERIFY2(eyes < nose && nose < mouth, qPrintable(QStringLiteral("eyes %1, nose %2, mouth %3").arg(eyes).arg(nose).arg(mouth)));
    QVERIFY2(centreOf(face, Feature::LeftBrow).y() < left.y(), qPrintable(about));
    // Every point in the box; the jaw may reach a little past it.
    const QRectF inner = face.box.adjusted(-0.05 * face.box.width(), -0.05 * face.box.height(),
                                           0.05 * face.box.width(), 0.05 * face.box.height());
    const QRectF jaw = face.box.adjusted(-0.2 * face.box.width(), -0.2 * face.box.height(),
                                         0.2 * face.box.width(), 0.2 * face.box.height());
    for (int i = 0; i < kPointCount; ++i) {
        const QPointF p = face.points[std::size_t(i)];
        QVERIFY2((i <= pointsOf(Feature::Jaw).last ? jaw : inner).contains(p),
                 qPrintable(QStringLiteral("point %1 at (%2, %3) outside, %4").arg(i).arg(p.x()).arg(p.y()).arg(about)));
    }
}

void TestFaceFinder::samePlaceAtAnySize()
{
    const Face small = findOne(portrait(820, 615));
    const Face large = findOne(portrait(4000, 3000));
    QVERIFY(!small.box.isEmpty() && !large.box.isEmpty());
    const double shift = featureShift(large, QTransform::fromScale(820.0 / 4000.0, 615.0 / 3000.0), small);
    qInfo("4000 against 820 pixels: features %.2f %% of the eye distance apart", 100 * shift);
    QVERIFY2(shift < 0.015, qPrintable(QString::number(100 * shift)));
}

void TestFaceFinder::samePlaceOnATurnedPicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("degrees");
    QTest::newRow("820, 30") << QSize(820, 615) << 30.0;
    QTest::newRow("820, -30") << QSize(820, 615) << -30.0;
    QTest::newRow("820, 45") << QSize(820, 615) << 45.0;
    QTest::newRow("820, -50") << QSize(820, 615) << -50.0;
    QTest::newRow("4000, 30") << QSize(4000, 3000) << 30.0;
}

void TestFaceFinder::samePlaceOnATurnedPicture()
{
    QFETCH(QSize, size);
    QFETCH(double, degrees);
    const QImage upright = portrait(size.width(), size.height());
    const Face level = findOne(upright);
    const auto [picture, map] = turned(upright, degrees);
    const Face face = findOne(picture);
    QVERIFY(!level.box.isEmpty() && !face.box.isEmpty());
    const double shift = featureShift(level, map, face);
    qInfo("turned by %.0f degrees: features %.2f %% of the eye distance apart", degrees, 100 * shift);
    QVERIFY2(shift < 0.015, qPrintable(QString::number(100 * shift)));
    // The eye line turned with the picture.
    const QLineF eyes(centreOf(face, Feature::LeftEye), centreOf(face, Feature::RightEye));
    const QLineF levelEyes(map.map(centreOf(level, Feature::LeftEye)), map.map(centreOf(level, Feature::RightEye)));
    const double apart = std::remainder(eyes.angleTo(levelEyes), 360.0);
    QVERIFY2(std::abs(apart) < 2, qPrintable(QString::number(apart)));
}

void TestFaceFinder::reencodingMovesLittle()
{
    // Finding the face again on the same picture saved once more measures the finder's own
    // spread, the floor under every check of an edit by finding the face again.
    const QImage picture = portrait(820, 615);
    const Face first = findOne(picture);
    QVERIFY(!first.box.isEmpty());
    for (const int quality : {95, 90}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "JPEG", quality));
        const Face again = findOne(QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32));
        QVERIFY(!again.box.isEmpty());
        double worstPoint = 0;
        for (int i = 0; i < kPointCount; ++i)
            worstPoint = std::max(worstPoint, QLineF(again.points[std::size_t(i)], first.points[std::size_t(i)]).length());
        const double shift = featureShift(again, {}, first);
        qInfo("saved as JPEG at quality %d: features %.2f %%, the farthest point %.2f %% of the eye distance apart",
              quality, 100 * shift, 100 * worstPoint / eyeDistance(first));
        QVERIFY2(shift < 0.015, qPrintable(QString::number(100 * shift)));
    }
}

void TestFaceFinder::largestFaceFirst()
{
    // The portrait's face twice, one copy nearly twice the other's size, the smaller on the left.
    const QImage face = portrait(512, 384).copy(120, 20, 200, 220);
    const QRect small(40, 150, 330, 363);
    const QRect large(560, 20, 600, 660);
    QImage group(1200, 700, QImage::Format_RGB32);
    group.fill(QColor(200, 200, 205));
    {
        QPainter painter(&group);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(small, face);
        painter.drawImage(large, face);
    }
    const std::vector<Face> faces = m_finder->find(group);
    QCOMPARE(faces.size(), std::size_t(2));
    QVERIFY2(faces[0].box.width() > 1.5 * faces[1].box.width(), qPrintable(describe(faces[0]) + QStringLiteral("; ") + describe(faces[1])));
    QVERIFY(QRectF(large).contains(faces[0].box.center()));
    QVERIFY(QRectF(small).contains(faces[1].box.center()));
}

void TestFaceFinder::noFaceInAPictureWithoutOne_data()
{
    QTest::addColumn<QImage>("picture");
    QImage plain(640, 480, QImage::Format_RGB32);
    plain.fill(QColor(90, 120, 150));
    QTest::newRow("plain") << plain;
    // Only the portrait's lower part: the suit and the helmet.
    QTest::newRow("no face in it") << portrait(512, 384).copy(0, 250, 512, 134);
    QTest::newRow("one pixel") << QImage(1, 1, QImage::Format_RGB32);
    QTest::newRow("null") << QImage();
    // Another pixel format than the program's own.
    QImage grey(300, 200, QImage::Format_Grayscale8);
    grey.fill(128);
    QTest::newRow("grey") << grey;
}

void TestFaceFinder::noFaceInAPictureWithoutOne()
{
    QFETCH(QImage, picture);
    QCOMPARE(m_finder->find(picture).size(), std::size_t(0));
}

void TestFaceFinder::missingOrDamagedModel()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("none.dat"));
    FinderLoad load = makeDlibFaceFinder(missing);
    QVERIFY(!load.finder);
    QCOMPARE(load.error, FinderError::ModelMissing);
    QCOMPARE(load.modelPath, missing);
    QVERIFY(finderErrorMessage(load.error, missing).contains(QLatin1String(kModelPackage)));
    QVERIFY(finderErrorMessage(load.error, missing).contains(missing));

    const QString damaged = dir.filePath(QStringLiteral("damaged.dat"));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, '\x07'));
    file.close();
    load = makeDlibFaceFinder(damaged);
    QVERIFY(!load.finder);
    QCOMPARE(load.error, FinderError::ModelUnreadable);
    QVERIFY(finderErrorMessage(load.error, damaged).contains(QLatin1String(kModelPackage)));

    // A folder where the file should be is no model either.
    load = makeDlibFaceFinder(dir.path());
    QVERIFY(!load.finder);
    QCOMPARE(load.error, FinderError::ModelMissing);
}

QTEST_GUILESS_MAIN(TestFaceFinder)
#include "test_face_finder.moc"

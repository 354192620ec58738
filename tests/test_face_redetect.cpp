// Each face slider's effect on a real portrait. The landmarks found on the original are
// followed through the job's mesh (where the picture's content went), and the face is found
// again on the edited picture with the real finder, as a reader of the result would. First
// the finder's own spread on the same picture saved again unedited: the floor under every
// measure taken by finding the face again.
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "face/DlibFaceFinder.h"
#include "face/FaceFeatures.h"
#include "support/BasicFrameState.h"
#include "support/FaceMeasures.h"
#include "support/ScriptedCorePrompt.h"

#include <QBuffer>
#include <QTest>

#include <cmath>
#include <map>

using namespace klvr::face;
using klvr::test::FacePoints;
using klvr::test::SliderCase;

namespace {

const QString kPortrait = QStringLiteral(KLVR_TEST_DATA "/astronaut.jpg");
// The job's size: the fixture enlarged to a typical working size (the finder reads the face
// at the fixture's own detail either way).
constexpr int kJobWidth = 820;

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QImage reencoded(const QImage& picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", quality);
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
}

// The turn of the eyes' corner lines, left and right, and the mouth's corners' lift, as a
// measure per slider that names no size. Asked: 15 degrees and 0.15 of the mouth's half width
// at +100.
double turnOrLift(Slider slider, const FacePoints& p, const FaceFrame& frame, Side side, const FacePoints& rest)
{
    if (slider == Slider::EyeTilt)
        return klvr::test::eyeTurn(p, frame, side) - klvr::test::eyeTurn(rest, frame, side);
    return (klvr::test::lipAboveCorners(rest, frame) - klvr::test::lipAboveCorners(p, frame)) / klvr::test::mouthHalfWidth(rest);
}

} // namespace

class TestFaceRedetect : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void spreadOfFindingAgain();
    void sliderEffects_data();
    void sliderEffects();

private:
    std::optional<Face> findOne(const QImage& picture);
    void measureSpread();
    std::unique_ptr<FaceFinder> m_finder;
    double m_worstPoint = 0; // share of the eye distance
    QImage m_picture;
    Face m_face;
    // Per measure: the largest change finding the face again on the picture saved again
    // showed (a ratio's distance from 1; degrees; a share of the mouth's half width).
    std::map<QString, double> m_spread;
};

void TestFaceRedetect::initTestCase()
{
    FinderLoad load = makeDlibFaceFinder(faceModelPath());
    QVERIFY2(load.finder, qPrintable(finderErrorMessage(load.error, load.modelPath)));
    m_finder = std::move(load.finder);
    const QImage stored(kPortrait);
    QVERIFY(!stored.isNull());
    m_picture = stored.convertToFormat(QImage::Format_RGB32).scaledToWidth(kJobWidth, Qt::SmoothTransformation);
    const auto face = findOne(m_picture);
    QVERIFY(face);
    m_face = *face;
    qInfo("picture %d x %d, eye distance %.1f px", m_picture.width(), m_picture.height(), eyeDistance(m_face));
    measureSpread();
}

std::optional<Face> TestFaceRedetect::findOne(const QImage& picture)
{
    const std::vector<Face> faces = m_finder->find(picture);
    if (faces.size() != 1)
        return std::nullopt;
    return faces.front();
}

void TestFaceRedetect::measureSpread()
{
    const FaceFrame frame = FaceFrame::of(m_face);
    for (int quality : {95, 90}) {
        const auto again = findOne(reencoded(m_picture, quality));
        if (!again) {
            m_worstPoint = 1e9;
            return;
        }
        double worst = 0;
        for (int i = 0; i < kPointCount; ++i)
            worst = std::max(worst, distance(again->points[std::size_t(i)], m_face.points[std::size_t(i)]));
        m_worstPoint = std::max(m_worstPoint, worst / frame.unit);
        QStringList sizes;
        for (const SliderCase& c : klvr::test::sliderCases()) {
            for (const auto& m : c.measures) {
                const double change = std::abs(m.size(again->points, frame) / m.size(m_face.points, frame) - 1);
                double& spread = m_spread[QLatin1String(m.what)];
                spread = std::max(spread, change);
                sizes << QStringLiteral("%1 %2 %").arg(QLatin1String(m.what)).arg(100 * change, 0, 'f', 1);
            }
            if (c.slider == Slider::EyeTilt || c.slider == Slider::Smile) {
                for (const Side side : {Side::Left, Side::Right}) {
                    double& spread = m_spread[sliderName(c.slider)];
                    spread = std::max(spread, std::abs(turnOrLift(c.slider, again->points, frame, side, m_face.points)));
                }
            }
        }
        qInfo("saved at quality %d: the farthest point %.2f %% of the eye distance; sizes: %s", quality,
              100 * worst / frame.unit, qPrintable(sizes.join(QStringLiteral(", "))));
    }
    qInfo("eye turn %.2f degrees, mouth corners' lift %.1f %% of the half width", m_spread[QStringLiteral("eye-tilt")],
          100 * m_spread[QStringLiteral("smile")]);
}

// The same picture saved again: the face is found again, its points within the bound for
// points a slider does not name.
void TestFaceRedetect::spreadOfFindingAgain()
{
    QVERIFY2(m_worstPoint < 0.015, qPrintable(QString::number(100 * m_worstPoint)));
    QVERIFY(!m_spread.empty());
}

void TestFaceRedetect::sliderEffects_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("value");
    for (int i = 0; i < kSliderCount; ++i)
        for (int v : {-100, -50, 50, 100})
            QTest::addRow("%s %d", qPrintable(sliderName(Slider(i))), v) << i << v;
}

// Followed through the mesh, each named size is within 4 % of 1 + 0.3 v / 100 and no landmark
// of another feature moves by 1.5 % of the eye distance. Found again, each named change shows
// in the asked direction wherever the asked change is three times the finder's own spread or
// more. The finder's model follows a feature's change only in part and moves the points of
// neighbouring features with it, so what finding again measures is printed for the record,
// not held to the bounds.
void TestFaceRedetect::sliderEffects()
{
    QFETCH(int, slider);
    QFETCH(int, value);
    klvr::test::BasicFrameState frameState;
    frameState.m_nMaxImageSize = 4000;
    klvr::test::ScriptedCorePrompt prompt;
    CKelvaraDoc doc(frameState, prompt);
    QVERIFY(doc.OnNewDocument(klvr::dibFromImage(m_picture), QStringLiteral("astronaut")));
    doc.setFaces({m_face});
    FaceSliders sliders;
    sliders.setValue(Slider(slider), value);
    doc.applyFaceSliders(sliders);
    const auto found = findOne(*doc.edited());
    QVERIFY(found);

    const FaceFrame frame = FaceFrame::of(m_face);
    const SliderCase c = klvr::test::sliderCases()[std::size_t(slider)];
    const FacePoints followed = klvr::test::followedThroughMesh(*doc.mesh(), m_face.points);
    const double factor = 1 + 0.3 * value / 100.0;
    QStringList record;
    const auto check = [&](const QString& what, double asked, double spread, double throughMesh, double foundAgain,
                           double tolerance) {
        record << QStringLiteral("%1 asked %2, through the mesh %3, found again %4")
                      .arg(what)
                      .arg(asked, 0, 'f', 3)
                      .arg(throughMesh, 0, 'f', 3)
                      .arg(foundAgain, 0, 'f', 3);
        QVERIFY2(std::abs(throughMesh - asked) <= tolerance, qPrintable(record.last()));
        if (std::abs(asked) >= 3 * spread) {
            QVERIFY2(foundAgain * asked > 0,
                     qPrintable(record.last() + QStringLiteral(", spread %1").arg(spread)));
        }
    };
    for (const auto& m : c.measures) {
        const double rest = m.size(m_face.points, frame);
        // As changes from 1, so that the direction reads as a sign.
        check(QLatin1String(m.what), factor - 1, m_spread[QLatin1String(m.what)], m.size(followed, frame) / rest - 1,
              m.size(found->points, frame) / rest - 1, 0.04 * factor);
    }
    if (c.slider == Slider::EyeTilt || c.slider == Slider::Smile) {
        for (const Side side : {Side::Left, Side::Right}) {
            // The left eye's corner line turns down, the right one's up, for outer corners up.
            const double sign = c.slider == Slider::EyeTilt && side == Side::Right ? -1 : 1;
            const double asked = sign * (c.slider == Slider::EyeTilt ? 15.0 : 0.15) * value / 100.0;
            check(sliderName(c.slider), asked, m_spread[sliderName(c.slider)],
                  turnOrLift(c.slider, followed, frame, side, m_face.points),
                  turnOrLift(c.slider, found->points, frame, side, m_face.points),
                  c.slider == Slider::EyeTilt ? 1.0 : 0.1 * std::abs(asked));
        }
    }
    double worstFollowed = 0, worstFound = 0;
    for (int i = 0; i < kPointCount; ++i) {
        if (klvr::test::namesPoint(c, i))
            continue;
        const QPointF p = m_face.points[std::size_t(i)];
        const double moved = distance(followed[std::size_t(i)], p);
        worstFollowed = std::max(worstFollowed, moved);
        worstFound = std::max(worstFound, distance(found->points[std::size_t(i)], p));
        QVERIFY2(moved < 0.015 * frame.unit, qPrintable(QStringLiteral("landmark %1 moved %2 %").arg(i).arg(100 * moved / frame.unit)));
    }
    record << QStringLiteral("points not named: through the mesh %1 %, found again %2 % of the eye distance")
                  .arg(100 * worstFollowed / frame.unit, 0, 'f', 2)
                  .arg(100 * worstFound / frame.unit, 0, 'f', 2);
    qInfo("%s", qPrintable(record.join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(TestFaceRedetect)
#include "test_face_redetect.moc"

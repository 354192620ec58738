// Edit > "Place the axis on the face" in the running program, with a face finder the test
// stands in for: offered once mirror strokes are on and the job's face is found, it puts the
// mirror axis on the face's midline; without a face, or without the model, it stays off.
#include "app/CommandRouter.h"
#include "common/CommandIds.h"
#include "common/Settings.h"
#include "document/KelvaraDoc.h"
#include "support/AppRig.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>

namespace cmd = klvr::cmd;
using klvr::face::Face;
using klvr::face::FinderLoad;

namespace {

// A level face whose midline stands at 40 % of the picture's width, on pictures whose first
// pixel is not black.
class StandInFinder : public klvr::face::FaceFinder {
public:
    std::vector<Face> find(const QImage& picture) override
    {
        // Lets a test choose "no face" through the picture alone: none.png is black, the other two
        // are not.
        if (picture.pixel(0, 0) == qRgb(0, 0, 0))
            return {};
        // Off the centre on purpose, so an axis placed on the face differs from the default one.
        // At a width of 200 the midline is 80 and the default axis 100.
        const double middle = 0.4 * picture.width();
        const double eyes = 0.4 * picture.height();
        const double d = 0.1 * picture.width(); // half the eye distance
        Face face;
        face.box = QRectF(middle - 2 * d, eyes - 2 * d, 4 * d, 4 * d);
        // Gives every point a symmetric place first; the loops after it overwrite the eyes, the
        // brows and the chin, so they have to come later.
        for (int i = 0; i < klvr::face::kPointCount; ++i) {
            // Mirror pairs about the midline; the jaw's middle point (the chin) on it.
            const double side = (i % 2 == 0) ? -1 : 1;
            face.points[std::size_t(i)] = QPointF(middle + side * d * 0.5, eyes + d);
        }
        // All points of an eye share one spot, so their average is exactly that spot. On the 200 ×
        // 120 picture the eyes are at (60, 48) and (100, 48), halfway apart at 80.
        for (int i = 36; i <= 41; ++i)
            face.points[std::size_t(i)] = QPointF(middle - d, eyes);
        for (int i = 42; i <= 47; ++i)
            face.points[std::size_t(i)] = QPointF(middle + d, eyes);
        for (int i = 17; i <= 21; ++i)
            face.points[std::size_t(i)] = QPointF(middle - d, eyes - 0.5 * d);
        for (int i = 22; i <= 26; ++i)
            face.points[std::size_t(i)] = QPointF(middle + d, eyes - 0.5 * d);
        face.points[8] = QPointF(middle, eyes + 3 * d);
        return {face};
    }
};

// Supplies the finder hook and counts how often it is asked. The count is atomic so a test can
// read it whichever thread runs the hook.
struct Maker {
    std::atomic<int> calls{0};
    klvr::face::FinderError error = klvr::face::FinderError::None;

    CKelvaraApp::Hooks hooks()
    {
        CKelvaraApp::Hooks hooks;
        // Captures this, so the Maker must outlive the program that holds the hook; the tests
        // declare it before the rig, which is therefore destroyed first.
        hooks.faceFinder = [this] {
            ++calls;
            FinderLoad load;
            // Only reported back: nothing here opens the path.
            load.modelPath = QStringLiteral("/nowhere/model.dat");
            // Read when the hook runs, so a test must set the error before it starts the rig. With
            // an error the finder stays null.
            if (error == klvr::face::FinderError::None)
                load.finder = std::make_unique<StandInFinder>();
            else
                load.error = error;
            return load;
        };
        return hooks;
    }
};

} // namespace

class TestFaceAxis : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void offeredOnceTheFaceIsFound();
    void eachJobItsOwnFace();
    void notOfferedWithoutAFace_data();
    void notOfferedWithoutAFace();
    void notOfferedWithoutAFinder();

private:
    QString picture(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QTemporaryDir m_config;
};

void TestFaceAxis::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_config.isValid());
    // Set before init() creates the first Settings of the run, so the values written by the tests
    // go to the temporary folder.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    QVERIFY(klvr::test::writePicture(klvr::test::filled(200, 120, QColor(150, 120, 110)), picture("face.png"), "png"));
    QVERIFY(klvr::test::writePicture(klvr::test::filled(300, 160, QColor(140, 120, 100)), picture("other.png"), "png"));
    QVERIFY(klvr::test::writePicture(klvr::test::filled(200, 120, Qt::black), picture("none.png"), "png"));
}

void TestFaceAxis::init()
{
    // Runs before every test and every data row. Settings outlive a rig, so the 1 written by one
    // test would otherwise carry over to the next.
    klvr::Settings().write(QStringLiteral("MirrorStrokes"), 0);
}

void TestFaceAxis::offeredOnceTheFaceIsFound()
{
    Maker maker;
    klvr::test::AppRig rig;
    QVERIFY(rig.start({picture("face.png")}, maker.hooks()));
    CMainFrame& frame = rig.frame();
    QAction* place = rig.app().router()->action(cmd::PlaceAxisOnFace);
    rig.app().router()->updateActions();
    QVERIFY(!place->isEnabled());
    // Nothing is searched for (no model loaded) while mirror strokes are off.
    QTest::qWait(50);
    QCOMPARE(maker.calls.load(), 0);
    // The value is twice the axis position, so 200 means column 100, the middle of the picture.
    QCOMPARE(rig.doc()->mirrorAxisTwice(), 200);

    frame.activateWindow();
    // The key press has to arrive as a window shortcut, which needs the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_M, Qt::ControlModifier);
    QVERIFY(frame.mirrorStrokes());
    // The face arrives some time after the key press; this keeps handling events until the command
    // is enabled or 5 seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(place->isEnabled(), 5000);
    QCOMPARE(maker.calls.load(), 1);
    place->trigger();
    // 0.4 × 200 = 80, doubled to 160.
    QCOMPARE(rig.doc()->mirrorAxisTwice(), 160);

    // Off again, the command is not offered; on again, the face is known already.
    QTest::keyClick(&frame, Qt::Key_M, Qt::ControlModifier);
    QVERIFY(!place->isEnabled());
    QTest::keyClick(&frame, Qt::Key_M, Qt::ControlModifier);
    QVERIFY(place->isEnabled());
    QCOMPARE(maker.calls.load(), 1);
}

void TestFaceAxis::eachJobItsOwnFace()
{
    klvr::Settings().write(QStringLiteral("MirrorStrokes"), 1);
    Maker maker;
    klvr::test::AppRig rig;
    QVERIFY(rig.start({picture("face.png")}, maker.hooks()));
    QAction* place = rig.app().router()->action(cmd::PlaceAxisOnFace);
    rig.app().router()->updateActions();
    // Waits for the first picture's face before opening the second, so both jobs have a face of
    // their own that could be mixed up.
    QTRY_VERIFY_WITH_TIMEOUT(place->isEnabled(), 5000);
    CKelvaraDoc* first = rig.doc();
    QVERIFY(rig.app().OpenDocumentFile(picture("other.png")));
    CKelvaraDoc* second = rig.doc();
    QVERIFY(second != first);
    // Asks the router for the state, because the action was enabled for the first job and its flag
    // could be left over from there. updateActions() then brings the action up to date before it
    // is triggered.
    QTRY_VERIFY_WITH_TIMEOUT(rig.app().router()->state(cmd::PlaceAxisOnFace).enabled, 5000);
    rig.app().router()->updateActions();
    place->trigger();
    // 0.4 × 300 = 120, doubled to 240. The first job keeps its centred axis, though its own face
    // would put it at 160.
    QCOMPARE(second->mirrorAxisTwice(), 240);
    QCOMPARE(first->mirrorAxisTwice(), 200);
}

void TestFaceAxis::notOfferedWithoutAFace_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<klvr::face::FinderError>("error");
    // The finder works but returns nothing for the black picture; in the next row the picture has
    // a face but no finder could be made.
    QTest::newRow("no face") << "none.png" << klvr::face::FinderError::None;
    QTest::newRow("no model") << "face.png" << klvr::face::FinderError::ModelMissing;
}

void TestFaceAxis::notOfferedWithoutAFace()
{
    QFETCH(QString, file);
    QFETCH(klvr::face::FinderError, error);
    klvr::Settings().write(QStringLiteral("MirrorStrokes"), 1);
    Maker maker;
    maker.error = error;
    klvr::test::AppRig rig;
    QVERIFY(rig.start({picture(file)}, maker.hooks()));
    // The service exists because a hook was given, even where loading the model then fails;
    // compare notOfferedWithoutAFinder().
    QVERIFY(rig.app().faceService());
    QAction* place = rig.app().router()->action(cmd::PlaceAxisOnFace);
    rig.app().router()->updateActions();
    // Asked, answered: still not offered.
    QTRY_COMPARE_WITH_TIMEOUT(maker.calls.load(), 1, 5000);
    // The count goes up at the start of the hook, before there is an answer, so the answer gets
    // time to arrive. Checking at once could pass merely because the search was still running.
    QTest::qWait(200);
    rig.app().router()->updateActions();
    QVERIFY(!place->isEnabled());
    // Goes past the disabled action straight to the command, which must still leave the axis at
    // the centre.
    rig.app().router()->execute(cmd::PlaceAxisOnFace);
    QCOMPARE(rig.doc()->mirrorAxisTwice(), 200);
}

void TestFaceAxis::notOfferedWithoutAFinder()
{
    klvr::Settings().write(QStringLiteral("MirrorStrokes"), 1);
    klvr::test::AppRig rig;
    // Started without hooks, so there is no face service at all, and even a direct execute()
    // reports failure.
    QVERIFY(rig.start({picture("face.png")}));
    QVERIFY(!rig.app().faceService());
    QAction* place = rig.app().router()->action(cmd::PlaceAxisOnFace);
    rig.app().router()->updateActions();
    QVERIFY(!place->isEnabled());
    QVERIFY(!rig.app().router()->execute(cmd::PlaceAxisOnFace));
}

QTEST_MAIN(TestFaceAxis)
#include "test_face_axis.moc"

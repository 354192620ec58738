// The Face panel in the running program, with a face finder the test stands in for: the
// panel opens, the active job's faces are searched for in the background and the sliders come
// alive; a slider drag changes the After picture live and is one Undo step; Reset; the panel
// says when there is no face or no model; "Show points" draws the landmarks on the After
// canvas and lets the user drag one; a second face is picked from the list or by Ctrl+click.
#include "app/CommandRouter.h"
#include "app/FacePanel.h"
#include "canvas/PictDialog.h"
#include "common/CommandIds.h"
#include "common/Settings.h"
#include "document/KelvaraDoc.h"
#include "support/AppRig.h"
#include "support/FaceFixtures.h"
#include "support/Fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>

namespace cmd = klvr::cmd;
using klvr::face::Face;
using klvr::face::FinderError;
using klvr::face::FinderLoad;
using klvr::face::Side;
using klvr::face::Slider;

namespace {

constexpr QSize kPictureSize(400, 300);

// Two faces: a large one on the left, a small one on the right.
Face largeFace()
{
    return klvr::test::standInFace({140, 120}, 70);
}

Face smallFace()
{
    return klvr::test::standInFace({320, 110}, 40, 10);
}

// Hands back the given faces for pictures whose first pixel is not black, counting its calls.
class CountingFinder : public klvr::face::FaceFinder {
public:
    CountingFinder(std::vector<Face> faces, std::atomic<int>& finds) : m_faces(std::move(faces)), m_finds(finds) {}
    std::vector<Face> find(const QImage& picture) override
    {
        ++m_finds;
        if (picture.pixel(0, 0) == qRgb(0, 0, 0))
            return {};
        return m_faces;
    }

private:
    std::vector<Face> m_faces;
    std::atomic<int>& m_finds;
};

struct Maker {
    std::atomic<int> loads{0};
    std::atomic<int> finds{0};
    FinderError error = FinderError::None;
    std::vector<Face> faces = {largeFace(), smallFace()};

    CKelvaraApp::Hooks hooks()
    {
        CKelvaraApp::Hooks hooks;
        hooks.faceFinder = [this] {
            ++loads;
            FinderLoad load;
            load.modelPath = QStringLiteral("/nowhere/shape_predictor_68_face_landmarks.dat");
            if (error == FinderError::None)
                load.finder = std::make_unique<CountingFinder>(faces, finds);
            else
                load.error = error;
            return load;
        };
        return hooks;
    }
};

double largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

// The centre of a slider's handle, in the slider's coordinates.
QPoint handleOf(QSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.upsideDown = false;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

} // namespace

class TestFacePanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void slidersComeAliveOnceTheFaceIsFound();
    void eachJobSearchedOnce();
    void aSliderDragIsOneUndoStep();
    void resetClearsTheSliders();
    void saysWhatWasNotFound_data();
    void saysWhatWasNotFound();
    void showPointsDrawsTheLandmarks();
    void aDraggedPointCorrectsTheFace();
    void aPointDraggedOnAnEditedFace();
    void aPointDraggedOffThePictureStaysOnIt();
    void pickingAnotherFace();
    void thePickedFaceIsKeptInTheWorkspace();

private:
    QString picture(const QString& name) const { return m_dir.filePath(name); }
    // Starts the program on `file` with the Face panel opened from the View menu.
    bool startWithPanel(klvr::test::AppRig& rig, Maker& maker, const QString& file);
    // The same, and waits until the face is found and the sliders work.
    bool startWithFace(klvr::test::AppRig& rig, Maker& maker, const QString& file = QStringLiteral("faces.png"))
    {
        return startWithPanel(rig, maker, file)
               && QTest::qWaitFor([&] { return panel(rig).slider(Slider::EyeSize)->isEnabled(); }, 5000);
    }
    klvr::FacePanel& panel(klvr::test::AppRig& rig) const { return *rig.frame().facePanel(); }
    QString status(klvr::test::AppRig& rig) const
    {
        return panel(rig).findChild<QLabel*>(QStringLiteral("FaceStatus"))->text();
    }
    // A point of the After picture, in the After canvas's coordinates.
    static QPoint onCanvas(CPictDialog& canvas, QPointF pixel)
    {
        return canvas.picture().pos() + (pixel * canvas.picture().zoom() / 100.0).toPoint();
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_config;
};

void TestFacePanel::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    QImage faces = klvr::test::pictureOfFace(kPictureSize, largeFace());
    QVERIFY(klvr::test::writePicture(faces, picture("faces.png"), "png"));
    QVERIFY(klvr::test::writePicture(klvr::test::pictureOfFace(QSize(300, 200), largeFace()), picture("other.png"), "png"));
    // A picture with detail (strokes show on it) that the stand-in finds no face in.
    QImage none = klvr::test::pictureOfFace(QSize(300, 200), klvr::test::standInFace({150, 90}, 60));
    none.setPixel(0, 0, qRgb(0, 0, 0));
    QVERIFY(klvr::test::writePicture(none, picture("none.png"), "png"));
}

bool TestFacePanel::startWithPanel(klvr::test::AppRig& rig, Maker& maker, const QString& file)
{
    if (!rig.start({picture(file)}, maker.hooks()))
        return false;
    rig.frame().activateWindow();
    if (!QTest::qWaitForWindowExposed(&rig.frame()))
        return false;
    // Nothing is searched for (no model loaded) while the panel is closed.
    QTest::qWait(50);
    if (maker.loads.load() != 0 || panel(rig).slider(Slider::EyeSize)->isEnabled())
        return false;
    rig.app().router()->execute(cmd::ToggleFaceBar);
    return rig.frame().faceDock()->isVisible();
}

void TestFacePanel::slidersComeAliveOnceTheFaceIsFound()
{
    Maker maker;
    klvr::test::AppRig rig;
    QVERIFY(startWithFace(rig, maker));
    QCOMPARE(maker.loads.load(), 1);
    QCOMPARE(maker.finds.load(), 1);
    // The largest face is the one the sliders act on.
    QCOMPARE(rig.doc()->faces().size(), std::size_t(2));
    QCOMPARE(rig.doc()->faceState().face->box, largeFace().box);
    QCOMPARE(rig.doc()->pickedFace(), 0);
    QVERIFY(status(rig).contains(QStringLiteral("Several faces")));
    QVERIFY(panel(rig).faceList()->isVisible());
    QCOMPARE(panel(rig).faceList()->count(), 2);
    for (int i = 0; i < klvr::face::kSliderCount; ++i)
        QVERIFY(panel(rig).slider(Slider(i))->isEnabled());
    QVERIFY(panel(rig).findChild<QPushButton*>(QStringLiteral("FaceReset"))->isEnabled());
}

void TestFacePanel::eachJobSearchedOnce()
{
    Maker maker;
    klvr::test::AppRig rig;
    QVERIFY(startWithPanel(rig, maker, "faces.png"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.doc()->faceState().face.has_value(), 5000);
    CKelvaraDoc* first = rig.doc();
    QVERIFY(rig.app().OpenDocumentFile(picture("other.png")));
    CKelvaraDoc* second = rig.doc();
    QVERIFY(second != first);
    QCOMPARE(panel(rig).document(), second);
    QTRY_VERIFY_WITH_TIMEOUT(second->faceState().face.has_value(), 5000);
    QCOMPARE(maker.finds.load(), 2);
    // Back to the first window: its faces are known, nothing is searched again.
    rig.documents().activateWindow(0);
    QCOMPARE(panel(rig).document(), first);
    QVERIFY(panel(rig).slider(Slider::NoseWidth)->isEnabled());
    QTest::qWait(100);
    QCOMPARE(maker.finds.load(), 2);
    QCOMPARE(maker.loads.load(), 1);
}

void TestFacePanel::aSliderDragIsOneUndoStep()
{
    Maker maker;
    klvr::test::AppRig rig;
    QVERIFY(startWithFace(rig, maker));
    QSlider* eyes = panel(rig).slider(Slider::EyeSize);
    CKelvaraDoc* doc = rig.doc();
    const QImage original = doc->edited()->copy();

    const QPoint from = handleOf(eyes);
    QTest::mousePress(eyes, Qt::LeftButton, {}, from);
    QVERIFY(eyes->isSliderDown());
    QTest::mouseMove(eyes, from + QPoint(6, 0));
    // Live: the After picture follows while the button is still down.
    QVERIFY(eyes->value() > 0);
    QVERIFY(doc->isFaceEditRunning());
    QVERIFY(largestDifference(*doc->edited(), original) > 20);
    QTest::mouseMove(eyes, from + QPoint(14, 0));
    QTest::mouseMove(eyes, from + QPoint(22, 0));
    QTest::mouseRelease(eyes, Qt::LeftButton, {}, from + QPoint(22, 0));
    QVERIFY(!doc->isFaceEditRunning());
    const int value = eyes->value();
    QVERIFY(value > 10);
    QCOMPARE(doc->faceState().sliders.value(Slider::EyeSize, Side::Left), value);
    QCOMPARE(doc->faceState().sliders.value(Slider::EyeSize, Side::Right), value); // linked
    QVERIFY(doc->IsModified());
    const QImage edited = doc->edited()->copy();
    QVERIFY(largestDifference(edited, original) > 20);

    // One Undo returns to before the whole drag, the slider too; Redo brings it back.
    rig.frame().activateWindow();
    QTest::keyClick(&rig.frame(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(*doc->edited(), original);
    QCOMPARE(eyes->value(), 0);
    QTest::keyClick(&rig.frame(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(*doc->edited(), edited);
    QCOMPARE(eyes->value(), value);
}

void TestFacePanel::resetClearsTheSliders()
{
    Maker maker;
    klvr::test::AppRig rig;
    QVERIFY(startWithFace(rig, maker));
    QSlider* nose = panel(rig).slider(Slider::NoseWidth);
    QSlider* mouth = panel(rig).slider(Slider::MouthWidth);
    CKelvaraDoc* doc = rig.doc();
    const QImage original = doc->edited()->copy();
    // Keys: each step is a whole edit.
    nose->setFocus();
    QTest::keyClick(nose, Qt::Key_PageUp);
    QTest::keyClick(nose, Qt::Key_PageUp);
    mouth->setFocus();
    QTest::keyClick(mouth, Qt::Key_PageDown);
    QCOMPARE(doc->faceState().sliders.value(Slider::NoseWidth), 20);
    QCOMPARE(doc->faceState().sliders.value(Slider::MouthWidth), -10);
    QVERIFY(largestDifference(*doc->edited(), original) > 10);

    QTest::mouseClick(panel(rig).findChild<QPushButton*>(QStringLiteral("FaceReset")), Qt::LeftButton);
    QCOMPARE(nose->value(), 0);
    QCOMPARE(mouth->value(), 0);
    QVERIFY(doc->faceState().sliders.isNeutral());
    QVERIFY(largestDifference(*doc->edited(), original) <= 1);
    // The face stays: the sliders still work.
    QVERIFY(nose->isEnabled());
}

void TestFacePanel::saysWhatWasNotFound_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<FinderError>("error");
    QTest::addColumn<QString>("says");
    QTest::newRow("no face") << "none.png" << FinderError::None << "No face was found";
    QTest::newRow("no model") << "faces.png" << FinderError::ModelMissing << "libdlib-data";
    QTest::newRow("unreadable model") << "faces.png" << FinderError::ModelUnreadable << "libdlib-data";
}

void TestFacePanel::saysWhatWasNotFound()
{
    QFETCH(QString, file);
    QFETCH(FinderError, error);
    QFETCH(QString, says);
    Maker maker;
    maker.error = error;
    klvr::test::AppRig rig;
    QVERIFY(startWithPanel(rig, maker, file));
    QTRY_VERIFY_WITH_TIMEOUT(status(rig).contains(says), 5000);
    QVERIFY(!panel(rig).slider(Slider::EyeSize)->isEnabled());
    QVERIFY(!panel(rig).findChild<QCheckBox*>(QStringLiteral("FaceShowPoints"))->isEnabled());
    QVERIFY(!panel(rig).faceList()->isVisible());
    // Everything else works as before: a stroke still edits the picture.
    CPictDialog& canvas = *rig.view()->afterCanvas();
    const QImage before = rig.doc()->edited()->copy();
    QVERIFY(rig.app().router()->execute(klvr::tool::Drag));
    QTest::mousePress(&canvas, Qt::LeftButton, {}, onCanvas(canvas, {60, 60}));
    QTest::mouseMove(&canvas, onCanvas(canvas, {70, 66}));
    QTest::mouseMove(&canvas, onCanvas(canvas, {80, 72}));
    QTest::qWait(120);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, onCanvas(canvas, {80, 72}));
    QVERIFY(*rig.doc()->edited() != before);
}

void TestFacePanel::showPointsDrawsTheLandmarks()
{
    Maker maker;
    klvr::test::AppRig rig;
    QVERIFY(startWithFace(rig, maker));
    auto* show = panel(rig).findChild<QCheckBox*>(QStringLiteral("FaceShowPoints"));
    CPictDialog& canvas = *rig.view()->afterCanvas();
    const Face face = largeFace();
    const auto markColour = [&](int point) {
        const QImage shot = canvas.picture().grab().toImage();
        const QPoint at = (face.points[std::size_t(point)] * canvas.picture().zoom() / 100.0).toPoint();
        return QColor(shot.pixel(at));
    };
    const QColor bare = markColour(30);
    const int renders = canvas.picture().renderCount();
    QTest::mouseClick(show, Qt::LeftButton);
    QVERIFY(show->isChecked());
    QVERIFY(rig.frame().showsFacePoints());
    // The marks are laid over the picture: it is not rendered again for them.
    QCoreApplication::processEvents();
    QCOMPARE(canvas.picture().renderCount(), renders);
    // Every landmark of the face shows a yellow dot; the picture beneath stays as it was.
    for (int i : {0, 8, 16, 19, 30, 36, 45, 48, 57}) {
        const QColor dot = markColour(i);
        QVERIFY2(dot.red() > 200 && dot.green() > 180 && dot.blue() < 120,
                 qPrintable(QStringLiteral("point %1: %2").arg(i).arg(dot.name())));
    }
    QVERIFY(bare != markColour(30));
    QTest::mouseClick(show, Qt::LeftButton);
    QVERIFY(!rig.frame().showsFacePoints());
    QCOMPARE(markColour(30), bare);
}

void TestFacePanel::aDraggedPointCorrectsTheFace()
{
    Face corrected;
    QImage draggedThenSlid;
    {
        Maker maker;
        klvr::test::AppRig rig;
        QVERIFY(startWithFace(rig, maker));
        auto* show = panel(rig).findChild<QCheckBox*>(QStringLiteral("FaceShowPoints"));
        QTest::mouseClick(show, Qt::LeftButton);
        CKelvaraDoc* doc = rig.doc();
        CPictDialog& canvas = *rig.view()->afterCanvas();
        const QImage original = doc->edited()->copy();
        const Face found = largeFace();
        const QPointF nose = found.points[30];

        // The nose tip dragged 8 pixels right and 5 down: a face edit, not a stroke.
        QVERIFY(rig.app().router()->execute(klvr::tool::Grow));
        QTest::mousePress(&canvas, Qt::LeftButton, {}, onCanvas(canvas, nose));
        QCOMPARE(canvas.draggedFacePoint(), 30);
        QVERIFY(!canvas.isStroking());
        QTest::mouseMove(&canvas, onCanvas(canvas, nose + QPointF(4, 2)));
        QTest::mouseMove(&canvas, onCanvas(canvas, nose + QPointF(8, 5)));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, onCanvas(canvas, nose + QPointF(8, 5)));
        QCOMPARE(canvas.draggedFacePoint(), -1);
        const Face now = *doc->faceState().face;
        QVERIFY2(std::hypot(now.points[30].x() - nose.x() - 8, now.points[30].y() - nose.y() - 5) < 1.0,
                 qPrintable(QStringLiteral("%1,%2").arg(now.points[30].x()).arg(now.points[30].y())));
        for (int i = 0; i < klvr::face::kPointCount; ++i)
            if (i != 30)
                QCOMPARE(now.points[std::size_t(i)], found.points[std::size_t(i)]);
        QVERIFY(doc->faceState().pointsMoved);
        // With the sliders at zero a corrected point changes no pixel.
        QVERIFY(largestDifference(*doc->edited(), original) <= 1);

        // One Undo step: the point goes back; Redo corrects it again.
        rig.frame().activateWindow();
        QTest::keyClick(&rig.frame(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doc->faceState().face->points[30], nose);
        QVERIFY(!doc->faceState().pointsMoved);
        QTest::keyClick(&rig.frame(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doc->faceState().face->points[30], now.points[30]);

        // The sliders now act on the corrected face.
        QSlider* width = panel(rig).slider(Slider::NoseWidth);
        width->setFocus();
        QTest::keyClick(width, Qt::Key_PageUp);
        QTest::keyClick(width, Qt::Key_PageUp);
        QTest::keyClick(width, Qt::Key_PageUp);
        QCOMPARE(doc->faceState().face->points[30], now.points[30]);
        corrected = now;
        draggedThenSlid = doc->edited()->copy();
        QVERIFY(largestDifference(draggedThenSlid, original) > 10);
    }
    // The same slider on a job whose face was found where the point was dragged to.
    Maker maker;
    maker.faces = {corrected, smallFace()};
    klvr::test::AppRig rig;
    QVERIFY(startWithFace(rig, maker));
    QSlider* width = panel(rig).slider(Slider::NoseWidth);
    width->setFocus();
    QTest::keyClick(width, Qt::Key_PageUp);
    QTest::keyClick(width, Qt::Key_PageUp);
    QTest::keyClick(width, Qt::Key_PageUp);
    QVERIFY2(largestDifference(*rig.doc()->edited(), draggedThenSlid) <= 2,
             qPrintable(QString::number(largestDifference(*rig.doc()->edited(), draggedThenSlid))));
}

// With the eyes enlarged, the user drags a point to where the feature shows in the edited
// picture: the result is the picture the same slider makes of a face found right.
void TestFacePanel::aPointDraggedOnAnEditedFace()
{
    const auto enlargeEyes = [](klvr::FacePanel& panel) {
        QSlider* eyes = panel.slider(Slider::EyeSize);
        eyes->setFocus();
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(eyes, Qt::Key_PageUp);
    };
    Face corrected;
    QImage result;
    {
        Maker maker;
        klvr::test::AppRig rig;
        QVERIFY(startWithFace(rig, maker));
        auto* show = panel(rig).findChild<QCheckBox*>(QStringLiteral("FaceShowPoints"));
        CKelvaraDoc* doc = rig.doc();
        enlargeEyes(panel(rig));
        QTest::mouseClick(show, Qt::LeftButton);
        CPictDialog& canvas = *rig.view()->afterCanvas();
        // The outer corner of the picture's left eye shows where the enlarged eye put it.
        const QPointF found = largeFace().points[36];
        const QPointF shown = doc->shownFacePoints()[36];
        QVERIFY2(shown.x() < found.x() - 1.5, qPrintable(QStringLiteral("%1 for %2").arg(shown.x()).arg(found.x())));
        QTest::mousePress(&canvas, Qt::LeftButton, {}, onCanvas(canvas, shown));
        QCOMPARE(canvas.draggedFacePoint(), 36);
        QTest::mouseMove(&canvas, onCanvas(canvas, shown + QPointF(-6, 3)));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, onCanvas(canvas, shown + QPointF(-6, 3)));
        corrected = *doc->faceState().face;
        // The corrected point is the content that showed under the pointer: further out than
        // the pointer moved in the edited picture, since the eye is shown enlarged there.
        const QPointF moved = corrected.points[36] - found;
        QVERIFY2(moved.x() < -4 && moved.x() > -5.9 && moved.y() > 1.5 && moved.y() < 2.9,
                 qPrintable(QStringLiteral("%1,%2").arg(moved.x()).arg(moved.y())));
        QCOMPARE(doc->faceState().sliders.value(Slider::EyeSize), 60);
        result = doc->edited()->copy();
    }
    Maker maker;
    maker.faces = {corrected, smallFace()};
    klvr::test::AppRig rig;
    QVERIFY(startWithFace(rig, maker));
    enlargeEyes(panel(rig));
    const QImage direct = rig.doc()->edited()->copy();
    QVERIFY2(largestDifference(result, direct) <= 24,
             qPrintable(QString::number(largestDifference(result, direct))));
}

void TestFacePanel::aPointDraggedOffThePictureStaysOnIt()
{
    Maker maker;
    klvr::test::AppRig rig;
    QVERIFY(startWithFace(rig, maker));
    QTest::mouseClick(panel(rig).findChild<QCheckBox*>(QStringLiteral("FaceShowPoints")), Qt::LeftButton);
    CPictDialog& canvas = *rig.view()->afterCanvas();
    const QPointF chin = largeFace().points[8];
    QTest::mousePress(&canvas, Qt::LeftButton, {}, onCanvas(canvas, chin));
    QCOMPARE(canvas.draggedFacePoint(), 8);
    QTest::mouseMove(&canvas, onCanvas(canvas, chin + QPointF(30, 400)));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, onCanvas(canvas, chin + QPointF(30, 400)));
    const QPointF now = rig.doc()->faceState().face->points[8];
    QVERIFY2(std::abs(now.y() - kPictureSize.height()) < 0.01 && std::abs(now.x() - chin.x() - 30) < 1,
             qPrintable(QStringLiteral("%1,%2").arg(now.x()).arg(now.y())));
}

void TestFacePanel::pickingAnotherFace()
{
    Maker maker;
    klvr::test::AppRig rig;
    QVERIFY(startWithFace(rig, maker));
    QSlider* eyes = panel(rig).slider(Slider::EyeSize);
    CKelvaraDoc* doc = rig.doc();
    CPictDialog& canvas = *rig.view()->afterCanvas();
    // Some work on the large face first.
    eyes->setFocus();
    QTest::keyClick(eyes, Qt::Key_PageUp);
    const QPointF small = smallFace().box.center();

    // A plain click on the small face is the tool's: no pick.
    QVERIFY(rig.app().router()->execute(klvr::tool::Grow));
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, onCanvas(canvas, small));
    QCOMPARE(doc->pickedFace(), 0);
    // Ctrl and a click on it picks it, and the tool does nothing.
    const QImage beforePick = doc->edited()->copy();
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::ControlModifier, onCanvas(canvas, small));
    QVERIFY(!canvas.isStroking());
    QTest::qWait(80);
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::ControlModifier, onCanvas(canvas, small));
    QCOMPARE(doc->pickedFace(), 1);
    QCOMPARE(*doc->edited(), beforePick);
    QCOMPARE(doc->faceState().face->box, smallFace().box);
    QCOMPARE(eyes->value(), 0); // the sliders start again for this face
    QCOMPARE(panel(rig).faceList()->currentIndex(), 1);
    // The edits of the large face stay in the picture.
    QVERIFY(largestDifference(*doc->edited(), *doc->original()) > 10);

    // Ctrl and a click inside the picked face's own box is the tool's again.
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::ControlModifier, onCanvas(canvas, small));
    QVERIFY(canvas.isStroking());
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::ControlModifier, onCanvas(canvas, small));
    QCOMPARE(doc->pickedFace(), 1);

    // The list picks the large face again.
    QComboBox* list = panel(rig).faceList();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(doc->pickedFace(), 0);
    QCOMPARE(doc->faceState().face->box, largeFace().box);
    QVERIFY(status(rig).contains(QStringLiteral("Ctrl")));
}

void TestFacePanel::thePickedFaceIsKeptInTheWorkspace()
{
    Maker maker;
    klvr::test::AppRig rig;
    QVERIFY(startWithFace(rig, maker));
    QComboBox* list = panel(rig).faceList();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(rig.doc()->pickedFace(), 1);
    const QString kept = picture("picked.klvr");
    QVERIFY(rig.doc()->SaveWorkspaceAs(kept));

    // Reopened with the panel closed (nothing searched) and saved again as it is: the file
    // still keeps the face picked.
    rig.app().router()->execute(cmd::ToggleFaceBar);
    QVERIFY(rig.frame().faceDock()->isHidden());
    CKelvaraDoc* reopened = rig.app().OpenDocumentFile(kept);
    QVERIFY(reopened && reopened->faceState().face);
    QCOMPARE(reopened->faceState().face->box, smallFace().box);
    QCOMPARE(reopened->faces().size(), std::size_t(1));
    const QString again = picture("again.klvr");
    QVERIFY(reopened->SaveWorkspaceAs(again));
    CKelvaraDoc* third = rig.app().OpenDocumentFile(again);
    QVERIFY(third && third->faceState().face);
    QCOMPARE(third->faceState().face->box, smallFace().box);

    // With the panel open the faces are found again, and the second is still the one.
    rig.app().router()->execute(cmd::ToggleFaceBar);
    QTRY_COMPARE_WITH_TIMEOUT(third->faces().size(), std::size_t(2), 5000);
    QCOMPARE(third->pickedFace(), 1);
    QCOMPARE(panel(rig).faceList()->currentIndex(), 1);
}

QTEST_MAIN(TestFacePanel)
#include "test_face_panel.moc"

// Makes the user manual's screenshots from the real program on the offscreen platform:
//   klvr_manual_shots LANG_MODULE OUTDIR
// starts the program in the language of LANG_MODULE (klvrENU.qm, klvrDEU.qm) with a fresh
// settings folder, opens a portrait it draws itself, works on it with real mouse events and
// grabs the main window and the dialogs the manual shows, as PNG files in OUTDIR.
#include "app/CommandRouter.h"
#include "app/FacePanel.h"
#include "app/KelvaraApp.h"
#include "app/MainFrame.h"
#include "app/OptionsDialog.h"
#include "canvas/PicControl.h"
#include "canvas/PictDialog.h"
#include "common/LanguageModules.h"
#include "common/CommandIds.h"
#include "common/Settings.h"
#include "document/KelvaraDoc.h"
#include "face/DlibFaceFinder.h"
#include "support/NoDevices.h"
#include "support/ScriptedPrompt.h"
#include "view/KelvaraView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QSlider>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

namespace cmd = klvr::cmd;

// A drawn portrait: no photograph is shipped, and the warp tools show as well on this.
QImage portrait()
{
    QImage picture(600, 720, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, 720);
    background.setColorAt(0, QColor(0x9c, 0xb8, 0xd0));
    background.setColorAt(1, QColor(0x5a, 0x74, 0x8c));
    p.fillRect(picture.rect(), background);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x32, 0x24)); // hair
    p.drawEllipse(QRectF(140, 70, 320, 380));
    p.setBrush(QColor(0x3a, 0x5a, 0x7a)); // shoulders
    p.drawRoundedRect(QRectF(80, 560, 440, 260), 120, 120);
    p.setBrush(QColor(0xe8, 0xbe, 0x9c)); // neck
    p.drawRect(QRectF(255, 470, 90, 110));
    QRadialGradient skin(QPointF(290, 280), 200);
    skin.setColorAt(0, QColor(0xf6, 0xd5, 0xb8));
    skin.setColorAt(1, QColor(0xdf, 0xae, 0x8a));
    p.setBrush(skin); // face
    p.drawEllipse(QRectF(175, 140, 250, 340));
    p.setBrush(QColor(0x4a, 0x32, 0x24)); // fringe
    p.drawChord(QRectF(165, 110, 270, 150), 0, 180 * 16);
    for (const int x : {250, 350}) {
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x, 290), 22, 12);
        p.setBrush(QColor(0x3a, 0x5a, 0x3a));
        p.drawEllipse(QPointF(x, 290), 9, 9);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(x, 290), 4, 4);
        p.setPen(QPen(QColor(0x4a, 0x32, 0x24), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x - 26, 262), QPointF(x + 24, 258)); // brow
        p.setPen(Qt::NoPen);
    }
    p.setPen(QPen(QColor(0xb8, 0x86, 0x66), 4, Qt::SolidLine, Qt::RoundCap));
    QPainterPath nose(QPointF(300, 300));
    nose.quadTo(QPointF(318, 360), QPointF(292, 372));
    p.setBrush(Qt::NoBrush);
    p.drawPath(nose);
    p.setPen(QPen(QColor(0xb0, 0x50, 0x50), 7, Qt::SolidLine, Qt::RoundCap));
    QPainterPath mouth(QPointF(258, 410));
    mouth.quadTo(QPointF(300, 432), QPointF(342, 410));
    p.drawPath(mouth);
    return picture;
}

bool save(const QPixmap& shot, const QString& path)
{
    if (shot.save(path, "png"))
        return true;
    std::fprintf(stderr, "klvr_manual_shots: cannot write %s\n", qPrintable(path));
    return false;
}

// Holds the left button on picture pixel `pixel` of the canvas for `ms`, moving by `move`.
void stroke(CPictDialog& canvas, QPoint pixel, int ms, QPoint move = {})
{
    const auto at = [&canvas](QPoint p) { return canvas.picture().pos() + p * canvas.picture().zoom() / 100; };
    QTest::mousePress(&canvas, Qt::LeftButton, {}, at(pixel));
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(ms / steps);
        if (!move.isNull())
            QTest::mouseMove(&canvas, at(pixel + move * i / steps));
    }
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at(pixel + move));
}

// The Face panel on a photograph (the astronaut portrait of the tests): the face found, a few
// sliders moved; then "Show points" on the After canvas, enlarged.
bool faceShots(CKelvaraApp& app, const QString& photo, const QDir& out)
{
    CMainFrame& frame = *app.mainFrame();
    CKelvaraDoc* doc = app.OpenDocumentFile(photo);
    if (!doc)
        return false;
    if (QMdiSubWindow* window = frame.mdiArea()->activeSubWindow())
        window->showMaximized();
    app.router()->execute(cmd::ToggleFaceBar);
    klvr::FacePanel& panel = *frame.facePanel();
    // The model loads on the first search; on a busy machine that takes a while.
    QSlider* eyes = panel.slider(klvr::face::Slider::EyeSize);
    if (!QTest::qWaitFor([&] { return eyes->isEnabled(); }, 180000))
        std::fprintf(stderr, "klvr_manual_shots: no face found in %s; the Face panel shows why\n", qPrintable(photo));
    for (const auto& [slider, value] : {std::pair{klvr::face::Slider::EyeSize, 40}, std::pair{klvr::face::Slider::NoseWidth, -40},
                                        std::pair{klvr::face::Slider::Smile, 50}, std::pair{klvr::face::Slider::FaceWidth, -30}})
        panel.slider(slider)->setValue(value);
    QTest::qWait(50);
    bool ok = save(frame.grab(), out.filePath(QStringLiteral("face-panel.png")));

    panel.findChild<QCheckBox*>(QStringLiteral("FaceShowPoints"))->setChecked(true);
    auto* view = qobject_cast<CKelvaraView*>(frame.mdiArea()->activeSubWindow()->widget());
    if (!view)
        return false;
    CPictDialog& after = *view->afterCanvas();
    // Enlarged to 200 %, where the points stand apart.
    for (int step = 0; step < 6 && after.picture().zoom() < 200; ++step)
        app.router()->execute(cmd::ZoomIn);
    QTest::qWait(50);
    // The face and a little around it.
    const std::vector<QPointF> points = doc->shownFacePoints();
    QRectF face;
    for (const QPointF& p : points)
        face |= QRectF(p, QSizeF(1, 1));
    const double zoom = after.picture().zoom() / 100.0;
    QRect crop = QRectF(face.topLeft() * zoom, face.size() * zoom).toAlignedRect().adjusted(-60, -80, 60, 40);
    crop = crop.translated(after.picture().pos()) & after.rect();
    ok &= save(after.grab(crop.isEmpty() ? after.rect() : crop), out.filePath(QStringLiteral("face-points.png")));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: klvr_manual_shots LANG_MODULE OUTDIR\n");
        return 2;
    }
    // A fresh settings folder and a home of no one in particular: the shots show the
    // defaults, whatever the user has stored, and the same paths on every machine.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    qputenv("HOME", "/home/user");
    // An offscreen screen of a laptop's size, which the main window fills.
    const QString screen = QDir(settings.path()).filePath(QStringLiteral("screen.json"));
    QFile screenFile(screen);
    if (!screenFile.open(QIODevice::WriteOnly)
        || screenFile.write(R"({"screens": [{"name": "manual", "x": 0, "y": 0, "width": 1100, "height": 760,
                                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    screenFile.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen).toLocal8Bit());
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvara Software - KLVR"));
    const QString module = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(out.path()))
        return 1;
    klvr::Settings().write(QStringLiteral("Lang"), module);

    const QString picture = QDir(settings.path()).filePath(QStringLiteral("portrait.png"));
    if (!portrait().save(picture))
        return 1;

    klvr::test::ScriptedPrompt prompt;
    klvr::test::NoDevices devices;
    bool ok = true;

    {
        // The start-choice dialog, as a start without a file shows it: after the program has
        // loaded the language module, so in the manual's language.
        klvr::LanguageModules languages;
        languages.LoadLanguageModule();
        prompt.onShown = [&](QDialog& dialog) { ok &= save(dialog.grab(), out.filePath(QStringLiteral("start-choice.png"))); };
        klvr::runStartChoice(prompt, devices);
    }

    // The real face finder, so that the Face panel shows what it finds on a photograph.
    CKelvaraApp::Hooks hooks;
    hooks.faceFinder = [] { return klvr::face::makeDlibFaceFinder(klvr::face::faceModelPath()); };
    CKelvaraApp app(prompt, devices, std::move(hooks));
    if (!app.InitInstance({QStringLiteral("klvr"), picture}))
        return 1;
    CMainFrame& frame = *app.mainFrame();
    frame.showMaximized();
    if (!QTest::qWaitForWindowExposed(&frame))
        return 1;
    if (QMdiSubWindow* window = frame.mdiArea()->activeSubWindow())
        window->showMaximized();
    auto* view = frame.findChild<CKelvaraView*>();
    if (!view)
        return 1;
    // At 75 % the whole portrait is in view.
    app.router()->execute(cmd::ZoomOut);
    QTest::qWait(50);

    // A little work on the After tab: larger eyes, a narrower nose, the chin drawn down.
    frame.setBrushSize(70);
    app.router()->execute(klvr::tool::Grow);
    CPictDialog& after = *view->afterCanvas();
    stroke(after, {250, 290}, 900);
    stroke(after, {350, 290}, 900);
    app.router()->execute(klvr::tool::Shrink);
    stroke(after, {300, 350}, 600);
    frame.setBrushSize(120);
    app.router()->execute(klvr::tool::Drag);
    stroke(after, {300, 455}, 300, {0, 18});
    app.router()->execute(klvr::tool::Grow);
    QTest::qWait(50);
    ok &= save(frame.grab(), out.filePath(QStringLiteral("main-window.png")));

    view->tabBar()->setCurrentIndex(CKelvaraView::ModeCombined);
    QTest::qWait(50);
    ok &= save(frame.grab(), out.filePath(QStringLiteral("combined.png")));
    view->tabBar()->setCurrentIndex(CKelvaraView::ModeAfter);

    for (const auto& [id, name] : {std::pair{cmd::Watermarks, "watermarks.png"}, std::pair{cmd::SaveImageAs, "save-image.png"},
                                   std::pair{cmd::MaxImageSize, "max-image-size.png"}}) {
        const QString file = out.filePath(QString::fromLatin1(name));
        bool shown = false;
        prompt.onShown = [&](QDialog& dialog) {
            shown = true;
            ok &= save(dialog.grab(), file);
        };
        app.router()->execute(id);
        if (!shown) {
            std::fprintf(stderr, "klvr_manual_shots: command %d showed no dialog\n", id);
            ok = false;
        }
    }
    prompt.onShown = {};
    ok &= faceShots(app, QStringLiteral(KLVR_FACE_PICTURE), out);
    return ok ? 0 : 1;
}

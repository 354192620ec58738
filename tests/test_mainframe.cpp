// The main frame's bars and shared editing state, on the real widgets.
#include "support/MainFrameRig.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QSlider>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using klvr::FrameStateBlock;
using klvr::test::FrameRig;
namespace tool = klvr::tool;

// Runs the main frame through its router commands, mouse clicks and keys, then compares the
// frame's state with what its bars and labels show. Each test slot builds its own FrameRig, so
// tool, colour, brush size and bar visibility start fresh; the shared parts are the process
// environment and the settings folder. Qt Test calls initTestCase before the other slots, which
// puts the settings folder in place before a frame is built. A slot ending in _data fills a table,
// and the slot of the same name then runs once per row with a new rig.
class TestMainFrame : public QObject {
    Q_OBJECT
private:
    // The cast gives null for a bar that is not a QToolBar, such as the Preview bar, which is a
    // QDockWidget. Callers that use the result directly must therefore name a real tool bar.
    static QToolBar* toolBar(CMainFrame& frame, CMainFrame::Bar which)
    {
        return qobject_cast<QToolBar*>(frame.bar(which));
    }
    // Finds the widget the tool bar made for the action. The action must be on that very bar,
    // since widgetForAction returns null otherwise, and a separator has no QToolButton, so the
    // cast gives null for it.
    static QToolButton* button(CMainFrame& frame, CMainFrame::Bar which, QAction* action)
    {
        return qobject_cast<QToolButton*>(toolBar(frame, which)->widgetForAction(action));
    }

    // A member rather than a local in initTestCase: QTemporaryDir deletes its folder when
    // destroyed, and every test needs the folder to last.
    QTemporaryDir m_config;

private slots:
    // The settings location is fixed once per process: a folder of the test's own.
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the test functions, so none of them runs against a
        // folder that could not be created.
        QVERIFY(m_config.isValid());
        // Has to come before the first FrameRig, because a later change of the variable would not
        // move the settings any more.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    // Each row gives the raw file content and the values the frame must report after reading it:
    // the three watermarks in the order top left, top right, bottom centre, then the image size
    // limit.
    void settingsAreReadIntoTheFrame_data()
    {
        QTest::addColumn<QByteArray>("ini"); // empty: no settings file at all
        QTest::addColumn<QStringList>("watermarks");
        QTest::addColumn<int>("maxImageSize");
        // With nothing stored the defaults show: BEFORE, AFTER, an empty bottom text and a size of
        // 820.
        QTest::newRow("nothing stored") << QByteArray() << QStringList({"BEFORE", "AFTER", ""}) << 820;
        QTest::newRow("stored values")
            << QByteArray("[Settings]\nWMTopLeft=VORHER\nWMTopRight=NACHHER\nWMBottomCenter=Klinik Mitte\n"
                          "MaxImageSize=1500\n")
            << QStringList({"VORHER", "NACHHER", "Klinik Mitte"}) << 1500;
        // Two rules in one row. WMTopLeft under [Other] is ignored, so the default BEFORE stays,
        // and 50000 is cut to the upper limit of 4000 instead of falling back to the default 820.
        QTest::newRow("size out of range, other section")
            << QByteArray("[Other]\nWMTopLeft=X\n[Settings]\nMaxImageSize=50000\n")
            << QStringList({"BEFORE", "AFTER", ""}) << 4000;
    }

    void settingsAreReadIntoTheFrame()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, watermarks);
        QFETCH(int, maxImageSize);
        // The name must match the file the frame looks for; with any other name the rows with
        // stored values would see only defaults.
        const QString file = m_config.filePath(QStringLiteral("Kelvara Software - KLVR.ini"));
        // A failed check leaves the function early and skips the removal at the end, so a file
        // from an earlier row may still be here.
        QFile::remove(file);
        if (!ini.isEmpty()) {
            // The block ends before the rig is built: destroying the QFile flushes and closes it,
            // so the frame finds the complete content.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(ini), qint64(ini.size()));
        }
        // The frame takes its settings while it is being set up, so the file has to be in place
        // before this line.
        FrameRig rig;
        QCOMPARE(QStringList({rig.frame.wmTopLeft(), rig.frame.wmTopRight(), rig.frame.wmBottomCenter()}),
                 watermarks);
        QCOMPARE(rig.frame.maxImageSize(), maxImageSize);
        // Later tests build frames too and must start from the defaults.
        QFile::remove(file);
    }

    void previewBarOpensInsideTheAvailableScreen()
    {
        FrameRig rig;
        rig.frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.frame));
        QWidget* preview = rig.frame.bar(FrameStateBlock::PreviewBar);
        // The bar starts hidden, and the toggle command shows it, so its first placement is the
        // one measured below.
        QVERIFY(rig.router.execute(klvr::cmd::TogglePreviewBar));
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // frameGeometry includes the window frame, so a title bar or border sticking out of the
        // available area would fail as well.
        const QRect placed = preview->frameGeometry();
        QVERIFY2(available.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y())
                                                            .arg(placed.width()).arg(placed.height())));
        // Near the top right corner: as far right as it fits, 70 pixels down.
        QVERIFY(placed.right() >= available.right() - 170);
        // Measured from the top of the available area, not of the screen, so a desktop panel along
        // the top edge shifts the expected position with it.
        QCOMPARE(placed.top(), available.top() + 70);
    }

    void barsHoldTheRoutersActionsInOrder()
    {
        FrameRig rig;
        // Command ids in the order they appear on each bar; 0 stands for a separator.
        const std::pair<CMainFrame::Bar, std::vector<int>> expected[] = {
            {FrameStateBlock::FileBar, {57600, 57601, 57603, 57607, 0, 57643, 32804}},
            {FrameStateBlock::ZoomBar, {32771, 32772, 0, 40015}},
            {FrameStateBlock::ToolsBar,
             {40000, 40001, 40002, 0, 40005, 40003, 40004, 0, 40006, 40007, 40008, 40009, 40010, 40011, 40012, 0,
              40013, 0, 40014, 0, 32840}},
            {FrameStateBlock::SizeBar, {50000, 50001, 50002, 50003, 50004}},
            {FrameStateBlock::ColorBar, {32795}},
            {FrameStateBlock::CaptureBar, {32823}},
        };
        for (const auto& [which, ids] : expected) {
            const QList<QAction*> actions = toolBar(rig.frame, which)->actions();
            // Compared before the loop because a mismatch ends the test here, which keeps
            // actions[i] within range below.
            QCOMPARE(actions.size(), qsizetype(ids.size()));
            // The actions are compared as pointers: a bar must hold the router's own QAction, not
            // a copy with the same text, so that enabled and checked state are shared.
            for (std::size_t i = 0; i < ids.size(); ++i) {
                if (ids[i] == 0)
                    QVERIFY(actions[i]->isSeparator());
                else
                    QCOMPARE(actions[i], rig.action(ids[i]));
            }
        }
        // Floating captions come from the numbered strings.
        const std::pair<CMainFrame::Bar, int> captions[] = {
            {FrameStateBlock::FileBar, klvr::str::FileBar}, {FrameStateBlock::ZoomBar, klvr::str::ZoomBar}, {FrameStateBlock::ColorBar, klvr::str::ColorBar},
            {FrameStateBlock::PreviewBar, klvr::str::PreviewBar}, {FrameStateBlock::ToolsBar, klvr::str::ToolsBar}, {FrameStateBlock::SizeBar, klvr::str::SizeBar},
            {FrameStateBlock::CustomSizeBar, klvr::str::CustomSizeBar}, {FrameStateBlock::CaptureBar, klvr::str::CaptureBar}};
        // Also covers the Custom size and Preview bars, which have no action list above.
        for (const auto& [which, id] : captions)
            QCOMPARE(rig.frame.bar(which)->windowTitle(), klvr::loadString(id));
    }

    void barsAreDockedAsAtStart()
    {
        FrameRig rig;
        rig.frame.resize(1280, 720); // room for the whole top row, as on a desktop
        rig.frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.frame));
        CMainFrame& f = rig.frame;
        QCOMPARE(f.toolBarArea(toolBar(f, FrameStateBlock::ToolsBar)), Qt::LeftToolBarArea);
        // File, Color, Size, Custom size, Zoom, Capture on one row at the top, in that order.
        int x = -1;
        // The x position must grow strictly from bar to bar. It starts at -1, so a first bar at x
        // = 0 still passes.
        for (auto which : {FrameStateBlock::FileBar, FrameStateBlock::ColorBar, FrameStateBlock::SizeBar,
                           FrameStateBlock::CustomSizeBar, FrameStateBlock::ZoomBar, FrameStateBlock::CaptureBar}) {
            QToolBar* bar = toolBar(f, which);
            QVERIFY(bar);
            QCOMPARE(f.toolBarArea(bar), Qt::TopToolBarArea);
            // The same y as the File bar means the same row; a bar that wrapped to a second row
            // would fail here.
            QCOMPARE(bar->y(), toolBar(f, FrameStateBlock::FileBar)->y());
            QVERIFY(bar->isVisible());
            QVERIFY(bar->x() > x);
            x = bar->x();
        }
        // The Custom size bar holds the slider and its label, side by side in one compact row.
        QToolBar* customSize = toolBar(f, FrameStateBlock::CustomSizeBar);
        QCOMPARE(f.brushSizeSlider()->parentWidget(), customSize);
        QCOMPARE(f.brushSizeLabel()->parentWidget(), customSize);
        QVERIFY(f.brushSizeLabel()->x() > f.brushSizeSlider()->x());
        QVERIFY(customSize->height() < 3 * f.brushSizeSlider()->sizeHint().height());
        QVERIFY(customSize->isMovable() && customSize->isFloatable());
        QCOMPARE(customSize->allowedAreas(), Qt::AllToolBarAreas);
        auto* preview = qobject_cast<QDockWidget*>(f.bar(FrameStateBlock::PreviewBar));
        // Floating and hidden are separate states: the Preview bar is already detached from the
        // frame before it is first shown.
        QVERIFY(preview->isFloating());
        QVERIFY(preview->isHidden());
        QVERIFY(f.statusBar()->isVisible());
        // The status bar: the idle message and the three lock panes.
        QCOMPARE(f.statusBar()->currentMessage(), klvr::loadString(klvr::str::Ready));
        // Each pane is a label whose object name is its string id written in decimal, which is how
        // findChild locates it.
        for (const int pane : {klvr::str::IndicatorCaps, klvr::str::IndicatorNum, klvr::str::IndicatorScroll})
            QVERIFY(f.statusBar()->findChild<QLabel*>(QString::number(pane)));
    }

    // The flag depends on both the old and the new tool: Grow sets it after Brush but not after
    // Drag. Choosing the same tool again can set it too, as Eraser after Eraser shows, while Pick,
    // Protect, Unprotect and Hand leave it false in their rows.
    void toolSelectionSetsTheRebaseFlag_data()
    {
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("rebase");
        QTest::newRow("Grow after Brush") << tool::Brush << tool::Grow << true;
        QTest::newRow("Grow after Drag") << tool::Drag << tool::Grow << false;
        QTest::newRow("Drag after Text") << tool::Text << tool::Drag << true;
        QTest::newRow("Shrink after Hand") << tool::Hand << tool::Shrink << true;
        QTest::newRow("Eraser after Eraser") << tool::Eraser << tool::Eraser << true;
        QTest::newRow("Reconstruct after Protect") << tool::Protect << tool::Reconstruct << false;
        QTest::newRow("Pick after Brush") << tool::Brush << tool::Pick << false;
        QTest::newRow("Protect after Brush") << tool::Brush << tool::Protect << false;
        QTest::newRow("Delete protected area after Line") << tool::Line << tool::Unprotect << false;
        QTest::newRow("Hand after Ellipse") << tool::Ellipse << tool::Hand << false;
    }
    void toolSelectionSetsTheRebaseFlag()
    {
        QFETCH(int, previous);
        QFETCH(int, next);
        QFETCH(bool, rebase);
        FrameRig rig;
        // The previous tool is chosen by command as well, so the row does not depend on the tool a
        // new frame starts with.
        QVERIFY(rig.router.execute(previous));
        QVERIFY(rig.router.execute(next));
        // A tool's number is also its command id, so the id just executed can be compared directly
        // with the frame's tool.
        QCOMPARE(rig.frame.tool(), next);
        QCOMPARE(rig.frame.rebase(), rebase);
    }

    void handIsPressedOnTheZoomBarAlone()
    {
        FrameRig rig;
        CMainFrame& f = rig.frame;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Drag is the tool of a new frame, so its button is already pressed before anything is
        // clicked.
        QVERIFY(button(f, FrameStateBlock::ToolsBar, rig.action(tool::Drag))->isChecked());

        // Hand sits on the Zoom bar and the other tools on the Tools bar, yet they form one
        // exclusive choice: pressing a button on either bar must release the one on the other.
        QTest::mouseClick(button(f, FrameStateBlock::ZoomBar, rig.action(tool::Hand)), Qt::LeftButton);
        QCOMPARE(f.tool(), tool::Hand);
        QVERIFY(button(f, FrameStateBlock::ZoomBar, rig.action(tool::Hand))->isChecked());
        // Separators are skipped because button() yields null for them.
        for (QAction* act : toolBar(f, FrameStateBlock::ToolsBar)->actions()) {
            if (!act->isSeparator())
                QVERIFY2(!button(f, FrameStateBlock::ToolsBar, act)->isChecked(), qPrintable(act->text()));
        }

        QTest::mouseClick(button(f, FrameStateBlock::ToolsBar, rig.action(tool::Grow)), Qt::LeftButton);
        QCOMPARE(f.tool(), tool::Grow);
        QVERIFY(!button(f, FrameStateBlock::ZoomBar, rig.action(tool::Hand))->isChecked());
        QVERIFY(button(f, FrameStateBlock::ToolsBar, rig.action(tool::Grow))->isChecked());
        QVERIFY(!button(f, FrameStateBlock::ToolsBar, rig.action(tool::Drag))->isChecked());

        // Choosing the current tool again leaves it pressed.
        QTest::mouseClick(button(f, FrameStateBlock::ToolsBar, rig.action(tool::Grow)), Qt::LeftButton);
        // A plain checkable button would pop up on the second click, leaving no tool shown as
        // pressed.
        QVERIFY(button(f, FrameStateBlock::ToolsBar, rig.action(tool::Grow))->isChecked());
    }

    // The expected sizes fit 15, 30, 45, 65 and 80 percent of the maximum, with fractions dropped
    // and a lower limit of 1.
    void presetsScaleTheSliderMaximum_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("1000") << 1000 << QList<int>{150, 300, 450, 650, 800};
        // Worked out for 5: 0.75, 1.5, 2.25, 3.25 and 4 become 1, 1, 2, 3 and 4, where the first
        // is raised from 0 to the minimum.
        QTest::newRow("5") << 5 << QList<int>{1, 1, 2, 3, 4};
        QTest::newRow("1") << 1 << QList<int>{1, 1, 1, 1, 1};
    }
    void presetsScaleTheSliderMaximum()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, sizes);
        FrameRig rig;
        // A new frame's slider has a maximum of 1, so the range has to be widened before the
        // slider can take the values below.
        rig.frame.SetBrushSizeMax(width);
        for (int i = 0; i < 5; ++i) {
            // Puts the slider back to the maximum, so each preset starts from the same position
            // rather than from the previous preset's result.
            rig.frame.brushSizeSlider()->setValue(width);
            // Relies on the five preset ids being consecutive, from the smallest to the largest.
            QVERIFY(rig.router.execute(klvr::brush::VerySmall + i));
            QCOMPARE(rig.frame.brushSize(), sizes[i]);
            QCOMPARE(rig.frame.brushSizeLabel()->text(), QStringLiteral("%1 pix brush size width").arg(sizes[i]));
        }
        // The Size bar's buttons run the same commands.
        QTest::mouseClick(button(rig.frame, FrameStateBlock::SizeBar, rig.action(klvr::brush::VeryLarge)),
                          Qt::LeftButton);
        QCOMPARE(rig.frame.brushSize(), sizes[4]);
    }

    void labelFollowsTheSlider()
    {
        FrameRig rig;
        CMainFrame& f = rig.frame;
        QCOMPARE(f.brushSizeMax(), 1);
        QCOMPARE(f.brushSizeLabel()->text(), QStringLiteral("1 pix brush size width"));
        // The mask drops the vertical alignment bits, so only the horizontal part is compared.
        QCOMPARE(f.brushSizeLabel()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        f.SetBrushSizeMax(1000);
        QCOMPARE(f.brushSize(), 1); // a new range leaves the position alone
        f.brushSizeSlider()->setValue(777);
        QCOMPARE(f.brushSizeLabel()->text(), QStringLiteral("777 pix brush size width"));
        // Shrinking the range below the current 777 pulls the position down to the new maximum of
        // 300, and the label has to follow although nobody moved the slider.
        f.SetBrushSizeMax(300);
        QCOMPARE(f.brushSize(), 300);
        QCOMPARE(f.brushSizeSlider()->minimum(), 1);
        QCOMPARE(f.brushSizeLabel()->text(), QStringLiteral("300 pix brush size width"));
        // The user's own keys on the slider.
        QTest::keyClick(f.brushSizeSlider(), Qt::Key_Home);
        QCOMPARE(f.brushSizeLabel()->text(), QStringLiteral("1 pix brush size width"));
    }

    // The expected values fit a step of one tenth of the current size, fraction dropped but at
    // least 1, with the result kept between 1 and the maximum.
    void bracketKeysStepTheBrush()
    {
        FrameRig rig;
        CMainFrame& f = rig.frame;
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.SetBrushSizeMax(1000);
        f.brushSizeSlider()->setValue(450);
        QTest::keyClick(&f, ']');
        // 450 plus a step of 45 gives 495.
        QCOMPARE(f.brushSize(), 495);
        QTest::keyClick(&f, '[');
        // The step is taken from the new size: a tenth of 495 is 49, giving 446, so the two keys
        // do not exactly undo each other.
        QCOMPARE(f.brushSize(), 446);
        f.brushSizeSlider()->setValue(5);
        QTest::keyClick(&f, '[');
        // A tenth of 5 would drop to 0 and the key would do nothing; the minimum step of 1 gives
        // 4.
        QCOMPARE(f.brushSize(), 4);
        f.brushSizeSlider()->setValue(1);
        QTest::keyClick(&f, '[');
        QCOMPARE(f.brushSize(), 1);
        f.brushSizeSlider()->setValue(995);
        QTest::keyClick(&f, ']');
        // 995 plus 99 would be 1094, so the size stops at the maximum of 1000.
        QCOMPARE(f.brushSize(), 1000);
        QCOMPARE(f.brushSizeLabel()->text(), QStringLiteral("1000 pix brush size width"));
    }

    void colourComesFromTheChooser()
    {
        FrameRig rig;
        CMainFrame& f = rig.frame;
        QCOMPARE(f.color(), QRgb(0xFF000000));
        // Set before the click, because the chooser is asked and answered while the click is being
        // handled.
        rig.prompt.colorAnswer = QColor(1, 2, 3);
        QTest::mouseClick(button(f, FrameStateBlock::ColorBar, rig.action(klvr::cmd::Color)), Qt::LeftButton);
        QCOMPARE(rig.prompt.colorsAsked.size(), std::size_t(1));
        QCOMPARE(rig.prompt.colorsAsked[0], QColor(Qt::black));
        // The stored colour is opaque: the components 1, 2, 3 become 010203 with an alpha of FF in
        // front.
        QCOMPARE(f.color(), QRgb(0xFF010203));
        const QImage swatch = rig.action(klvr::cmd::Color)->icon().pixmap(QSize(16, 15)).toImage();
        QCOMPARE(swatch.size(), QSize(16, 15));
        // Two opposite corners and a point near the middle show that the colour fills the whole
        // icon, with no border. The last pixel of a 16 by 15 icon is (15, 14).
        for (const QPoint p : {QPoint(0, 0), QPoint(15, 14), QPoint(8, 7)})
            QCOMPARE(swatch.pixel(p), QRgb(0xFF010203));
        // The swatch changes on the existing action; recolouring must not add a second one to the
        // bar.
        QCOMPARE(toolBar(f, FrameStateBlock::ColorBar)->actions().size(), 1);

        // The chooser starts from black again; cancelling changes nothing.
        rig.prompt.colorAnswer.reset();
        QVERIFY(rig.router.execute(klvr::cmd::Color));
        QCOMPARE(rig.prompt.colorsAsked.size(), std::size_t(2));
        QCOMPARE(rig.prompt.colorsAsked[1], QColor(Qt::black));
        QCOMPARE(f.color(), QRgb(0xFF010203));
        QCOMPARE(rig.action(klvr::cmd::Color)->icon().pixmap(QSize(16, 15)).toImage().pixel(3, 3), QRgb(0xFF010203));

        // A colour written by the Pick tool shows after UpdateColorSwatch.
        f.setColor(0xFFFF8000);
        f.UpdateColorSwatch();
        QCOMPARE(rig.action(klvr::cmd::Color)->icon().pixmap(QSize(16, 15)).toImage().pixel(3, 3), QRgb(0xFFFF8000));
    }

    // The picture is scaled to fit a 150 by 150 square and centred. For 300 by 150 the factor is
    // 0.5, giving 150 by 75; the space above is 37.5, rounded to 38, so the picture covers rows 38
    // to 112.
    void thumbnailKeepsTheAspect_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("wide") << QSize(300, 150) << QRect(0, 38, 150, 75);
        QTest::newRow("tall") << QSize(150, 300) << QRect(38, 0, 75, 150);
        // A picture smaller than the square is enlarged to fill it.
        QTest::newRow("square") << QSize(40, 40) << QRect(0, 0, 150, 150);
        // 615 * 150 / 820 is 112.5, of which 112 rows are drawn, starting at row 19.
        QTest::newRow("odd") << QSize(820, 615) << QRect(0, 19, 150, 112);
    }
    void thumbnailKeepsTheAspect()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, drawn);
        FrameRig rig;
        QImage image(picture, QImage::Format_RGB32);
        // One solid colour, so smooth scaling cannot produce in-between shades and each pixel can
        // be compared exactly.
        image.fill(QColor(200, 0, 0));
        rig.frame.UpdatePreview(&image, false);
        const QImage& thumb = rig.frame.previewBitmap();
        QCOMPARE(thumb.size(), QSize(150, 150));
        QVERIFY(thumb.hasAlphaChannel());
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 150; ++x) {
                // Outside the drawn rectangle the thumbnail is opaque white, not transparent, even
                // though the image has an alpha channel.
                const QRgb expected = drawn.contains(x, y) ? qRgb(200, 0, 0) : qRgb(255, 255, 255);
                if (thumb.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(thumb.pixel(x, y), 8, 16)));
            }
        }
        // The Preview bar shows it.
        const QLabel* shown = rig.frame.bar(FrameStateBlock::PreviewBar)->findChild<QLabel*>(QStringLiteral("1000"));
        // QImage comparison also requires equal formats, and a trip through QPixmap may change the
        // format, hence the conversion first.
        QCOMPARE(shown->pixmap().toImage().convertToFormat(QImage::Format_ARGB32), thumb);
    }

    void blankAndMissingPictures()
    {
        FrameRig rig;
        QImage image(60, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        rig.frame.UpdatePreview(&image, false);
        // A 60 by 30 picture fills rows 38 to 112 of the thumbnail, so (75, 75) lies inside the
        // picture and not in the white margin.
        QCOMPARE(rig.frame.previewBitmap().pixel(75, 75), qRgb(0, 0, 255));
        rig.frame.UpdatePreview(nullptr, false); // no picture: nothing changes
        QCOMPARE(rig.frame.previewBitmap().pixel(75, 75), qRgb(0, 0, 255));
        // The second argument asks for a blank preview and wins over the picture passed with it.
        rig.frame.UpdatePreview(&image, true);
        // Must have the thumbnail's size and format, as either difference alone would make the
        // images unequal.
        QImage white(150, 150, QImage::Format_ARGB32);
        white.fill(Qt::white);
        QCOMPARE(rig.frame.previewBitmap(), white);
    }

    void viewMenuTogglesFollowTheBars()
    {
        FrameRig rig;
        CMainFrame& f = rig.frame;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const std::pair<int, CMainFrame::Bar> toggles[] = {
            {59392, FrameStateBlock::FileBar},   {32789, FrameStateBlock::ToolsBar},
            {32791, FrameStateBlock::ZoomBar},   {32792, FrameStateBlock::SizeBar},
            {32814, FrameStateBlock::CustomSizeBar}, {32797, FrameStateBlock::ColorBar},
            {32790, FrameStateBlock::PreviewBar}, {59393, FrameStateBlock::StatusBar},
            {32824, FrameStateBlock::CaptureBar}};
        // Each toggle runs twice, so every bar returns to its starting state before the next is
        // tested, and both the widget's visibility and the check mark are compared after each
        // step.
        for (const auto& [id, which] : toggles) {
            QWidget* bar = f.bar(which);
            // The Preview bar alone starts hidden.
            const bool shownAtStart = which != FrameStateBlock::PreviewBar;
            QCOMPARE(bar->isVisible(), shownAtStart);
            QVERIFY2(rig.checked(id) == shownAtStart, qPrintable(QString::number(id)));
            QVERIFY(rig.router.execute(id));
            QCOMPARE(bar->isVisible(), !shownAtStart);
            QCOMPARE(rig.checked(id), !shownAtStart);
            QVERIFY(rig.router.execute(id));
            QCOMPARE(bar->isVisible(), shownAtStart);
            QCOMPARE(rig.checked(id), shownAtStart);
        }
        // Closing the floating Preview bar clears its check mark at once.
        QVERIFY(rig.router.execute(32790));
        QVERIFY(rig.action(32790)->isChecked());
        // Closes the bar directly instead of through its command. No events are processed before
        // the next check, so the mark has to change within the close itself.
        f.bar(FrameStateBlock::PreviewBar)->close();
        QVERIFY(!rig.action(32790)->isChecked());
    }

    void tooltipsNameTheShortcut()
    {
        FrameRig rig;
        QAction* act = rig.action(klvr::cmd::New);
        QCOMPARE(act->toolTip(), klvr::tooltipOf(klvr::cmd::New));
        act->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
        // The shortcut is assigned after the action was set up, so the tooltip must be renewed on
        // that change and not just composed once at creation.
        QCOMPARE(act->toolTip(), klvr::tooltipOf(klvr::cmd::New) + QStringLiteral(" (Ctrl+N)"));
        QCOMPARE(rig.action(tool::Drag)->statusTip(), klvr::promptOf(tool::Drag));
        // The Reconstruct tool's status text is spelt right.
        QCOMPARE(rig.action(tool::Reconstruct)->statusTip(), QStringLiteral("Reconstruct"));
    }
};

// QTEST_MAIN creates a QApplication, which the real widgets need; a guiless main would not do
// here.
QTEST_MAIN(TestMainFrame)
#include "test_mainframe.moc"

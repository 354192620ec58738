// The main frame's bars: toolbars made from the router's actions, the Preview and Custom
// size dock bars, and the status bar.
#include "app/MainFrame.h"

#include "app/CommandRouter.h"
#include "app/FacePanel.h"
#include "app/LockIndicators.h"
#include "resources/Icons.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

using klvr::FrameStateBlock;

namespace {

constexpr int kIdleMessage = klvr::str::Ready;
constexpr int kBrushSizeControl = klvr::str::BrushSizeControl;
constexpr QSize kButtonImage(16, 16);

// The tooltip of a bar button names its shortcut, which the menus may set later.
void keepTooltipWithShortcut(QAction* action, int id)
{
    auto sync = [action, id] {
        QString tip = klvr::tooltipOf(id);
        if (!action->shortcut().isEmpty())
            tip += QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
        if (action->toolTip() != tip)
            action->setToolTip(tip);
    };
    QObject::connect(action, &QAction::changed, action, sync);
    sync();
}

QDockWidget* makeDockBar(QMainWindow* frame, int captionId, const QString& name, QWidget* content)
{
    auto* dock = new QDockWidget(klvr::loadString(captionId), frame);
    dock->setObjectName(name);
    dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    dock->setWidget(content);
    return dock;
}

} // namespace

void CMainFrame::createStatusBar()
{
    QStatusBar* status = statusBar();
    status->setObjectName(QStringLiteral("StatusBar"));
    // The message pane falls back to the idle message whenever a prompt goes away.
    connect(status, &QStatusBar::messageChanged, status, [status](const QString& message) {
        if (message.isEmpty())
            status->showMessage(klvr::loadString(kIdleMessage));
    });
    status->showMessage(klvr::loadString(kIdleMessage));
    new klvr::LockIndicators(*status);
    m_bars[FrameStateBlock::StatusBar] = status;
}

void CMainFrame::createDialogBars()
{
    // Preview: the picture thumbnail (control 1000), floating and hidden at start.
    m_previewLabel = new QLabel;
    m_previewLabel->setObjectName(QStringLiteral("1000"));
    m_previewLabel->setFixedSize(klvr::framerules::kPreviewSize, klvr::framerules::kPreviewSize);
    auto* previewPane = new QWidget;
    auto* previewLayout = new QHBoxLayout(previewPane);
    previewLayout->setContentsMargins(4, 4, 4, 4);
    previewLayout->addWidget(m_previewLabel);
    QDockWidget* preview = makeDockBar(this, klvr::str::PreviewBar, QStringLiteral("PreviewBar"), previewPane);
    addDockWidget(Qt::RightDockWidgetArea, preview);
    preview->setFloating(true);
    preview->hide();
    m_bars[FrameStateBlock::PreviewBar] = preview;
    placePreviewBar();
    preview->installEventFilter(this);

    // Custom size: the brush-size slider (control 1017) and its label (control 1019).
    m_brushSlider = new QSlider(Qt::Horizontal);
    m_brushSlider->setObjectName(QStringLiteral("1017"));
    m_brushSlider->setTickPosition(QSlider::NoTicks);
    m_brushSlider->setToolTip(klvr::tooltipOf(kBrushSizeControl));
    m_brushSlider->setStatusTip(klvr::promptOf(kBrushSizeControl));
    m_brushSlider->setMinimumWidth(150);
    m_brushLabel = new QLabel;
    m_brushLabel->setObjectName(QStringLiteral("1019"));
    m_brushLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_brushLabel->setMinimumWidth(
        m_brushLabel->fontMetrics().horizontalAdvance(klvr::formatString(klvr::loadString(klvr::str::BrushSizeWidth), 88888)));
    // A tool bar of its own, so it sits in a row with the others (createBars puts it between
    // Size and Zoom), docks on any side and floats like them.
    auto* customSize = new QToolBar(klvr::loadString(klvr::str::CustomSizeBar), this);
    customSize->setObjectName(QStringLiteral("CustomSizeBar"));
    customSize->setAllowedAreas(Qt::AllToolBarAreas);
    customSize->addWidget(m_brushSlider);
    customSize->addWidget(m_brushLabel);
    // Docked on a side, the slider stands upright with its bar.
    connect(customSize, &QToolBar::orientationChanged, m_brushSlider, [slider = m_brushSlider](Qt::Orientation o) {
        slider->setOrientation(o);
        slider->setMinimumSize(o == Qt::Horizontal ? QSize(150, 0) : QSize(0, 150));
    });
    addToolBar(Qt::TopToolBarArea, customSize);
    m_bars[FrameStateBlock::CustomSizeBar] = customSize;
    // The label follows every change of the slider, whoever makes it.
    connect(m_brushSlider, &QSlider::valueChanged, this, &CMainFrame::updateBrushLabel);
    updateBrushLabel();

    // The Face panel: docked on the right, hidden until the user asks for it.
    m_facePanel = new klvr::FacePanel;
    m_faceDock = makeDockBar(this, klvr::str::FaceBar, QStringLiteral("FaceBar"), m_facePanel);
    addDockWidget(Qt::RightDockWidgetArea, m_faceDock);
    m_faceDock->hide();
    connect(m_faceDock, &QDockWidget::visibilityChanged, this, &CMainFrame::refreshCommandStates);

    connect(preview, &QDockWidget::visibilityChanged, this, &CMainFrame::refreshCommandStates);
    connect(customSize, &QToolBar::visibilityChanged, this, &CMainFrame::refreshCommandStates);
}

bool CMainFrame::showsFacePoints() const
{
    return m_faceDock && m_faceDock->isVisible() && m_facePanel->showPoints();
}

void CMainFrame::placePreviewBar()
{
    auto* preview = qobject_cast<QDockWidget*>(m_bars[FrameStateBlock::PreviewBar]);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!preview || !preview->isFloating() || !screen)
        return;
    // 170 pixels left of the right edge and 70 below the top, moved in as far as it takes to
    // keep the whole bar on the screen's available area.
    const QRect desktop = screen->availableGeometry();
    preview->adjustSize();
    const QSize size = preview->frameGeometry().size();
    const int x = std::max(desktop.left(), std::min(desktop.right() + 1 - 170, desktop.right() + 1 - size.width()));
    const int y = std::max(desktop.top(), std::min(desktop.top() + 70, desktop.bottom() + 1 - size.height()));
    preview->move(x, y);
}

QToolBar* CMainFrame::createToolBar(Bar which, int captionId, std::initializer_list<int> buttons)
{
    auto* bar = new QToolBar(klvr::loadString(captionId), this);
    bar->setObjectName(QStringLiteral("ToolBar%1").arg(captionId));
    bar->setIconSize(kButtonImage);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    for (const int id : buttons) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = m_router->action(id);
        if (action->icon().isNull())
            action->setIcon(klvr::commandIcon(id));
        action->setIconVisibleInMenu(false);
        // Without its picture a button still says what it does.
        if (action->text().isEmpty())
            action->setText(klvr::tooltipOf(id));
        keepTooltipWithShortcut(action, id);
        bar->addAction(action);
    }
    connect(bar, &QToolBar::visibilityChanged, this, &CMainFrame::refreshCommandStates);
    m_bars[which] = bar;
    return bar;
}

void CMainFrame::createBars(klvr::CommandRouter& router, klvr::UiPrompt& prompt)
{
    m_router = &router;
    m_prompt = &prompt;
    QToolBar* file = createToolBar(FrameStateBlock::FileBar, klvr::str::FileBar,
                                   {klvr::cmd::New, klvr::cmd::OpenImageFolder, klvr::cmd::SaveImage,
                                    klvr::cmd::Print, 0, klvr::cmd::UndoRedo, klvr::cmd::Reset});
    QToolBar* zoom = createToolBar(FrameStateBlock::ZoomBar, klvr::str::ZoomBar,
                                   {klvr::cmd::ZoomIn, klvr::cmd::ZoomOut, 0, klvr::tool::Hand});
    QToolBar* color = createToolBar(FrameStateBlock::ColorBar, klvr::str::ColorBar, {klvr::cmd::Color});
    using namespace klvr::tool;
    QToolBar* tools = createToolBar(FrameStateBlock::ToolsBar, klvr::str::ToolsBar,
                                    {Drag, Grow, Shrink, 0, Reconstruct, Protect, Unprotect, 0, Brush, Line,
                                     Rectangle, FilledRectangle, Ellipse, FilledEllipse, Pick, 0, Text, 0, Eraser, 0,
                                     klvr::cmd::MirrorStrokes});
    QToolBar* size = createToolBar(FrameStateBlock::SizeBar, klvr::str::SizeBar,
                                   {klvr::brush::VerySmall, klvr::brush::Small, klvr::brush::Normal,
                                    klvr::brush::Large, klvr::brush::VeryLarge});
    QToolBar* capture = createToolBar(FrameStateBlock::CaptureBar, klvr::str::CaptureBar, {klvr::cmd::WebcamCapture});

    // Tools on the left; the others in one row at the top, right of the File bar. The Custom
    // size bar, made with the frame, moves to its place between Size and Zoom.
    auto* customSize = qobject_cast<QToolBar*>(m_bars[FrameStateBlock::CustomSizeBar]);
    const bool customSizeShown = !customSize->isHidden();
    addToolBar(Qt::LeftToolBarArea, tools);
    for (QToolBar* bar : {file, color, size, customSize, zoom, capture})
        addToolBar(Qt::TopToolBarArea, bar);
    customSize->setVisible(customSizeShown);
    refreshCommandStates();
}

QMenu* CMainFrame::createPopupMenu()
{
    if (!m_router)
        return QMainWindow::createPopupMenu();
    auto* menu = new QMenu(this);
    for (const int id : {klvr::cmd::ToggleFileBar, klvr::cmd::ToggleToolsBar, klvr::cmd::ToggleZoomBar,
                         klvr::cmd::ToggleSizeBar, klvr::cmd::ToggleCustomSizeBar, klvr::cmd::ToggleColorBar,
                         klvr::cmd::TogglePreviewBar, klvr::cmd::ToggleStatusBar, klvr::cmd::ToggleCaptureBar})
        menu->addAction(m_router->action(id));
    refreshCommandStates();
    return menu;
}

#include "app/MainFrame.h"

#include <QDockWidget>

#include "app/BarPlacement.h"
#include "app/CommandRouter.h"
#include "common/Settings.h"
#include "ui/UiPrompt.h"
#include "common/Archive.h"
#include "resources/Resources.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "document/CombinedPicture.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QPainter>
#include <QShortcut>
#include <QSlider>

#include <algorithm>
#include <optional>
#include <vector>

using klvr::FrameStateBlock;

namespace {

constexpr QSize kSwatchSize(16, 15);

// The thumbnail at `scale` device pixels per pixel: white, with the picture centred in it.
QImage renderThumbnail(const QImage* picture, bool blank, qreal scale)
{
    const int side = qRound(klvr::framerules::kPreviewSize * scale);
    QImage thumbnail(side, side, QImage::Format_ARGB32);
    thumbnail.fill(Qt::white);
    if (!blank) {
        const QRect target = klvr::framerules::previewRect(picture->width(), picture->height());
        QPainter painter(&thumbnail);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF scaled(target.x() * scale, target.y() * scale, target.width() * scale, target.height() * scale);
        painter.drawImage(scaled, *picture);
    }
    return thumbnail;
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    klvr::initResources();
    setWindowTitle(klvr::loadString(klvr::str::AppTitle));
    setWindowIcon(QIcon(QStringLiteral(":/icons/klvr.svg")));
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_mdiArea);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);

    m_previewBitmap = QImage(klvr::framerules::kPreviewSize, klvr::framerules::kPreviewSize, QImage::Format_ARGB32);
    m_previewBitmap.fill(Qt::transparent);

    createStatusBar();
    createDialogBars();
    SetBrushSizeMax(1);
    readSettings();

    // [ and ] make the brush smaller and larger wherever the focus is in the main window.
    auto* smaller = new QShortcut(QKeySequence(Qt::Key_BracketLeft), this);
    connect(smaller, &QShortcut::activated, this, [this] { stepBrushSize(false); });
    auto* larger = new QShortcut(QKeySequence(Qt::Key_BracketRight), this);
    connect(larger, &QShortcut::activated, this, [this] { stepBrushSize(true); });

    const auto toggle = [this](int id) { OnToggleBar(id); };
    const auto barShown = [this](int id) {
        const QWidget* bar = barOfToggle(id);
        return bar && !bar->isHidden();
    };
    m_commands = {
        {{klvr::tool::Drag, klvr::tool::Hand}, [this](int id) { OnTool(id); }, {}, [this](int id) { return m_nTool == id; }},
        {{klvr::brush::VerySmall, klvr::brush::VeryLarge}, [this](int id) { OnBrushPreset(id); }},
        {klvr::cmd::Color, [this](int) { OnColor(); }},
        {klvr::cmd::ToggleFileBar, toggle, {}, barShown},
        {klvr::cmd::ToggleToolsBar, toggle, {}, barShown},
        {klvr::cmd::ToggleZoomBar, toggle, {}, barShown},
        {klvr::cmd::ToggleSizeBar, toggle, {}, barShown},
        {klvr::cmd::ToggleCustomSizeBar, toggle, {}, barShown},
        {klvr::cmd::ToggleColorBar, toggle, {}, barShown},
        {klvr::cmd::TogglePreviewBar, toggle, {}, barShown},
        {klvr::cmd::ToggleStatusBar, toggle, {}, barShown},
        {klvr::cmd::ToggleCaptureBar, toggle, {}, barShown},
        {klvr::cmd::ToggleFaceBar, toggle, {}, barShown},
    };
}

CMainFrame::~CMainFrame()
{
    // The bars outlive this part of the frame while the window tears them down.
    for (QWidget* bar : m_bars) {
        if (bar)
            disconnect(bar, nullptr, this, nullptr);
    }
    // The Face panel's dock too (kept apart from the bars): an open one hides as it goes.
    if (m_faceDock)
        disconnect(m_faceDock, nullptr, this, nullptr);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The frame's first layout moves the hidden floating Preview bar, so its place is set
    // again as it shows for the first time (unless a workspace placed it).
    if (event->type() == QEvent::Show && watched == m_bars[FrameStateBlock::PreviewBar] && !m_previewPlaced) {
        m_previewPlaced = true;
        placePreviewBar();
    }
    return QMainWindow::eventFilter(watched, event);
}

int CMainFrame::brushSize() const
{
    return m_brushSlider->value();
}

int CMainFrame::brushSizeMax() const
{
    return m_brushSlider->maximum();
}

void CMainFrame::SetBrushSizeMax(int maximum)
{
    // The slider clamps its position into the new range by itself.
    m_brushSlider->setRange(1, std::max(1, maximum));
}

void CMainFrame::setBrushSize(int size)
{
    m_brushSlider->setValue(size); // the slider keeps it inside its range
}

void CMainFrame::stepBrushSize(bool larger)
{
    setBrushSize(klvr::framerules::stepBrushSize(brushSize(), brushSizeMax(), larger));
}

void CMainFrame::updateBrushLabel()
{
    m_brushLabel->setText(klvr::formatString(klvr::loadString(klvr::str::BrushSizeWidth), m_brushSlider->value()));
}

void CMainFrame::UpdatePreview(const QImage* picture, bool blank)
{
    if (!m_previewLabel || !picture || picture->isNull())
        return;
    m_previewPicture = blank ? nullptr : picture;
    m_previewBitmap = renderThumbnail(picture, blank, 1.0);
    const qreal scale = m_previewLabel->devicePixelRatioF();
    QPixmap shown = QPixmap::fromImage(scale == 1.0 ? m_previewBitmap : renderThumbnail(picture, blank, scale));
    shown.setDevicePixelRatio(scale);
    m_previewLabel->setPixmap(shown);
}

void CMainFrame::UpdatePreview(const QImage& picture, const QRect& changed)
{
    // Only a thumbnail of this very picture, shown one device pixel per pixel, is patched.
    if (!m_previewLabel || m_previewPicture != &picture || m_previewLabel->devicePixelRatioF() != 1.0
        || picture.isNull()) {
        UpdatePreview(&picture, false);
        return;
    }
    const QRect target = klvr::framerules::previewRect(picture.width(), picture.height());
    // Thumbnail pixels whose bilinear samples reach into `changed`, one more for rounding.
    const auto map = [](long long p, int length, int targetLength) { return p * targetLength / length; };
    QRect part(QPoint(target.x() + int(map(changed.left(), picture.width(), target.width())) - 2,
                      target.y() + int(map(changed.top(), picture.height(), target.height())) - 2),
               QPoint(target.x() + int(map(changed.right() + 1LL, picture.width(), target.width())) + 1,
                      target.y() + int(map(changed.bottom() + 1LL, picture.height(), target.height())) + 1));
    part &= target;
    if (part.isEmpty())
        return;
    // Whole rows of the thumbnail: the toolkit steps its samples along each row from where
    // the row's drawing starts, so only whole rows come out as a full update makes them.
    part = QRect(target.x(), part.top(), target.width(), part.height());
    QPainter painter(&m_previewBitmap);
    painter.setClipRect(part);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(target), picture);
    painter.end();
    m_previewLabel->setPixmap(QPixmap::fromImage(m_previewBitmap));
}

void CMainFrame::UpdateColorSwatch()
{
    if (!m_router)
        return;
    QPixmap swatch(kSwatchSize);
    swatch.fill(QColor::fromRgb(qRed(m_clrColor), qGreen(m_clrColor), qBlue(m_clrColor)));
    m_router->action(klvr::cmd::Color)->setIcon(QIcon(swatch));
}

void CMainFrame::OnTool(int id)
{
    selectTool(id);
    emit toolChanged();
    // The buttons follow m_nTool: Hand on the Zoom bar, every other tool on the Tools bar.
    refreshCommandStates();
}

void CMainFrame::OnBrushPreset(int id)
{
    applyBrushPreset(id);
}

void CMainFrame::OnColor()
{
    if (!m_prompt)
        return;
    // The chooser starts from black, not from the current colour.
    const std::optional<QColor> chosen = m_prompt->chooseColor(Qt::black);
    if (!chosen)
        return;
    m_clrColor = 0xFF000000u + static_cast<QRgb>(chosen->red()) * 65536u + static_cast<QRgb>(chosen->green()) * 256u
                 + static_cast<QRgb>(chosen->blue());
    UpdateColorSwatch();
}

QWidget* CMainFrame::barOfToggle(int id) const
{
    switch (id) {
    case klvr::cmd::ToggleFileBar: return m_bars[FrameStateBlock::FileBar];
    case klvr::cmd::ToggleToolsBar: return m_bars[FrameStateBlock::ToolsBar];
    case klvr::cmd::ToggleZoomBar: return m_bars[FrameStateBlock::ZoomBar];
    case klvr::cmd::ToggleSizeBar: return m_bars[FrameStateBlock::SizeBar];
    case klvr::cmd::ToggleCustomSizeBar: return m_bars[FrameStateBlock::CustomSizeBar];
    case klvr::cmd::ToggleColorBar: return m_bars[FrameStateBlock::ColorBar];
    case klvr::cmd::TogglePreviewBar: return m_bars[FrameStateBlock::PreviewBar];
    case klvr::cmd::ToggleStatusBar: return m_bars[FrameStateBlock::StatusBar];
    case klvr::cmd::ToggleCaptureBar: return m_bars[FrameStateBlock::CaptureBar];
    case klvr::cmd::ToggleFaceBar: return m_faceDock;
    default: return nullptr;
    }
}

void CMainFrame::OnToggleBar(int id)
{
    if (QWidget* bar = barOfToggle(id))
        bar->setVisible(bar->isHidden());
}

void CMainFrame::refreshCommandStates()
{
    if (m_router)
        m_router->updateActions();
}

bool CMainFrame::onCommand(int id)
{
    return m_commands.run(id);
}

bool CMainFrame::onUpdateCommand(int id, klvr::CommandState& state)
{
    return m_commands.update(id, state);
}

void CMainFrame::storeLayout(FrameStateBlock& block)
{
    // Bars report where they are only after the pending layout has run.
    if (layout())
        layout()->activate();
    for (int i = 0; i < FrameStateBlock::kBarCount; ++i) {
        FrameStateBlock::BarRecord& record = block.bars[i];
        if (QWidget* bar = m_bars[i]) {
            record.placement = klvr::barPlacement(*this, *bar);
            record.visible = bar->isHidden() ? 0 : 1;
        } else {
            record.placement.showCmd = klvr::WindowPlacement::kHide;
            record.visible = 0;
        }
    }
    block.frame = klvr::framePlacement(*this);
}

void CMainFrame::loadLayout(const FrameStateBlock& block, int fields)
{
    std::vector<klvr::BarState> bars;
    for (int i = 0; i < FrameStateBlock::kBarCount && fields > FrameStateBlock::FirstBar + i; ++i)
        bars.push_back({m_bars[i], block.bars[i].placement, block.bars[i].visible != 0});
    // A Preview bar record places the bar: it is not moved again when it shows.
    m_previewPlaced = m_previewPlaced || fields > FrameStateBlock::FirstBar + int(FrameStateBlock::PreviewBar);
    klvr::applyBarStates(*this, bars);
    if (fields > FrameStateBlock::FramePlacement)
        klvr::applyFramePlacement(*this, block.frame);
    refreshCommandStates();
}

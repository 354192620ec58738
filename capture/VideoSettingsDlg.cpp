/*
 * Lets the user pick a video mode through three dependent lists. The resolution narrows the rates,
 * and both narrow the formats; each refill goes through matching(), which reads what is selected
 * in the boxes above. The lists therefore have to be filled from top to bottom, and a change
 * refills what is below it. mode() turns the three selections back into an entry of m_modes.
 */
#include "capture/VideoSettingsDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString uiText(const char* source)
{
    return QCoreApplication::translate("klvr", source);
}

QString rateText(const klvr::VideoMode& mode)
{
    // A range of 15 to 30 reads "15 - 30 fps"; equal ends, or a minimum of 0, show the maximum
    // alone.
    if (mode.minFrameRate > 0 && mode.minFrameRate < mode.maxFrameRate)
        return QStringLiteral("%1 - %2 fps").arg(mode.minFrameRate).arg(mode.maxFrameRate);
    return QStringLiteral("%1 fps").arg(mode.maxFrameRate);
}

QString formatText(QVideoFrameFormat::PixelFormat format)
{
    // A camera's JPEG stream is motion JPEG.
    if (format == QVideoFrameFormat::Format_Jpeg)
        return QStringLiteral("MJPEG");
    return QVideoFrameFormat::pixelFormatToString(format);
}

QComboBox* combo(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Selects the item whose data equals `value`, if there is one.
void selectData(QComboBox* box, const QVariant& value)
{
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// Both ends form the key, so 15-30 and 30-30 stay separate items although their maximum is the
// same.
QVariant rateKey(const klvr::VideoMode& mode)
{
    return QVariant::fromValue(QPointF(mode.minFrameRate, mode.maxFrameRate));
}

} // namespace

CVideoSettingsDlg::CVideoSettingsDlg(QList<klvr::VideoMode> modes, const klvr::VideoMode& current, QWidget* parent)
    : QDialog(parent), m_modes(std::move(modes))
{
    setWindowTitle(uiText(QT_TRANSLATE_NOOP("klvr", "Video Settings")));
    m_resolution = combo("resolution", this);
    m_rate = combo("frameRate", this);
    m_format = combo("pixelFormat", this);
    auto* form = new QFormLayout;
    form->addRow(uiText(QT_TRANSLATE_NOOP("klvr", "Resolution")), m_resolution);
    form->addRow(uiText(QT_TRANSLATE_NOOP("klvr", "Frame rate")), m_rate);
    form->addRow(uiText(QT_TRANSLATE_NOOP("klvr", "Pixel format")), m_format);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Largest first, each size once.
    QList<QSize> sizes;
    for (const klvr::VideoMode& mode : m_modes) {
        if (!sizes.contains(mode.size))
            sizes << mode.size;
    }
    // Areas are compared in 64 bits: 1920 x 1080 = 2073600 goes before 1280 x 720 = 921600. Sizes
    // of equal area keep the camera's order.
    std::stable_sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) {
        return qint64(a.width()) * a.height() > qint64(b.width()) * b.height();
    });
    for (const QSize& size : sizes)
        m_resolution->addItem(QStringLiteral("%1 \u00d7 %2").arg(size.width()).arg(size.height()), size);

    // Each selection is made before the next list is filled, since matching() reads it. A current
    // value that is not in the list leaves the first item selected.
    selectData(m_resolution, current.size);
    fillRates();
    selectData(m_rate, rateKey(current));
    fillFormats();
    selectData(m_format, int(current.pixelFormat));
    // Connected after the first fill, so the selections above trigger nothing. fillRates() blocks
    // the rate box's signals, which is why the formats are refilled here by a call of their own.
    connect(m_resolution, &QComboBox::currentIndexChanged, this, [this] {
        fillRates();
        fillFormats();
    });
    connect(m_rate, &QComboBox::currentIndexChanged, this, &CVideoSettingsDlg::fillFormats);
}

QList<klvr::VideoMode> CVideoSettingsDlg::matching(bool sameRate) const
{
    QList<klvr::VideoMode> found;
    for (const klvr::VideoMode& mode : m_modes) {
        if (mode.size == m_resolution->currentData().toSize() && (!sameRate || rateKey(mode) == m_rate->currentData()))
            found << mode;
    }
    return found;
}

void CVideoSettingsDlg::fillRates()
{
    // Without the blocker, clear() and the first addItem() would change the index and run
    // fillFormats() on an unfinished list.
    const QSignalBlocker block(m_rate);
    const QVariant previous = m_rate->currentData();
    m_rate->clear();
    QList<klvr::VideoMode> rates = matching(false);
    std::stable_sort(rates.begin(), rates.end(),
                     [](const klvr::VideoMode& a, const klvr::VideoMode& b) { return a.maxFrameRate > b.maxFrameRate; });
    for (const klvr::VideoMode& mode : rates) {
        if (m_rate->findData(rateKey(mode)) < 0)
            m_rate->addItem(rateText(mode), rateKey(mode));
    }
    // The user's rate survives if the new resolution has it; otherwise the first item, the highest
    // rate, stays current.
    selectData(m_rate, previous);
}

void CVideoSettingsDlg::fillFormats()
{
    const QSignalBlocker block(m_format);
    const QVariant previous = m_format->currentData();
    m_format->clear();
    for (const klvr::VideoMode& mode : matching(true)) {
        // The format is stored as an int, and mode() compares it as one.
        if (m_format->findData(int(mode.pixelFormat)) < 0)
            m_format->addItem(formatText(mode.pixelFormat), int(mode.pixelFormat));
    }
    selectData(m_format, previous);
}

klvr::VideoMode CVideoSettingsDlg::mode() const
{
    for (const klvr::VideoMode& mode : matching(true)) {
        if (int(mode.pixelFormat) == m_format->currentData().toInt())
            return mode;
    }
    // Reached when there are no modes, and so no items to select.
    return {};
}

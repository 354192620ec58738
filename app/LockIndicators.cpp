/*
 * Adds three labels to the status bar and, where the lock state can be read, polls it by timer and
 * rewrites them. With a null m_reader no timer starts and refresh, which uses the reader
 * unchecked, is not called. kIndicatorIds, the reader's names and m_panes share one index order
 * and must change together.
 */
#include "app/LockIndicators.h"

#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#ifdef KLVR_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace klvr {

namespace {
constexpr int kIndicatorIds[] = {str::IndicatorCaps, str::IndicatorNum, str::IndicatorScroll};
constexpr int kPollMs = 250;
} // namespace

#ifdef KLVR_HAVE_X11
struct LockIndicators::LockReader {
    Display* display = nullptr;
    Atom names[3] = {};

    static std::unique_ptr<LockReader> create()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->display())
            return nullptr;
        auto reader = std::make_unique<LockReader>();
        reader->display = x11->display();
        const char* names[] = {"Caps Lock", "Num Lock", "Scroll Lock"};
        for (int i = 0; i < 3; ++i)
            reader->names[i] = XInternAtom(reader->display, names[i], False);
        return reader;
    }
    bool isOn(int index) const
    {
        // Stays False when the keyboard has no indicator of that name, so its pane is blank.
        Bool on = False;
        XkbGetNamedIndicator(display, names[index], nullptr, &on, nullptr, nullptr);
        return on;
    }
};
#else
struct LockIndicators::LockReader {
    static std::unique_ptr<LockReader> create() { return nullptr; }
    bool isOn(int) const { return true; }
};
#endif

LockIndicators::LockIndicators(QStatusBar& status) : QObject(&status), m_reader(LockReader::create())
{
    for (int i = 0; i < 3; ++i) {
        const QString text = loadString(kIndicatorIds[i]);
        auto* pane = new QLabel(text);
        pane->setObjectName(QString::number(kIndicatorIds[i]));
        pane->setAlignment(Qt::AlignCenter);
        // Measured from the full text, so a pane keeps its width when refresh empties it and its
        // neighbours do not shift.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + 8);
        status.addPermanentWidget(pane);
        m_panes[i] = pane;
    }
    if (m_reader) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &LockIndicators::refresh);
        timer->start(kPollMs);
        // Without this call the panes would show all three texts until the first tick, 250 ms
        // later.
        refresh();
    }
}

// Defaulted here, where LockReader is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
LockIndicators::~LockIndicators() = default;

QStringList LockIndicators::texts() const
{
    QStringList result;
    for (const QLabel* pane : m_panes)
        result << pane->text();
    return result;
}

void LockIndicators::refresh()
{
    for (int i = 0; i < 3; ++i) {
        const QString text = m_reader->isOn(i) ? loadString(kIndicatorIds[i]) : QString();
        if (m_panes[i]->text() != text)
            m_panes[i]->setText(text);
    }
}

} // namespace klvr

// The status bar's CAP, NUM and SCRL panes. Where the window system tells the keyboard's
// lock state (X11), a pane shows its text only while its lock is on; elsewhere the panes
// show their texts all the time.
#pragma once

#include <QObject>

#include <array>
#include <memory>

class QLabel;
class QStatusBar;

namespace klvr {

class LockIndicators : public QObject {
    Q_OBJECT
public:
    explicit LockIndicators(QStatusBar& status);
    ~LockIndicators() override;

    // The text each pane shows now, in the order CAP, NUM, SCRL.
    QStringList texts() const;

private:
    void refresh();

    std::array<QLabel*, 3> m_panes{};
    struct LockReader;
    std::unique_ptr<LockReader> m_reader; // null when the lock state cannot be read
};

} // namespace klvr

// A device that passes every write on to another and notices each one the other did not take
// whole. Encoders that ignore a short write (the JPEG and PDF writers) write through one, so
// their caller can tell a cut file from a complete one.
#pragma once

#include <QIODevice>
#include <QString>

namespace klvr {

class CheckedDevice : public QIODevice {
    Q_OBJECT
public:
    // Opens itself for writing; `target` must be open for writing and outlive it.
    explicit CheckedDevice(QIODevice& target);

    // True when some write was not taken whole; every later write is refused.
    bool failed() const { return m_failed; }
    // Why, in words: the target's own reason, else how much it took.
    QString reason() const { return m_reason; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    QIODevice& m_target;
    bool m_failed = false;
    QString m_reason;
};

} // namespace klvr

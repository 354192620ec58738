// A device that takes the first N bytes written to it and then fails: with an error (write
// returns -1) or by taking a write only in part (a short write), as a full disk may.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>

namespace klvr::test {

class FailingDevice : public QIODevice {
public:
    enum class Failure { Error, ShortWrite };

    FailingDevice(qint64 capacity, Failure failure) : m_capacity(capacity), m_failure(failure)
    {
        open(QIODevice::WriteOnly);
    }

    // What was taken.
    const QByteArray& bytes() const { return m_bytes; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 room = std::max<qint64>(0, m_capacity - m_bytes.size());
        const qint64 taken = std::min(room, size);
        m_bytes.append(data, taken);
        if (taken == size)
            return size;
        if (m_failure == Failure::Error) {
            setErrorString(QStringLiteral("the test device is full"));
            return -1;
        }
        return taken; // no error: only the count tells
    }

private:
    qint64 m_capacity;
    Failure m_failure;
    QByteArray m_bytes;
};

} // namespace klvr::test

#include "common/CheckedDevice.h"

#include <QCoreApplication>

namespace klvr {

CheckedDevice::CheckedDevice(QIODevice& target) : m_target(target)
{
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 CheckedDevice::writeData(const char* data, qint64 size)
{
    if (m_failed)
        return -1;
    const qint64 written = m_target.write(data, size);
    if (written == size)
        return written;
    m_failed = true;
    // A failed write comes with the device's reason; a short one tells only by its count.
    m_reason = written < 0 ? m_target.errorString()
                           : QCoreApplication::translate("klvr", "only %1 of %2 bytes could be written")
                                 .arg(written)
                                 .arg(size);
    setErrorString(m_reason);
    return -1;
}

} // namespace klvr

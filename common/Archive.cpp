/*
 * Wraps a QDataStream fixed to little-endian, so that integers have the same byte layout on every
 * machine. Failures are not thrown: they stay in the stream's status, where the first one set is
 * kept, and callers find them through ok().
 */
#include "common/Archive.h"

#include <QIODevice>

namespace klvr {

Archive::Archive(QIODevice* device, Mode mode) : m_stream(device), m_mode(mode)
{
    m_stream.setByteOrder(QDataStream::LittleEndian);
}

void Archive::writeInt32(std::int32_t value)
{
    m_stream << static_cast<qint32>(value);
}

void Archive::writeUInt32(std::uint32_t value)
{
    m_stream << static_cast<quint32>(value);
}

void Archive::writeBytes(const void* data, qint64 size)
{
    if (size > 0 && m_stream.writeRawData(static_cast<const char*>(data), static_cast<int>(size)) != size)
        m_stream.setStatus(QDataStream::WriteFailed);
}

std::int32_t Archive::readInt32()
{
    qint32 value = 0;
    m_stream >> value;
    // Zero stands for a failed read too, so a caller must ask ok() to tell it from a stored 0.
    return ok() ? value : 0;
}

std::uint32_t Archive::readUInt32()
{
    quint32 value = 0;
    m_stream >> value;
    return ok() ? value : 0;
}

bool Archive::readBytes(void* data, qint64 size)
{
    if (size <= 0)
        return ok();
    if (m_stream.readRawData(static_cast<char*>(data), static_cast<int>(size)) != size) {
        m_stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    return ok();
}

bool Archive::skipBytes(qint64 size)
{
    QIODevice* device = m_stream.device();
    if (size <= 0 || !ok())
        return ok();
    // A file moves on by seeking; only a sequential device has to be read through.
    if (!device->isSequential()) {
        // The remaining length is compared first because a file can be positioned beyond its end
        // without an error, which would hide a truncated archive.
        if (device->size() - device->pos() < size || !device->seek(device->pos() + size)) {
            m_stream.setStatus(QDataStream::ReadPastEnd);
            return false;
        }
        return true;
    }
    if (device->skip(size) != size) {
        m_stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    return true;
}

} // namespace klvr

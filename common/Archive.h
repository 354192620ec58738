// A little-endian binary archive over a device, storing or loading. Workspace files and
// the mesh are written and read through it; a short read marks the archive as failed.
#pragma once

#include <QDataStream>
#include <QString>

#include <cstdint>

class QIODevice;

namespace klvr {

class Archive {
public:
    enum Mode { Store, Load };
    Archive(QIODevice* device, Mode mode);

    bool IsStoring() const { return m_mode == Store; }
    bool IsLoading() const { return m_mode == Load; }
    bool ok() const { return m_stream.status() == QDataStream::Ok; }

    void writeInt32(std::int32_t value);
    void writeUInt32(std::uint32_t value);
    void writeBytes(const void* data, qint64 size);
    std::int32_t readInt32();
    std::uint32_t readUInt32();
    // Reads exactly `size` bytes; false (and a failed archive) when the device ends early.
    bool readBytes(void* data, qint64 size);
    // Moves past `size` bytes without reading them where the device can seek; false (and a
    // failed archive) when the device ends first.
    bool skipBytes(qint64 size);

    QDataStream& stream() { return m_stream; }

private:
    QDataStream m_stream;
    Mode m_mode;
};

} // namespace klvr

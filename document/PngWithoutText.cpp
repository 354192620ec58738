/*
 * Presents a PNG as a shorter seekable device by listing the byte runs between its text chunks and
 * serving reads from those alone. open() walks the chunk headers and builds the run list and total
 * size that readData() relies on. Both move the underlying file's position, so each read seeks
 * first.
 */
#include "document/PngWithoutText.h"

#include <algorithm>
#include <cstring>

namespace klvr {
namespace {

const char kSignature[8] = {char(0x89), 'P', 'N', 'G', '\r', '\n', char(0x1a), '\n'};

bool isText(const char* type)
{
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 || std::memcmp(type, "iTXt", 4) == 0;
}

} // namespace

PngWithoutText::PngWithoutText(QIODevice& file) : m_file(file) {}

bool PngWithoutText::isPng(QIODevice& file)
{
    // Peeking leaves the file's position where it was.
    return file.peek(8) == QByteArray(kSignature, 8);
}

bool PngWithoutText::open(OpenMode mode)
{
    if (!(mode & ReadOnly) || (mode & WriteOnly) || !m_file.isOpen() || m_file.isSequential())
        return false;
    m_runs.clear();
    const qint64 fileSize = m_file.size();
    // Chunks: a 4-byte length, a 4-byte type, the data and a 4-byte check.
    qint64 keptFrom = 0;
    // The walk starts past the signature, while keptFrom stays 0 so that the first run includes
    // it.
    qint64 at = 8;
    while (at + 8 <= fileSize) {
        if (!m_file.seek(at))
            break;
        unsigned char header[8];
        if (m_file.read(reinterpret_cast<char*>(header), 8) != 8)
            break;
        const qint64 length = (qint64(header[0]) << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
        // A text chunk at 33 with 100 data bytes ends at 145; the next run starts there.
        const qint64 end = at + 12 + length;
        if (length > 0x7fffffff || end > fileSize)
            break; // the decoder finds the fault itself
        if (isText(reinterpret_cast<const char*>(header + 4))) {
            // Adjacent text chunks leave nothing between them, hence no empty run.
            if (at > keptFrom)
                m_runs.push_back({keptFrom, at - keptFrom});
            keptFrom = end;
        }
        at = end;
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            break;
    }
    // Whatever follows the last text chunk is kept unchanged, including a damaged chunk that
    // stopped the walk.
    if (fileSize > keptFrom)
        m_runs.push_back({keptFrom, fileSize - keptFrom});
    m_size = 0;
    for (const Run& run : m_runs)
        m_size += run.length;
    m_file.seek(0);
    // Unbuffered: each read asks for the bytes at the device's own position.
    return QIODevice::open(mode | Unbuffered);
}

qint64 PngWithoutText::readData(char* data, qint64 size)
{
    qint64 done = 0;
    qint64 start = 0; // this run's place in the filtered bytes
    const qint64 position = pos();
    for (const Run& run : m_runs) {
        if (done == size)
            break;
        const qint64 from = position + done;
        // With runs {0, 33} and {145, 500}, position 40 lies 7 bytes into the second, at file
        // offset 152.
        if (from < start + run.length && from >= start) {
            const qint64 within = from - start;
            const qint64 count = std::min(size - done, run.length - within);
            if (!m_file.seek(run.offset + within))
                return done > 0 ? done : -1;
            const qint64 got = m_file.read(data + done, count);
            if (got < 0)
                return done > 0 ? done : -1;
            done += got;
            // Going on after a short read would put the next run's bytes in the wrong place.
            if (got < count)
                break;
        }
        start += run.length;
    }
    return done;
}

} // namespace klvr

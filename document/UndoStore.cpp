#include "document/UndoStore.h"

#include "document/OffsetMesh.h"

#include <QImage>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

namespace klvr {

namespace {

// Below this many bytes a second thread costs more than it saves.
constexpr std::size_t kSplitBytes = 4 << 20;
// Pixels move between the picture and the store through buffers of about this size.
constexpr std::size_t kChunkBytes = 512 << 10;

// Runs rows 0 .. count - 1 of a job, split over two threads when it is large.
void SplitRows(int count, std::size_t bytes, const std::function<void(int, int)>& rows)
{
    if (bytes < kSplitBytes || count < 2 || std::thread::hardware_concurrency() < 2) {
        rows(0, count);
        return;
    }
    const int half = count / 2;
    std::jthread helper([&] { rows(0, half); });
    rows(half, count);
}

// Reading and writing the store through its descriptor: the system copies into its own
// pages directly, where a mapping would first have to be built page by page.
void WriteAt(int fd, const unsigned char* data, std::size_t length, std::size_t offset)
{
    while (length > 0) {
        const ssize_t done = pwrite(fd, data, length, static_cast<off_t>(offset));
        if (done <= 0)
            return;
        data += done;
        length -= std::size_t(done);
        offset += std::size_t(done);
    }
}

void ReadAt(int fd, unsigned char* data, std::size_t length, std::size_t offset)
{
    while (length > 0) {
        const ssize_t done = pread(fd, data, length, static_cast<off_t>(offset));
        if (done <= 0) {
            std::memset(data, 0, length);
            return;
        }
        data += done;
        length -= std::size_t(done);
        offset += std::size_t(done);
    }
}

// Sets a range of the store to zero bytes, giving its pages back where the system can.
void ZeroAt(int fd, std::size_t length, std::size_t offset)
{
    if (fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                  static_cast<off_t>(length)) == 0)
        return;
    const std::vector<unsigned char> zeros(std::min(length, kChunkBytes), 0);
    for (std::size_t done = 0; done < length; done += zeros.size())
        WriteAt(fd, zeros.data(), std::min(zeros.size(), length - done), offset + done);
}

// Rows first .. last - 1 of the picture as unpadded blue-green-red rows.
void PackRows(const QImage& picture, unsigned char* out, int first, int last)
{
    const int w = picture.width();
    for (int y = first; y < last; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < w; ++x, out += 3) {
            out[0] = static_cast<unsigned char>(qBlue(in[x]));
            out[1] = static_cast<unsigned char>(qGreen(in[x]));
            out[2] = static_cast<unsigned char>(qRed(in[x]));
        }
    }
}

void UnpackRows(const unsigned char* in, QImage& picture, int first, int last)
{
    const int w = picture.width();
    for (int y = first; y < last; ++y) {
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
}

// Calls step(first, last) for consecutive runs of rows first .. last - 1 of at most about
// kChunkBytes at rowBytes each.
void ForChunks(int first, int last, std::size_t rowBytes, const std::function<void(int, int)>& step)
{
    const int rows = std::max(1, int(kChunkBytes / std::max<std::size_t>(rowBytes, 1)));
    for (int y = first; y < last; y += rows)
        step(y, std::min(y + rows, last));
}

} // namespace

UndoStore::Mapping::Mapping(int fd, std::size_t size) : m_size(size)
{
    if (fd < 0 || size == 0)
        return;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED)
        m_data = static_cast<unsigned char*>(p);
}

UndoStore::Mapping::~Mapping()
{
    if (m_data)
        munmap(m_data, m_size);
}

UndoStore::UndoStore(const QString& name, int width, int height, int meshColumns, int meshRows)
    : m_width(width),
      m_height(height),
      m_pixelBytes(std::size_t(3) * std::size_t(width) * std::size_t(height)),
      m_size(m_pixelBytes + sizeof(_VERTEX) * std::size_t(meshColumns) * std::size_t(meshRows)),
      m_rowWritten(std::size_t(meshRows), 0)
{
    m_fd = memfd_create(name.toUtf8().constData(), MFD_CLOEXEC);
    // A new memory file reads as zeros up to its length.
    if (m_fd >= 0 && ftruncate(m_fd, static_cast<off_t>(m_size)) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

UndoStore::~UndoStore()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool UndoStore::fits(const QImage& edited, const OffsetMesh& mesh) const
{
    return edited.width() == m_width && edited.height() == m_height
           && m_pixelBytes + mesh.offsetBytes() == m_size
           && std::size_t(mesh.rows()) == m_rowWritten.size();
}

void UndoStore::write(const QImage& edited, const OffsetMesh& mesh)
{
    if (!isValid() || !fits(edited, mesh))
        return;
    const std::size_t pixelRow = std::size_t(3) * std::size_t(m_width);
    const std::size_t meshRow = mesh.rowBytes();
    const auto* offsets = reinterpret_cast<const unsigned char*>(mesh.offsets());
    SplitRows(m_height, m_pixelBytes + std::size_t(mesh.rows()) * meshRow, [&](int first, int last) {
        std::vector<unsigned char> buffer(kChunkBytes + pixelRow);
        ForChunks(first, last, pixelRow, [&](int y0, int y1) {
            PackRows(edited, buffer.data(), y0, y1);
            WriteAt(m_fd, buffer.data(), pixelRow * std::size_t(y1 - y0), pixelRow * std::size_t(y0));
        });
        // The mesh rows in the same share as the picture rows. Only rows displaced in the
        // mesh are copied; rows displaced only in the store are cleared; rows zero in both
        // are left alone.
        const int r0 = int(std::int64_t(first) * mesh.rows() / m_height);
        const int r1 = int(std::int64_t(last) * mesh.rows() / m_height);
        enum { Skip, Clear, Copy };
        auto what = [&](int r) { return mesh.rowMayBeNonZero(r) ? Copy : (m_rowWritten[std::size_t(r)] ? Clear : Skip); };
        for (int r = r0; r < r1;) {
            const int action = what(r);
            int end = r + 1;
            while (end < r1 && what(end) == action)
                ++end;
            const std::size_t at = m_pixelBytes + meshRow * std::size_t(r);
            const std::size_t length = meshRow * std::size_t(end - r);
            if (action == Copy)
                WriteAt(m_fd, offsets + meshRow * std::size_t(r), length, at);
            else if (action == Clear)
                ZeroAt(m_fd, length, at);
            std::fill(m_rowWritten.begin() + r, m_rowWritten.begin() + end, action == Copy ? 1 : 0);
            r = end;
        }
    });
}

void UndoStore::swap(QImage& edited, OffsetMesh& mesh)
{
    if (!isValid() || !fits(edited, mesh))
        return;
    const std::size_t pixelRow = std::size_t(3) * std::size_t(m_width);
    const std::size_t meshRow = mesh.rowBytes();
    // Rows zero on both sides stay as they are; the row records change sides with the rows.
    std::vector<std::uint8_t> meshRows(m_rowWritten.size());
    for (int r = 0; r < mesh.rows(); ++r)
        meshRows[std::size_t(r)] = mesh.rowMayBeNonZero(r) ? 1 : 0;
    auto* offsets = reinterpret_cast<unsigned char*>(mesh.offsets());
    SplitRows(m_height, 2 * m_size, [&](int first, int last) {
        std::vector<unsigned char> stored(kChunkBytes + std::max(pixelRow, meshRow));
        std::vector<unsigned char> current(kChunkBytes + pixelRow);
        ForChunks(first, last, pixelRow, [&](int y0, int y1) {
            const std::size_t length = pixelRow * std::size_t(y1 - y0), at = pixelRow * std::size_t(y0);
            ReadAt(m_fd, stored.data(), length, at);
            PackRows(edited, current.data(), y0, y1);
            UnpackRows(stored.data(), edited, y0, y1);
            WriteAt(m_fd, current.data(), length, at);
        });
        const int r0 = int(std::int64_t(first) * mesh.rows() / m_height);
        const int r1 = int(std::int64_t(last) * mesh.rows() / m_height);
        ForChunks(r0, r1, meshRow, [&](int a, int b) {
            for (int r = a; r < b; ++r) {
                if (!meshRows[std::size_t(r)] && !m_rowWritten[std::size_t(r)])
                    continue;
                const std::size_t at = m_pixelBytes + meshRow * std::size_t(r);
                unsigned char* row = offsets + meshRow * std::size_t(r);
                ReadAt(m_fd, stored.data(), meshRow, at);
                WriteAt(m_fd, row, meshRow, at);
                std::memcpy(row, stored.data(), meshRow);
            }
        });
    });
    mesh.swapRowRecord(m_rowWritten);
    m_rowWritten = std::move(meshRows);
}

} // namespace klvr

#include "document/UndoStore.h"

#include "canvas/OffsetMesh.h"

#include <QImage>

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

// The picture's pixels as unpadded blue-green-red rows, top row first.
void PackRows(const QImage& picture, unsigned char* out, int first, int last)
{
    const int w = picture.width();
    out += std::size_t(3) * w * first;
    for (int y = first; y < last; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < w; ++x, out += 3) {
            out[0] = static_cast<unsigned char>(qBlue(in[x]));
            out[1] = static_cast<unsigned char>(qGreen(in[x]));
            out[2] = static_cast<unsigned char>(qRed(in[x]));
        }
    }
}

// Exchanges the picture's rows with the packed rows in the store.
void SwapRows(QImage& picture, unsigned char* stored, int first, int last)
{
    const int w = picture.width();
    stored += std::size_t(3) * w * first;
    for (int y = first; y < last; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x, stored += 3) {
            const QRgb current = row[x];
            row[x] = qRgb(stored[2], stored[1], stored[0]);
            stored[0] = static_cast<unsigned char>(qBlue(current));
            stored[1] = static_cast<unsigned char>(qGreen(current));
            stored[2] = static_cast<unsigned char>(qRed(current));
        }
    }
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

void UndoStore::Mapping::prepareWrite(std::size_t offset, std::size_t length) const
{
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t start = offset / page * page;
    const std::size_t end = std::min(offset + length, m_size);
    if (m_data && start < end)
        madvise(m_data + start, end - start, MADV_POPULATE_WRITE);
#else
    (void)offset, (void)length;
#endif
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
    if (!fits(edited, mesh))
        return;
    const Mapping mapping = map();
    if (!mapping)
        return;
    // Only rows displaced in the mesh are copied; rows displaced only in the store are
    // cleared; rows zero in both are left alone.
    const std::size_t rowBytes = mesh.rowBytes();
    unsigned char* stored = mapping.data() + m_pixelBytes;
    const auto* offsets = reinterpret_cast<const unsigned char*>(mesh.offsets());
    mapping.prepareWrite(0, m_pixelBytes);
    for (int r = 0; r < mesh.rows(); ++r)
        if (mesh.rowMayBeNonZero(r) || m_rowWritten[std::size_t(r)])
            mapping.prepareWrite(m_pixelBytes + rowBytes * r, rowBytes);
    SplitRows(m_height, m_pixelBytes + std::size_t(mesh.rows()) * rowBytes, [&](int first, int last) {
        PackRows(edited, mapping.data(), first, last);
        // The mesh rows in the same share as the picture rows.
        const int r0 = int(std::int64_t(first) * mesh.rows() / m_height);
        const int r1 = int(std::int64_t(last) * mesh.rows() / m_height);
        for (int r = r0; r < r1; ++r) {
            unsigned char* to = stored + rowBytes * r;
            if (mesh.rowMayBeNonZero(r))
                std::memcpy(to, offsets + rowBytes * r, rowBytes);
            else if (m_rowWritten[std::size_t(r)])
                std::memset(to, 0, rowBytes);
            m_rowWritten[std::size_t(r)] = mesh.rowMayBeNonZero(r) ? 1 : 0;
        }
    });
}

void UndoStore::swap(QImage& edited, OffsetMesh& mesh)
{
    if (!fits(edited, mesh))
        return;
    const Mapping mapping = map();
    if (!mapping)
        return;
    const std::size_t rowBytes = mesh.rowBytes();
    unsigned char* stored = mapping.data() + m_pixelBytes;
    // Rows zero on both sides stay as they are; the row records change sides with the rows.
    std::vector<std::uint8_t> meshRows(m_rowWritten.size());
    for (int r = 0; r < mesh.rows(); ++r)
        meshRows[std::size_t(r)] = mesh.rowMayBeNonZero(r) ? 1 : 0;
    auto* offsets = reinterpret_cast<unsigned char*>(mesh.offsets());
    SplitRows(m_height, 2 * m_size, [&](int first, int last) {
        SwapRows(edited, mapping.data(), first, last);
        const int r0 = int(std::int64_t(first) * mesh.rows() / m_height);
        const int r1 = int(std::int64_t(last) * mesh.rows() / m_height);
        for (int r = r0; r < r1; ++r)
            if (meshRows[std::size_t(r)] || m_rowWritten[std::size_t(r)])
                std::swap_ranges(offsets + rowBytes * r, offsets + rowBytes * (r + 1), stored + rowBytes * r);
    });
    mesh.swapRowRecord(m_rowWritten);
    m_rowWritten = std::move(meshRows);
}

} // namespace klvr

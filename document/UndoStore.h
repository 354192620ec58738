// The undo store of one job: a zero-filled block of shared memory outside the heap, named
// after the job. It holds one earlier state: the edited picture's pixels (three bytes a
// pixel, blue green red, rows top to bottom without padding) followed by the mesh's offset
// bytes. Snapshots and swaps copy through its descriptor, two threads at a time for large
// pictures; nothing keeps it mapped, and a reader maps it for as long as it reads.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class QImage;

namespace klvr {

class OffsetMesh;

class UndoStore {
public:
    // A mapping of the whole store, unmapped when it goes out of scope.
    class Mapping {
    public:
        Mapping(int fd, std::size_t size);
        ~Mapping();
        Mapping(const Mapping&) = delete;
        Mapping& operator=(const Mapping&) = delete;
        unsigned char* data() const { return m_data; }
        std::size_t size() const { return m_size; }
        explicit operator bool() const { return m_data != nullptr; }

    private:
        unsigned char* m_data = nullptr;
        std::size_t m_size = 0;
    };

    // A store for a width x height picture and a mesh of meshColumns x meshRows vertices.
    UndoStore(const QString& name, int width, int height, int meshColumns, int meshRows);
    ~UndoStore();
    UndoStore(const UndoStore&) = delete;
    UndoStore& operator=(const UndoStore&) = delete;

    bool isValid() const { return m_fd >= 0; }
    std::size_t size() const { return m_size; }
    std::size_t pixelBytes() const { return m_pixelBytes; }
    Mapping map() const { return Mapping(m_fd, m_size); }

    // Stores the picture's pixels and the mesh's offsets (the snapshot before an edit).
    // Both must have the sizes the store was made for.
    void write(const QImage& edited, const OffsetMesh& mesh);
    // Exchanges the stored state with the picture's pixels and the mesh's offsets.
    void swap(QImage& edited, OffsetMesh& mesh);

private:
    bool fits(const QImage& edited, const OffsetMesh& mesh) const;

    int m_fd = -1;
    int m_width = 0;
    int m_height = 0;
    std::size_t m_pixelBytes = 0;
    std::size_t m_size = 0;
    // One per mesh row: 1 where the stored offsets may hold non-zero bytes (the store
    // starts zero-filled), so that rows zero in both the store and the mesh are skipped.
    std::vector<std::uint8_t> m_rowWritten;
};

} // namespace klvr

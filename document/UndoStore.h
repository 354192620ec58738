// The undo store of one job: a zero-filled block of shared memory outside the heap, named
// after the job, mapped only while a snapshot or a swap copies into or out of it.
#pragma once

#include <QString>

#include <cstddef>

namespace klvr {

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

    UndoStore(const QString& name, std::size_t size);
    ~UndoStore();
    UndoStore(const UndoStore&) = delete;
    UndoStore& operator=(const UndoStore&) = delete;

    bool isValid() const { return m_fd >= 0; }
    std::size_t size() const { return m_size; }
    Mapping map() const { return Mapping(m_fd, m_size); }

private:
    int m_fd = -1;
    std::size_t m_size = 0;
};

} // namespace klvr

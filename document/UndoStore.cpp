#include "document/UndoStore.h"

#include <sys/mman.h>
#include <unistd.h>

namespace klvr {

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

UndoStore::UndoStore(const QString& name, std::size_t size) : m_size(size)
{
    m_fd = memfd_create(name.toUtf8().constData(), MFD_CLOEXEC);
    // A new memory file reads as zeros up to its length.
    if (m_fd >= 0 && ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

UndoStore::~UndoStore()
{
    if (m_fd >= 0)
        close(m_fd);
}

} // namespace klvr

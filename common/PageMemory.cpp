#include "common/PageMemory.h"

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <utility>

namespace klvr {

PageMemory::PageMemory(std::size_t bytes) : m_size(bytes)
{
    if (bytes == 0)
        return;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    m_data = p;
}

PageMemory::~PageMemory()
{
    release();
}

PageMemory::PageMemory(PageMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void PageMemory::zero()
{
    if (!m_data)
        return;
    // Dropping the pages zeroes them and returns their memory; fall back to a plain clear.
    if (madvise(m_data, m_size, MADV_DONTNEED) != 0)
        std::memset(m_data, 0, m_size);
}

void PageMemory::release()
{
    if (m_data)
        munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

} // namespace klvr

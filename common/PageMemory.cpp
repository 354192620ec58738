#include "common/PageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace klvr {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

void* Map(std::size_t bytes)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return p;
}

std::uintptr_t RoundUp(std::uintptr_t v, std::uintptr_t to)
{
    return (v + to - 1) / to * to;
}

// `bytes` starting on a large-page boundary, marked for large pages: one large page more is
// mapped, and the ends outside the aligned area are given back.
void* MapLarge(std::size_t bytes)
{
    const auto base = reinterpret_cast<std::uintptr_t>(Map(bytes + kLargePage));
    const std::uintptr_t start = RoundUp(base, kLargePage);
    const std::uintptr_t end = RoundUp(start + bytes, static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)));
    if (start > base)
        munmap(reinterpret_cast<void*>(base), start - base);
    if (base + bytes + kLargePage > end)
        munmap(reinterpret_cast<void*>(end), base + bytes + kLargePage - end);
    // Where the system has no large pages to give this does nothing.
    madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

} // namespace

PageMemory::PageMemory(std::size_t bytes, PageSize pages) : m_size(bytes)
{
    if (bytes == 0)
        return;
    m_data = pages == PageSize::Large && bytes >= kLargePage ? MapLarge(bytes) : Map(bytes);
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

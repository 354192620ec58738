// Zero-filled memory taken from the system in whole pages. Pages are committed only when
// first touched, so a large work area that is mostly unused costs almost nothing.
#pragma once

#include <cstddef>

namespace klvr {

class PageMemory {
public:
    PageMemory() = default;
    explicit PageMemory(std::size_t bytes);
    ~PageMemory();
    PageMemory(PageMemory&& other) noexcept;
    PageMemory& operator=(PageMemory&& other) noexcept;
    PageMemory(const PageMemory&) = delete;
    PageMemory& operator=(const PageMemory&) = delete;

    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // Gives the pages back and takes fresh zero pages in their place.
    void zero();

private:
    void release();
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace klvr

// Zero-filled memory taken from the system in whole pages. Pages are committed only when
// first touched, so a large work area that is mostly unused costs almost nothing.
#pragma once

#include <cstddef>

namespace klvr {

// Large pages (2 MB on x86-64) let a work area swept row by row get by with a few hundred
// address translations instead of tens of thousands; the system may still give small ones.
// A large page is committed whole when first touched.
enum class PageSize { Small, Large };

class PageMemory {
public:
    PageMemory() = default;
    explicit PageMemory(std::size_t bytes, PageSize pages = PageSize::Small);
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

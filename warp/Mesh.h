// Non-owning views of the vertex mesh and of a rectangular block of it.
#pragma once

#include "warp/WarpTypes.h"

#include <cstddef>

namespace warp {

struct Mesh {
    _VERTEX* vertices = nullptr;
    int columns = 0; // picture width + 1
    int rows = 0;    // picture height + 1

    _VERTEX* row(int j) const { return vertices + static_cast<std::ptrdiff_t>(j) * columns; }
};

// A block of vertices; its copy in scratch is packed with the block's own width.
struct Block {
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;

    std::ptrdiff_t area() const { return static_cast<std::ptrdiff_t>(width) * height; }
};

} // namespace warp

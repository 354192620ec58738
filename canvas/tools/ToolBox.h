// The canvas's tools, one per tool id.
#pragma once

#include "canvas/tools/CanvasTool.h"

#include <array>
#include <memory>

namespace klvr {

class ToolBox {
public:
    explicit ToolBox(ToolCanvas& canvas);
    ~ToolBox();
    ToolBox(const ToolBox&) = delete;
    ToolBox& operator=(const ToolBox&) = delete;

    // The tool with command id `id` (40000..40015); null for any other id.
    CanvasTool* tool(int id) const;

private:
    std::array<std::unique_ptr<CanvasTool>, 16> m_tools;
};

} // namespace klvr

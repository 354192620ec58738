// Makes the compiled-in icons available; the resources live in a static library, so the
// program has to ask for them once before the first window shows an icon.
#pragma once

namespace klvr {
void initResources();
}

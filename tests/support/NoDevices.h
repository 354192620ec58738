// A device manager that finds no camera, for tests that start the program without one.
#pragma once

#include "capture/DevMan.h"

namespace klvr::test {

class NoDevices : public DevMan {
public:
    QStringList videoInputNames() const override { return {}; }
};

} // namespace klvr::test

// Video input devices by name. The real list comes from Qt Multimedia; tests give their own.
#pragma once

#include <QStringList>

namespace klvr {

class DevMan {
public:
    virtual ~DevMan() = default;
    virtual QStringList videoInputNames() const;
};

} // namespace klvr

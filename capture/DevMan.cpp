#include "capture/DevMan.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace klvr {

QStringList DevMan::videoInputNames() const
{
    QStringList names;
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        names << device.description();
    return names;
}

} // namespace klvr

/*
 * Looks up an icon by command number, registering the resources first so the lookup can find it.
 */
#include "resources/Icons.h"

#include "resources/Resources.h"

#include <QFile>

namespace klvr {

QIcon commandIcon(int id)
{
    klvr::initResources();
    const QString svg = QStringLiteral(":/icons/%1.svg").arg(id);
    if (!QFile::exists(svg))
        return {};
    return QIcon(svg);
}

} // namespace klvr

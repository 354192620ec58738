#include "resources/Icons.h"

#include "resources/Resources.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>

namespace klvr {

QIcon commandIcon(int id)
{
    klvr::initResources();
    const QString svg = QStringLiteral(":/icons/%1.svg").arg(id);
    if (!QFile::exists(svg))
        return {};
    return QIcon(svg);
}

QCursor canvasCursor(CanvasCursor which)
{
    struct Shape {
        const char* name;
        int hotX, hotY; // in the 32 x 32 picture
    };
    static constexpr Shape kShapes[] = {
        {"drag", 16, 16}, {"pick", 3, 29}, {"hand-open", 16, 16}, {"hand-closed", 16, 16}};
    klvr::initResources();
    const Shape& shape = kShapes[static_cast<int>(which)];
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap picture = QIcon(QStringLiteral(":/cursors/cursor-%1.svg").arg(QLatin1String(shape.name)))
                          .pixmap(QSize(32, 32), ratio);
    return QCursor(picture, shape.hotX, shape.hotY);
}

} // namespace klvr

#include "resources/Icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>

// The resources live in a static library: reference them so the linker keeps them.
static void initResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(klvr);
        return true;
    }();
    (void)done;
}

namespace klvr {
namespace {

// Without Qt's SVG plugin the SVGs cannot be read; the PNGs rendered from them serve instead.
bool svgReadable()
{
    static const bool readable = QImageReader::supportedImageFormats().contains("svg");
    return readable;
}

} // namespace

QIcon commandIcon(int id)
{
    initResources();
    const QString svg = QStringLiteral(":/icons/%1.svg").arg(id);
    if (!QFile::exists(svg))
        return {};
    if (svgReadable())
        return QIcon(svg);
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/png/%1.png").arg(id));
    icon.addFile(QStringLiteral(":/icons/png/%1@2x.png").arg(id));
    return icon;
}

QCursor canvasCursor(CanvasCursor which)
{
    struct Shape {
        const char* name;
        int hotX, hotY; // in the 32 x 32 picture
    };
    static constexpr Shape kShapes[] = {
        {"drag", 16, 16}, {"pick", 3, 29}, {"hand-open", 16, 16}, {"hand-closed", 16, 16}};
    initResources();
    const Shape& shape = kShapes[static_cast<int>(which)];
    const bool sharp = qGuiApp && qGuiApp->devicePixelRatio() > 1.0;
    QPixmap picture(QStringLiteral(":/cursors/png/cursor-%1%2.png")
                        .arg(QLatin1String(shape.name), sharp ? QStringLiteral("@2x") : QString()));
    if (sharp)
        picture.setDevicePixelRatio(2.0);
    return QCursor(picture, shape.hotX, shape.hotY);
}

} // namespace klvr

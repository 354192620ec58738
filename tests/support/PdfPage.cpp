/*
 * Turns a PDF page into 32-bit pixels through an external pdftoppm process, then finds where
 * pixels of a wanted colour lie, with the colour tests here usable as the condition of that
 * search.
 */
#include "support/PdfPage.h"

#include <QProcess>
#include <QTemporaryDir>

namespace klvr::test {

QImage renderPdfPage(const QString& pdf, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QProcess process;
    // With -singlefile the output name carries no page number, so the picture is exactly the
    // prefix plus .png.
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                               QStringLiteral("1"), QStringLiteral("-singlefile"),
                                               QStringLiteral("-png"), pdf, prefix});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("pdftoppm: %s", process.readAllStandardError().constData());
        return {};
    }
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QRect boundsWhere(const QImage& picture, const std::function<bool(QRgb)>& wanted, QRect within)
{
    // A null `within` means the whole picture; another area is clipped, so callers may pass one
    // that overhangs the edge.
    const QRect area = within.isNull() ? picture.rect() : within.intersected(picture.rect());
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (wanted(row[x]))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

bool isRed(QRgb c)
{
    // Red half blended with white, about 255,128,128, fails on green.
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

bool isBlue(QRgb c)
{
    return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60;
}

bool isDark(QRgb c)
{
    return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
}

} // namespace klvr::test

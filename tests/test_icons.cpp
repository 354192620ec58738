// Every toolbar command has its picture in the resources, and the canvas cursors load.
#include "canvas/ToolCursors.h"
#include "resources/Icons.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QtTest>

namespace {

// Opaque pixels of a picture: zero means it drew nothing.
int opaquePixels(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT
private slots:
    void commandIcons()
    {
        const int ids[] = {57600, 57601, 57603, 57607, 57643, 32804, 32771, 32772, 32795, 32823,
                           40000, 40001, 40002, 40003, 40004, 40005, 40006, 40007, 40008, 40009,
                           40010, 40011, 40012, 40013, 40014, 40015, 50000, 50001, 50002, 50003, 50004};
        QSet<QByteArray> distinct;
        for (const int id : ids) {
            const QIcon icon = klvr::commandIcon(id);
            QVERIFY2(!icon.isNull(), qPrintable(QString::number(id)));
            const QPixmap pixmap = icon.pixmap(24, 24);
            QCOMPARE(pixmap.size(), QSize(24, 24));
            const int opaque = opaquePixels(pixmap);
            QVERIFY2(opaque > 0, qPrintable(QString::number(id)));
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            distinct.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
        }
        QCOMPARE(distinct.size(), int(std::size(ids)));
        // The brush presets grow.
        for (int id = 50000; id < 50004; ++id)
            QVERIFY(opaquePixels(klvr::commandIcon(id).pixmap(24, 24)) <
                    opaquePixels(klvr::commandIcon(id + 1).pixmap(24, 24)));
        QVERIFY(klvr::commandIcon(57665).isNull());
    }

    void canvasCursors()
    {
        using klvr::ToolCursor;
        for (const ToolCursor which : {ToolCursor::Pick, ToolCursor::HandOpen, ToolCursor::HandClosed}) {
            const QCursor cursor = klvr::toolCursor(which);
            QCOMPARE(cursor.shape(), Qt::BitmapCursor);
            QVERIFY(opaquePixels(cursor.pixmap()) > 0);
        }
        // The hands hold the pointer at their middle; the closed one a pixel lower.
        QCOMPARE(klvr::toolCursor(ToolCursor::HandOpen).hotSpot(), QPoint(16, 16));
        QCOMPARE(klvr::toolCursor(ToolCursor::HandClosed).hotSpot(), QPoint(16, 17));
        // The eyedropper points with its tip, at the lower left.
        const QCursor pick = klvr::toolCursor(ToolCursor::Pick);
        QVERIFY(pick.hotSpot().x() < 8 && pick.hotSpot().y() > 24);
        const QImage tip = pick.pixmap().toImage();
        QVERIFY(qAlpha(tip.pixel(pick.hotSpot())) > 0);
    }
};

QTEST_MAIN(TestIcons)
#include "test_icons.moc"

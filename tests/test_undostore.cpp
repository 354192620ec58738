// The undo store: what a snapshot writes and a swap exchanges, byte for byte, including
// the mesh rows it skips because they are zero on both sides.
#include "document/OffsetMesh.h"
#include "document/UndoStore.h"

#include <QImage>
#include <QtTest>

#include <cstring>

using klvr::OffsetMesh;
using klvr::UndoStore;

namespace {

// A picture whose every pixel differs from its neighbours and from `seed`'s pictures.
QImage pattern(int w, int h, int seed)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 13 + seed * 3) & 255, (x ^ y ^ seed) & 255));
    return picture;
}

// The state as the store lays it out: packed blue-green-red rows, then the offsets.
QByteArray packed(const QImage& picture, const OffsetMesh& mesh)
{
    QByteArray bytes;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            bytes.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
    bytes.append(reinterpret_cast<const char*>(mesh.offsets()), int(mesh.offsetBytes()));
    return bytes;
}

QByteArray stored(const UndoStore& store)
{
    const auto mapping = store.map();
    return QByteArray(reinterpret_cast<const char*>(mapping.data()), int(mapping.size()));
}

// Displaces one vertex of `row` as a warp step does: through the rows it may write.
void displace(OffsetMesh& mesh, int row, int column, int value)
{
    mesh.offsetsForRows(row, row)[std::size_t(row) * mesh.columns() + column] = _VERTEX{value << 6, -value << 6};
}

} // namespace

class TestUndoStore : public QObject {
    Q_OBJECT

private slots:
    void startsZeroAndSized();
    void writeStoresExactlyTheState_data();
    void writeStoresExactlyTheState();
    void swapExchangesBothWays();
    void rowsOnlyInTheStoreAreCleared();
    void anyWriterThroughOffsetsIsCopied();
};

void TestUndoStore::startsZeroAndSized()
{
    const OffsetMesh mesh(821, 7);
    const UndoStore store(QStringLiteral("{TEST}"), 821, 7, mesh.columns(), mesh.rows());
    QVERIFY(store.isValid());
    QCOMPARE(store.size(), std::size_t(3) * 821 * 7 + std::size_t(8) * 822 * 8);
    QCOMPARE(store.pixelBytes(), std::size_t(3) * 821 * 7);
    const QByteArray bytes = stored(store);
    QVERIFY(std::all_of(bytes.begin(), bytes.end(), [](char b) { return b == 0; }));
}

void TestUndoStore::writeStoresExactlyTheState_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("rows a multiple of four bytes") << QSize(64, 48);
    QTest::newRow("width 821: padded picture rows") << QSize(821, 9);
    QTest::newRow("large enough to split over threads") << QSize(1600, 1200);
}

void TestUndoStore::writeStoresExactlyTheState()
{
    QFETCH(QSize, size);
    const QImage picture = pattern(size.width(), size.height(), 1);
    OffsetMesh mesh(size.width(), size.height());
    displace(mesh, 0, 0, 5);
    displace(mesh, size.height(), size.width(), 9); // the last vertex
    displace(mesh, size.height() / 2, 3, -4);
    UndoStore store(QStringLiteral("{TEST}"), size.width(), size.height(), mesh.columns(), mesh.rows());
    store.write(picture, mesh);
    QCOMPARE(stored(store), packed(picture, mesh));
}

// Undo and redo: the picture and the mesh exchange with the store, and exchange back.
void TestUndoStore::swapExchangesBothWays()
{
    QImage picture = pattern(40, 30, 2);
    OffsetMesh mesh(40, 30);
    displace(mesh, 4, 4, 11);
    UndoStore store(QStringLiteral("{TEST}"), 40, 30, mesh.columns(), mesh.rows());
    store.write(picture, mesh);
    const QByteArray before = packed(picture, mesh);
    picture = pattern(40, 30, 3);
    displace(mesh, 20, 7, 13); // a row the store has never held
    const QByteArray after = packed(picture, mesh);

    store.swap(picture, mesh);
    QCOMPARE(packed(picture, mesh), before);
    QCOMPARE(stored(store), after);
    store.swap(picture, mesh);
    QCOMPARE(packed(picture, mesh), after);
    QCOMPARE(stored(store), before);
    // The records followed the rows: a snapshot now stores this state exactly.
    store.write(picture, mesh);
    QCOMPARE(stored(store), after);
}

// A row displaced in the store but cleared in the mesh must come out zero in the next
// snapshot, although the mesh no longer lists it.
void TestUndoStore::rowsOnlyInTheStoreAreCleared()
{
    const QImage picture = pattern(50, 40, 4);
    OffsetMesh mesh(50, 40);
    displace(mesh, 10, 2, 21);
    UndoStore store(QStringLiteral("{TEST}"), 50, 40, mesh.columns(), mesh.rows());
    store.write(picture, mesh);
    mesh.clearOffsets(); // as a re-base or a reset does
    displace(mesh, 30, 5, 22);
    store.write(picture, mesh);
    QCOMPARE(stored(store), packed(picture, mesh));

    // A swap hands the rows' records over with the rows: a fresh mesh that took row 30
    // from the store lists it, and the store lists it no longer.
    OffsetMesh other(50, 40);
    QImage otherPicture = pattern(50, 40, 5);
    store.swap(otherPicture, other);
    QCOMPARE(packed(otherPicture, other), packed(picture, mesh));
    store.write(otherPicture, other);
    QCOMPARE(stored(store), packed(otherPicture, other));
    other.clearOffsets();
    store.write(otherPicture, other);
    QCOMPARE(stored(store), packed(otherPicture, other));
}

// Whoever writes through the mesh's plain offsets (a workspace read, a test) gets every row
// treated as written.
void TestUndoStore::anyWriterThroughOffsetsIsCopied()
{
    const QImage picture = pattern(30, 20, 6);
    OffsetMesh mesh(30, 20);
    UndoStore store(QStringLiteral("{TEST}"), 30, 20, mesh.columns(), mesh.rows());
    std::memset(mesh.offsets() + 5 * mesh.columns(), 0x5A, 8 * 3);
    store.write(picture, mesh);
    QCOMPARE(stored(store), packed(picture, mesh));
}

QTEST_APPLESS_MAIN(TestUndoStore)
#include "test_undostore.moc"

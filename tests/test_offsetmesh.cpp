/*
 * Checks the sizes, starting contents, falloff table and stored form of a mesh that has one more
 * vertex than pixels in each direction. A mesh is built either from a width and a height, or empty
 * and then filled by loading. Storing writes a 12-byte header and the raw vertex offsets; the
 * falloff table and the strength are not among those bytes, so a loaded mesh has to come by them
 * itself. The tests share no state.
 */
#include "document/OffsetMesh.h"
#include "common/Archive.h"

#include <QBuffer>
#include <QTest>

#include <cstring>

using klvr::OffsetMesh;

class TestOffsetMesh : public QObject {
    Q_OBJECT
private slots:
    void sizesAndZeroArrays();
    void falloffValues_data();
    void falloffValues();
    void serializeRoundTripByBytes();
    void loadRejectsShortOrImpossibleData();
    void clearOffsetsZeroesEveryByte();
};

void TestOffsetMesh::sizesAndZeroArrays()
{
    const OffsetMesh one(1, 1);
    QCOMPARE(one.columns(), 2);
    QCOMPARE(one.rows(), 2);
    // Four vertices of 8 bytes each.
    QCOMPARE(one.offsetBytes(), std::size_t(32));
    QCOMPARE(one.strength(), 0.8f);
    QCOMPARE(one.reserved(), 0);

    const OffsetMesh mesh(820, 615);
    QCOMPARE(mesh.columns(), 821);
    QCOMPARE(mesh.rows(), 616);
    const auto* bytes = reinterpret_cast<const unsigned char*>(mesh.offsets());
    QVERIFY(std::all_of(bytes, bytes + mesh.offsetBytes(), [](unsigned char b) { return b == 0; }));
    // The scratch array covers (2W + 3)^2 vertices: its last vertex is addressable and zero.
    const std::size_t side = 2 * 820 + 3;
    const _VERTEX zero{};
    // For a width of 820 the side is 1643, so this reads index 2699448.
    QCOMPARE(std::memcmp(&mesh.scratch()[side * side - 1], &zero, sizeof zero), 0);
}

void TestOffsetMesh::falloffValues_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("expected");
    // A width of W gives n = W + 1 entries, hence n=2 for width 1. The value depends on i / n: 1
    // of 2 and 2 of 4 both give 0.3208912. As i stops at n - 1, the last entry is small but not
    // zero.
    QTest::newRow("n=2 i=0") << 1 << 0 << 1.0;
    QTest::newRow("n=2 i=1") << 1 << 1 << 0.3208912;
    QTest::newRow("n=4 i=1") << 3 << 1 << 0.6155722;
    QTest::newRow("n=4 i=2") << 3 << 2 << 0.3208912;
    QTest::newRow("n=4 i=3") << 3 << 3 << 0.1116618;
    QTest::newRow("n=821 i=0") << 820 << 0 << 1.0;
    QTest::newRow("n=821 i=205") << 820 << 205 << 0.6159846;
    QTest::newRow("n=821 i=410") << 820 << 410 << 0.3215047;
    QTest::newRow("n=821 i=615") << 820 << 615 << 0.1122688;
    QTest::newRow("n=821 i=820") << 820 << 820 << 0.0000597;
}

void TestOffsetMesh::falloffValues()
{
    QFETCH(int, width);
    QFETCH(int, index);
    QFETCH(double, expected);
    const OffsetMesh mesh(width, 1);
    QVERIFY2(std::abs(mesh.falloff()[index] - expected) < 5e-7,
             qPrintable(QString::number(mesh.falloff()[index], 'g', 9)));
}

void TestOffsetMesh::serializeRoundTripByBytes()
{
    OffsetMesh mesh(5, 3);
    // Every vertex gets its own pair, x from -20 to 141, so a lost sign or a swapped vertex shows.
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i)
        mesh.offsets()[i] = _VERTEX{int(i * 7 - 20), int(i) << 9};

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    klvr::Archive out(&buffer, klvr::Archive::Store);
    QVERIFY(mesh.Serialize(out));
    const QByteArray bytes = buffer.data();
    // The header, then 6 x 4 vertices of 8 bytes: 204 in all.
    QCOMPARE(bytes.size(), 12 + 6 * 4 * 8);
    const char header[12] = {6, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}; // columns, rows, reserved
    QCOMPARE(bytes.left(12), QByteArray(header, 12));

    QBuffer in(const_cast<QByteArray*>(&bytes));
    in.open(QIODevice::ReadOnly);
    klvr::Archive ar(&in, klvr::Archive::Load);
    OffsetMesh loaded;
    QVERIFY(loaded.Serialize(ar));
    QCOMPARE(loaded.columns(), 6);
    QCOMPARE(loaded.rows(), 4);
    QCOMPARE(std::memcmp(loaded.offsets(), mesh.offsets(), mesh.offsetBytes()), 0);
    QCOMPARE(std::memcmp(loaded.falloff(), mesh.falloff(), 6 * sizeof(float)), 0);
    QCOMPARE(loaded.strength(), 0.8f);
}

void TestOffsetMesh::loadRejectsShortOrImpossibleData()
{
    const OffsetMesh mesh(4, 4);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    klvr::Archive out(&buffer, klvr::Archive::Store);
    QVERIFY(const_cast<OffsetMesh&>(mesh).Serialize(out));

    // One byte short of the 12 + 25 * 8 = 212 stored, so the last vertex is incomplete.
    QByteArray truncated = buffer.data().left(buffer.data().size() - 1);
    QByteArray impossible = buffer.data();
    // Byte 3 is the high byte of the little-endian column count, which becomes 0x7f000005.
    impossible[3] = char(0x7f); // a column count of about two thousand million
    for (QByteArray* data : {&truncated, &impossible}) {
        QBuffer in(data);
        in.open(QIODevice::ReadOnly);
        klvr::Archive ar(&in, klvr::Archive::Load);
        OffsetMesh loaded;
        QVERIFY(!loaded.Serialize(ar));
    }
}

void TestOffsetMesh::clearOffsetsZeroesEveryByte()
{
    OffsetMesh mesh(30, 20);
    // A non-zero pattern in each byte, so that one left uncleared is seen.
    std::memset(mesh.offsets(), 0xAB, mesh.offsetBytes());
    mesh.clearOffsets();
    const auto* bytes = reinterpret_cast<const unsigned char*>(mesh.offsets());
    QVERIFY(std::all_of(bytes, bytes + mesh.offsetBytes(), [](unsigned char b) { return b == 0; }));
}

QTEST_APPLESS_MAIN(TestOffsetMesh)
#include "test_offsetmesh.moc"

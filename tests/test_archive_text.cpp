// Texts in workspace files, by their bytes.
#include "common/Archive.h"
#include "common/ArchiveText.h"

#include <QBuffer>
#include <QTest>

namespace {

QByteArray written(const QString& text)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    klvr::Archive ar(&buffer, klvr::Archive::Store);
    klvr::writeArchiveText(ar, text);
    // The bytes are taken while ar still exists, so the result holds only what reached the buffer
    // before its destructor runs.
    return buffer.data();
}

// Reads one text; `ok` reports the archive's state afterwards, `left` the unread bytes.
QString readBack(const QByteArray& bytes, bool* ok = nullptr, qint64* left = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    klvr::Archive ar(&buffer, klvr::Archive::Load);
    const QString text = klvr::readArchiveText(ar);
    if (ok)
        *ok = ar.ok();
    // Zero means the read position stopped exactly at the end of the input.
    if (left)
        *left = buffer.size() - buffer.pos();
    return text;
}

} // namespace

class TestArchiveText : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slot of the same name without _data once per row. After the tag ff fe ff,
    // lengths up to 254 take one byte. From 255 an ff byte leads to a little-endian 16-bit length,
    // and from 65534 a further ff ff leads to a 32-bit one. 65534 cannot stay in 16 bits: ff fe ff
    // would read as the tag itself.
    void lengthPrefixGrowsWithTheText_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("empty") << 0 << QByteArray::fromHex("fffeff00");
        QTest::newRow("254") << 254 << QByteArray::fromHex("fffefffe");
        QTest::newRow("255") << 255 << QByteArray::fromHex("fffeffffff00");
        QTest::newRow("65533") << 65533 << QByteArray::fromHex("fffefffffdff");
        QTest::newRow("65534") << 65534 << QByteArray::fromHex("fffeffffffff" "feff0000");
        QTest::newRow("70000") << 70000 << QByteArray::fromHex("fffeffffffff" "70110100");
    }
    void lengthPrefixGrowsWithTheText()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, prefix);
        // The differing bytes of U+20AC, stored as ac 20, expose a swapped byte order.
        QString text(length, QChar(u'\u20AC'));
        if (length > 0)
            text[0] = QChar(u'x');
        const QByteArray bytes = written(text);
        QCOMPARE(bytes.left(prefix.size()), prefix);
        QCOMPARE(bytes.size(), prefix.size() + 2 * length);
        if (length > 0) {
            QCOMPARE(bytes.mid(prefix.size(), 4), QByteArray::fromHex("7800ac20"));
        }
        bool ok = false;
        // Both results start at values the checks reject, so an unset one fails.
        qint64 left = -1;
        QCOMPARE(readBack(bytes, &ok, &left), text);
        QVERIFY(ok);
        QCOMPARE(left, qint64(0));
    }

    void untaggedTextIsSingleByte()
    {
        bool ok = false;
        QCOMPARE(readBack(QByteArray::fromHex("03") + QByteArray("ab\xE9", 3), &ok), QStringLiteral("ab\u00e9"));
        QVERIFY(ok);
        // A single-byte text long enough for the two-byte length.
        const QByteArray longText(300, 'k');
        // After ff, the bytes 2c 01 are 0x012c, or 300.
        QCOMPARE(readBack(QByteArray::fromHex("ff2c01") + longText, &ok), QString::fromLatin1(longText));
        QVERIFY(ok);
    }

    void shortOrImpossibleTextsFail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("tag only") << QByteArray::fromHex("fffeff");
        QTest::newRow("characters missing") << QByteArray::fromHex("fffeff034100");
        // The length is 0x7fffffff, but only two characters follow.
        QTest::newRow("length beyond the file") << QByteArray::fromHex("fffeffffffffffffff7f41004200");
        // The 64-bit value is 2^32; cut to 32 bits it would pass as an empty text.
        QTest::newRow("64-bit length") << QByteArray::fromHex("fffeffffffffffffffff0000000001000000");
    }
    void shortOrImpossibleTextsFail()
    {
        QFETCH(QByteArray, bytes);
        bool ok = true;
        // Empty text is also a valid result, so only ok tells failure apart.
        QCOMPARE(readBack(bytes, &ok), QString());
        QVERIFY(!ok);
    }
};

QTEST_MAIN(TestArchiveText)
#include "test_archive_text.moc"

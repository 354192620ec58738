#include "common/PageMemory.h"

#include <QTest>

#include <cstdint>
#include <cstring>

using klvr::PageMemory;
using klvr::PageSize;

class TestPageMemory : public QObject {
    Q_OBJECT
private slots:
    void zeroedWritableAndCleared_data();
    void zeroedWritableAndCleared();
};

void TestPageMemory::zeroedWritableAndCleared_data()
{
    QTest::addColumn<qulonglong>("bytes");
    QTest::addColumn<bool>("large");
    QTest::newRow("small pages") << qulonglong(10'000) << false;
    QTest::newRow("large pages, odd size") << qulonglong(5 * 1024 * 1024 + 123) << true;
    QTest::newRow("large pages asked, less than one") << qulonglong(300'000) << true;
}

// Whatever the pages, the area is the size asked, starts zeroed, holds what is written to
// its first and last bytes, and is zeroed again on request; an area asked for large pages
// starts on a large-page boundary, so that the system can back all of it with them.
void TestPageMemory::zeroedWritableAndCleared()
{
    QFETCH(qulonglong, bytes);
    QFETCH(bool, large);
    PageMemory area(bytes, large ? PageSize::Large : PageSize::Small);
    QCOMPARE(area.size(), std::size_t(bytes));
    auto* p = static_cast<unsigned char*>(area.data());
    QVERIFY(p);
    const std::size_t largePage = std::size_t(2) << 20;
    if (large && bytes >= largePage)
        QCOMPARE(reinterpret_cast<std::uintptr_t>(p) % largePage, std::uintptr_t(0));
    const std::size_t at[] = {0, std::size_t(bytes) / 2, std::size_t(bytes) - 1};
    for (const std::size_t k : at) {
        QCOMPARE(p[k], 0);
        p[k] = 0xa5;
    }
    for (const std::size_t k : at)
        QCOMPARE(p[k], 0xa5);
    area.zero();
    for (const std::size_t k : at)
        QCOMPARE(p[k], 0);
    // Moving hands the pages over whole.
    p[bytes - 1] = 7;
    const PageMemory moved(std::move(area));
    QCOMPARE(static_cast<unsigned char*>(moved.data())[bytes - 1], 7);
    QVERIFY(!area.data());
}

QTEST_APPLESS_MAIN(TestPageMemory)
#include "test_pagememory.moc"

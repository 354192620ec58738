/*
 * Runs the settings store against a real INI file and checks both the bytes on disk and what a
 * fresh Settings object reads back. initTestCase points XDG_CONFIG_HOME at a temporary folder
 * before the first Settings is made, and init deletes the file before each test function and data
 * row, so no case sees another's values. The cases cover defaults, immediate writing, clamping of
 * the image size and the order of recent files.
 */
#include "common/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using klvr::Settings;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void defaultsWhenMissing();
    void writesLandInTheFileAtOnce();
    void maxImageSizeIsClamped_data();
    void maxImageSizeIsClamped();
    void recentFilesKeepFourNewestFirst();

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

// The settings location is fixed once per process, so every test clears the same file.
void TestSettings::initTestCase()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
}

void TestSettings::init()
{
    // writesLandInTheFileAtOnce compares this name with fileName(); if the two drifted apart,
    // nothing would be cleared here.
    QFile::remove(m_home->filePath("Kelvara Software - KLVR.ini"));
}

void TestSettings::defaultsWhenMissing()
{
    const Settings settings;
    QCOMPARE(settings.readString("WMTopLeft", "BEFORE"), QString("BEFORE"));
    QCOMPARE(settings.readString("Lang", QString()), QString());
    QCOMPARE(settings.maxImageSize(), 820);
    QVERIFY(settings.recentFiles().isEmpty());
}

void TestSettings::writesLandInTheFileAtOnce()
{
    Settings settings;
    settings.write("WMTopLeft", QStringLiteral("VORHER"));
    settings.write("MaxImageSize", 1200);
    const QString file = m_home->filePath("Kelvara Software - KLVR.ini");
    QCOMPARE(settings.fileName(), file);
    QFile ini(file);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    QVERIFY(bytes.contains("[Settings]"));
    QVERIFY(bytes.contains("WMTopLeft=VORHER"));
    QVERIFY(bytes.contains("MaxImageSize=1200"));
    // The first object is still alive, so these reads cannot depend on its destructor saving the
    // values.
    QCOMPARE(Settings().readString("WMTopLeft", "BEFORE"), QString("VORHER"));
    QCOMPARE(Settings().maxImageSize(), 1200);
}

void TestSettings::maxImageSizeIsClamped_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("read");
    QTest::newRow("zero") << "0" << 100;
    QTest::newRow("negative") << "-5" << 100;
    QTest::newRow("too large") << "50000" << 4000;
    // Text that is no number gives the default 820, not one of the bounds 100 and 4000.
    QTest::newRow("not a number") << "big" << 820;
    QTest::newRow("in range") << "1500" << 1500;
}

void TestSettings::maxImageSizeIsClamped()
{
    QFETCH(QString, stored);
    QFETCH(int, read);
    Settings().write("MaxImageSize", stored);
    QCOMPARE(Settings().maxImageSize(), read);
}

void TestSettings::recentFilesKeepFourNewestFirst()
{
    Settings settings;
    // With four kept, /e.jpg leaves e, d, c, b; adding /c.jpg again moves it to the front instead
    // of listing it twice.
    for (const char* path : {"/a.jpg", "/b.jpg", "/c.jpg", "/d.jpg", "/e.jpg", "/c.jpg"})
        settings.addRecentFile(QString::fromLatin1(path));
    QCOMPARE(Settings().recentFiles(), QStringList({"/c.jpg", "/e.jpg", "/d.jpg", "/b.jpg"}));
    QFile ini(settings.fileName());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    QVERIFY(bytes.contains("[Recent%20File%20List]") || bytes.contains("[Recent File List]"));
    QVERIFY(bytes.contains("File1=/c.jpg"));
    QVERIFY(!bytes.contains("File5"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"

// The Debian package as `cpack -G DEB` makes it from the build folder: its name, version and
// architecture, the dependencies computed from the binaries plus the plugins Qt loads at run
// time, and its contents, which are exactly the installation under /usr and nothing else.
// (Installing it is left to the README's instructions: it needs root and changes the system.)
#include "support/InstallLayout.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray output(const QString& program, const QStringList& arguments, const QString& folder = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void controlFields();
    void dependenciesComeFromTheBinaries();
    void holdsExactlyTheInstallation();
    void manualPagesNameTheInstalledFolders();
    void lintianFindsNothingToReport();

private:
    QString field(const char* name) const
    {
        return QString::fromUtf8(output("dpkg-deb", {"--field", m_deb, QLatin1String(name)})).trimmed();
    }

    QTemporaryDir m_dir;
    QString m_deb;
};

void TestPackage::initTestCase()
{
    // The package is made into a folder of its own, so the build folder keeps no stray .deb.
    const QByteArray log = output("cpack", {"-G", "DEB", "--config", KLVR_BUILD_DIR "/CPackConfig.cmake", "-B", m_dir.path()},
                                  m_dir.path());
    QVERIFY2(!log.isEmpty(), "cpack failed");
    const QStringList debs = QDir(m_dir.path()).entryList({"*.deb"}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_deb = m_dir.filePath(debs.constFirst());
    const QString architecture = QString::fromUtf8(output("dpkg", {"--print-architecture"})).trimmed();
    QCOMPARE(debs.constFirst(), QStringLiteral("klvr_1.0_%1.deb").arg(architecture));
}

void TestPackage::controlFields()
{
    QCOMPARE(field("Package"), QStringLiteral("klvr"));
    QCOMPARE(field("Version"), QStringLiteral("1.0"));
    QCOMPARE(field("Section"), QStringLiteral("graphics"));
    QCOMPARE(field("Architecture"), QString::fromUtf8(output("dpkg", {"--print-architecture"})).trimmed());
    QVERIFY(!field("Maintainer").isEmpty());
    QVERIFY(field("Description").startsWith("portrait editor with warp brushes\n"));
}

void TestPackage::dependenciesComeFromTheBinaries()
{
    const QString depends = field("Depends");
    qInfo("Depends: %s", qPrintable(depends));
    QStringList packages;
    for (const QString& entry : depends.split(',', Qt::SkipEmptyParts))
        packages << entry.trimmed().section(' ', 0, 0);
    // Libraries the two programs link, found by dpkg-shlibdeps with their versions...
    for (const char* library : {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                                "libqt6printsupport6", "libqt6multimedia6"})
        QVERIFY2(packages.contains(QLatin1String(library)), library);
    QVERIFY(depends.contains(QRegularExpression(QStringLiteral("libqt6core6 \\(>= [0-9.]+"))));
    // ...and the plugins Qt loads by name, which no binary shows.
    for (const char* plugin : {"qt6-qpa-plugins", "libqt6svg6", "qt6-image-formats-plugins"})
        QVERIFY2(packages.contains(QLatin1String(plugin)), plugin);
    QVERIFY(!packages.contains("libbenchmark1debian") && !packages.contains("libqt6test6"));
    QVERIFY(field("Recommends").contains("gstreamer1.0-plugins-good"));
    // The face model is recommended, never required: without it the program runs and says so.
    QVERIFY(packages.contains(QLatin1String("libdlib19.1")));
    QVERIFY(!packages.contains(QLatin1String("libdlib-data")));
    QVERIFY(field("Recommends").contains("libdlib-data"));
    // Help's pages open through xdg-open.
    QVERIFY(field("Recommends").contains("xdg-utils"));
}

void TestPackage::holdsExactlyTheInstallation()
{
    const QStringList lines = QString::fromUtf8(output("dpkg-deb", {"--contents", m_deb})).split('\n', Qt::SkipEmptyParts);
    QStringList files;
    for (const QString& line : lines) {
        // "-rwxr-xr-x root/root 123 2026-01-01 00:00 ./usr/bin/klvr"
        const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
        QVERIFY2(columns.value(1) == "root/root", qPrintable(line));
        if (columns.value(0).startsWith('d'))
            continue;
        const QString path = columns.constLast();
        QVERIFY2(path.startsWith("./usr/"), qPrintable(line));
        files << path.mid(6);
        const bool program = path.startsWith("./usr/bin/");
        QVERIFY2(columns.value(0) == (program ? "-rwxr-xr-x" : "-rw-r--r--"), qPrintable(line));
    }
    files.sort();
    QCOMPARE(files, klvr::test::installedFiles(QStringLiteral(KLVR_BUILD_BIN)));
}

void TestPackage::manualPagesNameTheInstalledFolders()
{
    // The package installs under /usr, whatever prefix the build was configured with.
    QTemporaryDir unpacked;
    QCOMPARE(QProcess::execute("dpkg-deb", {"-x", m_deb, unpacked.path()}), 0);
    QProcess gunzip;
    gunzip.start("gzip", {"-dc", unpacked.filePath("usr/share/man/man1/klvr.1.gz")});
    QVERIFY(gunzip.waitForFinished(60000) && gunzip.exitCode() == 0);
    const QString page = QString::fromUtf8(gunzip.readAllStandardOutput());
    QVERIFY2(page.contains("/usr/share/klvr/lang/") && page.contains("/usr/share/klvr/manual/"), qPrintable(page));
    QVERIFY(!page.contains("/usr/local") && !page.contains("@KLVR_"));
}

void TestPackage::lintianFindsNothingToReport()
{
    // Debian's own checks of a package: no error, no warning, and the programs' relocations
    // read-only and bound at start, position-independent (shown as information only). A
    // sanitizer build links without the hardening; its package is never shipped.
    if (QStandardPaths::findExecutable("lintian").isEmpty())
        QSKIP("lintian is not installed (scripts/setup.sh installs it)");
    QProcess lintian;
    lintian.setProcessChannelMode(QProcess::MergedChannels);
    lintian.start("lintian", {"--tag-display-limit", "0", "--display-info", m_deb});
    QVERIFY(lintian.waitForFinished(240000));
    const QString report = QString::fromUtf8(lintian.readAll());
    qInfo("lintian: %s", qPrintable(report.trimmed().isEmpty() ? QStringLiteral("nothing") : report.trimmed()));
    QStringList problems;
    for (const QString& line : report.split('\n', Qt::SkipEmptyParts)) {
        static const QRegularExpression hardening(QStringLiteral("hardening-no-(relro|bindnow|pie)"));
        if (line.startsWith("E:") || line.startsWith("W:") || (KLVR_HARDENED && line.contains(hardening)))
            problems << line;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    QCOMPARE(lintian.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"

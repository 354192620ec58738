// The installation as a user gets it: `cmake --install` into a temporary DESTDIR and prefix,
// then every installed file checked: the list itself, the desktop entry, the metadata and the
// file type validated by the desktop's own tools, the installed programs run from there (the
// languages found offscreen, the thumbnailer entry's command on a sound and on a cut
// workspace), the manual pages against the programs' options, the manual and its pictures.
#include "common/DataFolders.h"
#include "document/WorkspaceFile.h"
#include "support/Fixtures.h"
#include "support/InstallLayout.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An exit code of -1 means that there was no normal end: the program did not start, ran out of
// time or crashed. Tests can so tell it from a failure the program reported itself.
struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and collects both output streams. Entries in `env` are laid over this
// process's environment, replacing those of the same name, so changes made earlier with qputenv()
// reach the program too.
Result run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(env);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // The wait of two minutes also ends with false when the program could not be started, so a
    // missing tool gives the default Result.
    if (!process.waitForFinished(120000))
        return {};
    // After a crash exitCode() means nothing, hence the check of the exit status first.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

QByteArray workspaceBytes(int w, int h)
{
    return klvr::test::workspaceBytes(klvr::test::plainJob(w, h, QColor(90, 120, 150), QColor(90, 120, 150)));
}

// The value of `key` in the group `group` of a desktop-style key file.
QString keyFileValue(const QString& path, const QString& group, const QString& key)
{
    // Groups have to be tracked because the same key can occur in several, as Exec does in the
    // desktop entry and its Print action. The first match wins. A missing file, group or key gives
    // an empty string, which then fails the caller's comparison.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString current;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Strips the brackets: "[Desktop Entry]" becomes "Desktop Entry". Comparing the start of a
        // line with the key and its "=" keeps "TryExec=" from being taken for "Exec=".
        if (line.startsWith('['))
            current = line.mid(1, line.size() - 2);
        else if (current == group && line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    }
    return {};
}

// Every option a help text names ("-h", "--size").
QStringList optionsIn(const QByteArray& help)
{
    QStringList options;
    // An option must follow a blank, a comma, an opening bracket or the start of the text, so the
    // hyphen inside an ordinary word does not count. The name ends at the first other character:
    // "--size=N" yields "--size".
    auto it = QRegularExpression(QStringLiteral("(?:^|[\\s,\\[])(--?[a-zA-Z][a-zA-Z-]*)")).globalMatch(QString::fromUtf8(help));
    while (it.hasNext())
        options << it.next().captured(1);
    options.removeDuplicates();
    return options;
}

} // namespace

// initTestCase() installs once and the tests then examine that one tree. If it fails, Qt Test
// skips them. Files the tests produce go to m_work, because the list of files under m_destDir is
// compared exactly.
class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installsExactlyTheListedFiles();
    void desktopEntryAndMetadataValidate();
    void desktopEntryOffersOnlyTypesTheProgramOpens();
    void fileTypeIsKnownByNameAndByContent();
    void iconsHaveTheirSizes();
    void installedProgramRunsAndFindsItsLanguages();
    void thumbnailerEntryMakesThumbnails();
    void manualPagesListEveryOptionCommandAndExitCode();
    void manualIsInstalledWithItsPictures();

private:
    // Usable only after initTestCase() has set m_prefix; until then the path would start at the
    // root folder.
    QString prefixed(const QString& relative) const { return m_prefix + '/' + relative; }
    QString bin(const char* program) const { return prefixed(QStringLiteral("bin/") + QLatin1String(program)); }

    QTemporaryDir m_destDir;
    QTemporaryDir m_work;
    QString m_prefix; // the installation: DESTDIR + the prefix
};

void TestInstall::initTestCase()
{
    QVERIFY(m_destDir.isValid() && m_work.isValid());
    // A prefix of its own under DESTDIR: the programs must find their data relative to
    // themselves, wherever they were put.
    const QString prefix = QStringLiteral("/opt/klvr-test");
    // CMake puts DESTDIR in front of the prefix, so the files land in <m_destDir>/opt/klvr-test
    // and the real /opt is not touched. The programs are nevertheless installed as if
    // /opt/klvr-test were their place.
    const Result install = run(QStringLiteral(KLVR_CMAKE), {"--install", KLVR_BUILD_DIR, "--prefix", prefix},
                               [&] {
                                   QProcessEnvironment env;
                                   env.insert("DESTDIR", m_destDir.path());
                                   return env;
                               }());
    QVERIFY2(install.exitCode == 0, install.err.constData());
    m_prefix = m_destDir.path() + prefix;
    // The installed file type, in a data folder of its own beside the installation (whose
    // file list stays as installed), is what this process's MIME database reads.
    const QString packages = m_work.filePath("share/mime/packages");
    QVERIFY(QDir().mkpath(packages));
    QVERIFY(QFile::copy(prefixed("share/mime/packages/com.kelvara.KLVR.xml"), packages + "/com.kelvara.KLVR.xml"));
    // Set before the first MIME lookup in this process. /usr/share stays in the list for the
    // standard types, while the separate data home keeps the user's own type definitions out of
    // the result.
    qputenv("XDG_DATA_DIRS", (m_work.filePath("share") + ":/usr/share").toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_work.filePath("data").toLocal8Bit());
}

void TestInstall::installsExactlyTheListedFiles()
{
    QStringList found;
    // The search starts at DESTDIR and not at the prefix, so a file installed outside the prefix
    // is found as well and appears with a leading "../". Hidden and System add dot files and
    // broken symbolic links.
    QDirIterator it(m_destDir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(m_prefix).relativeFilePath(it.next());
    // The iterator promises no order, so the list is sorted before it is compared with the
    // expected one.
    found.sort();
    QCOMPARE(found, klvr::test::installedFiles(QStringLiteral(KLVR_BUILD_BIN)));
    for (const char* program : {"klvr", "klvr-tool"})
        QVERIFY(QFileInfo(bin(program)).isExecutable());
}

void TestInstall::desktopEntryAndMetadataValidate()
{
    const Result desktop = run("desktop-file-validate", {prefixed("share/applications/com.kelvara.KLVR.desktop")});
    // The validator can print remarks and still exit with 0, so its output has to be empty as
    // well.
    QVERIFY2(desktop.exitCode == 0 && desktop.out.isEmpty(), desktop.out + desktop.err);
    // Without --no-net the validator may try to reach the addresses in the metadata, and the
    // result would depend on the network.
    const Result metainfo = run("appstreamcli", {"validate", "--no-net", prefixed("share/metainfo/com.kelvara.KLVR.metainfo.xml")});
    QVERIFY2(metainfo.exitCode == 0, metainfo.out + metainfo.err);
    const QString entry = prefixed("share/applications/com.kelvara.KLVR.desktop");
    QCOMPARE(keyFileValue(entry, "Desktop Entry", "Icon"), QStringLiteral("com.kelvara.KLVR"));
    QCOMPARE(keyFileValue(entry, "Desktop Entry", "Categories"), QStringLiteral("Graphics;Photography;"));
    QCOMPARE(keyFileValue(entry, "Desktop Entry", "Exec"), QStringLiteral("klvr %f"));
    QCOMPARE(keyFileValue(entry, "Desktop Action Print", "Exec"), QStringLiteral("klvr --print %f"));
}

void TestInstall::desktopEntryOffersOnlyTypesTheProgramOpens()
{
    // The entry's list ends with a semicolon, which would otherwise give an empty last type.
    const QStringList types = keyFileValue(prefixed("share/applications/com.kelvara.KLVR.desktop"), "Desktop Entry",
                                           "MimeType").split(';', Qt::SkipEmptyParts);
    QVERIFY(types.contains("application/x-klvr-workspace"));
    QVERIFY(types.contains("image/jpeg"));
    QStringList decoded;
    for (const QByteArray& type : QImageReader::supportedMimeTypes())
        decoded << QString::fromLatin1(type);
    for (const QString& type : types) {
        // The workspace type is exempt because the program reads it with its own code. Every other
        // type offered needs a decoder among those Qt reports on this machine.
        if (type != "application/x-klvr-workspace")
            QVERIFY2(decoded.contains(type), qPrintable(type + " is offered but cannot be decoded"));
    }
}

void TestInstall::fileTypeIsKnownByNameAndByContent()
{
    // Turns the package file copied by initTestCase() into the database that the lookups below
    // read, so it has to run before them.
    const Result update = run("update-mime-database", {m_work.filePath("share/mime")});
    QVERIFY2(update.exitCode == 0 && update.err.isEmpty(), update.err.constData());
    const QString written = m_work.filePath("share/mime/application/x-klvr-workspace.xml");
    const QByteArray description = klvr::test::readBytes(written);
    QVERIFY(description.contains("<comment>KLVR workspace</comment>"));
    QVERIFY(description.contains("<comment xml:lang=\"de\">KLVR-Arbeitsbereich</comment>"));

    QMimeDatabase mimes;
    // Matching by extension looks at the name alone; no file any.klvr exists.
    QCOMPARE(mimes.mimeTypeForFile("any.klvr", QMimeDatabase::MatchExtension).name(), QStringLiteral("application/x-klvr-workspace"));
    // By content alone: a workspace under another name, and a file whose header is one byte off.
    const QByteArray bytes = workspaceBytes(4, 3);
    QCOMPARE(mimes.mimeTypeForData(bytes).name(), QStringLiteral("application/x-klvr-workspace"));
    QByteArray otherVersion = bytes;
    // Nothing but this byte changes, so a match would mean that the content rule pays no attention
    // to the version.
    otherVersion[4] = char(0x54); // version 596
    QVERIFY(mimes.mimeTypeForData(otherVersion).name() != QStringLiteral("application/x-klvr-workspace"));
}

void TestInstall::iconsHaveTheirSizes()
{
    for (const char* name : {"apps/com.kelvara.KLVR", "mimetypes/application-x-klvr-workspace"}) {
        for (int size : {48, 128, 256}) {
            // A single arg(size) fills both %1 places, giving for example
            // share/icons/hicolor/48x48/apps/com.kelvara.KLVR.png. A missing file has no format
            // and so fails the next line.
            QImageReader reader(prefixed(QStringLiteral("share/icons/hicolor/%1x%1/%2.png").arg(size).arg(QLatin1String(name))));
            QCOMPARE(reader.format(), QByteArray("png"));
            QCOMPARE(reader.size(), QSize(size, size));
        }
    }
}

void TestInstall::installedProgramRunsAndFindsItsLanguages()
{
    QCOMPARE(run(bin("klvr"), {"--version"}).out, QByteArray("KLVR 1.0\n"));
    QProcessEnvironment env;
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // An empty configuration folder keeps a language chosen by the user who runs the tests from
    // moving the star away from English.
    env.insert("XDG_CONFIG_HOME", m_work.filePath("config"));
    // Run from another folder: the program finds its data from its own place.
    const Result languages = run(bin("klvr"), {"--languages"}, env);
    QCOMPARE(languages.exitCode, 0);
    const QString text = QString::fromUtf8(languages.out);
    // The expected folder lies under DESTDIR. A program using the prefix fixed at install time
    // would print /opt/klvr-test/share/klvr/lang instead.
    QVERIFY2(text.startsWith(QStringLiteral("Interface languages in %1:\n").arg(prefixed("share/klvr/lang"))), qPrintable(text));
    QVERIFY2(text.contains("  klvrDEU.qm\tDeutsch\n"), qPrintable(text));
    QVERIFY2(text.contains("* klvrENU.qm\tEnglish\n"), qPrintable(text));
    QCOMPARE(run(bin("klvr-tool"), {"--version"}).out, QByteArray("klvr-tool 1.0\n"));
}

void TestInstall::thumbnailerEntryMakesThumbnails()
{
    const QString entry = prefixed("share/thumbnailers/klvr.thumbnailer");
    QCOMPARE(keyFileValue(entry, "Thumbnailer Entry", "MimeType"), QStringLiteral("application/x-klvr-workspace;"));
    QCOMPARE(keyFileValue(entry, "Thumbnailer Entry", "TryExec"), QStringLiteral("klvr-tool"));
    // The entry's own command line is taken apart and used, so a mistake in the installed file
    // fails here.
    const QStringList exec = keyFileValue(entry, "Thumbnailer Entry", "Exec").split(' ');
    const QString input = m_work.filePath("job.klvr");
    const QString output = m_work.filePath("job.png");
    const QByteArray bytes = workspaceBytes(40, 30);
    // The command as a file manager runs it: the program from the PATH, %s %i %o filled in.
    auto thumbnail = [&](const QByteArray& content) {
        // The result of an earlier run must go first, or the check that a cut workspace leaves no
        // thumbnail would find the old one.
        QFile::remove(output);
        if (!klvr::test::writeBytes(input, content))
            return Result{};
        QStringList arguments;
        for (const QString& word : exec.mid(1))
            arguments << (word == "%s" ? "128" : word == "%i" ? input : word == "%o" ? output : word);
        // With a folder list given, findExecutable() searches only there, so a klvr-tool installed
        // on the system cannot stand in for this one.
        const QString program = QStandardPaths::findExecutable(exec.value(0), {prefixed("bin")});
        return program.isEmpty() ? Result{} : run(program, arguments);
    };
    const Result sound = thumbnail(bytes);
    QVERIFY2(sound.exitCode == 0, sound.err.constData());
    QImageReader reader(output);
    QCOMPARE(reader.format(), QByteArray("png"));
    // 128 is the length of the longer side: 40 by 30 is enlarged by 3.2 to 128 by 96, keeping its
    // proportions.
    QCOMPARE(reader.size(), QSize(128, 96));

    const Result cut = thumbnail(bytes.left(bytes.size() / 2));
    // Exactly 1 is expected, the tool's own report of a failure; a crash would give -1 and not
    // pass.
    QCOMPARE(cut.exitCode, 1);
    QVERIFY(!QFile::exists(output));
}

void TestInstall::manualPagesListEveryOptionCommandAndExitCode()
{
    // Unpacks a page to standard output and turns the manual source's escaped hyphens "\-" into
    // plain ones, so that options can be searched as the help prints them. If unpacking fails the
    // text is empty and the heading check fails.
    auto page = [&](const char* name) {
        const Result text = run("gzip", {"-dc", prefixed(QStringLiteral("share/man/man1/%1.1.gz").arg(QLatin1String(name)))});
        return QString::fromUtf8(text.out).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    };
    const QString klvr = page("klvr");
    const QString tool = page("klvr-tool");
    // The folders it names are this installation's (the prefix given at install time).
    QVERIFY2(klvr.contains(".I /opt/klvr-test/share/klvr/lang/") && klvr.contains(".I /opt/klvr-test/share/klvr/manual/"),
             qPrintable(klvr));
    QVERIFY(klvr.startsWith(".TH KLVR 1") && tool.startsWith(".TH KLVR-TOOL 1"));
    // An option counts as documented when it opens a bold line or follows a comma in a list such
    // as "-h, --help". Elsewhere in the text it is not enough.
    for (const QString& option : optionsIn(run(bin("klvr"), {"--help"}).out))
        QVERIFY2(klvr.contains(".B " + option) || klvr.contains(", " + option), qPrintable("klvr(1) lacks " + option));
    const QByteArray help = run(bin("klvr-tool"), {"--help"}).out;
    for (const QString& option : optionsIn(help))
        QVERIFY2(tool.contains(option), qPrintable("klvr-tool(1) lacks " + option));
    QStringList commands;
    // The entries of the help's "Commands:" section, up to its empty line.
    const QString section = QString::fromUtf8(help).section(QStringLiteral("Commands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    // A command is a lower-case word after exactly two blanks at the start of a line. Continuation
    // lines, indented further, do not match.
    auto it = QRegularExpression(QStringLiteral("(?:^|\\n)  ([a-z]+) ")).globalMatch(section);
    while (it.hasNext())
        commands << it.next().captured(1);
    // Guards the loop below: had the pattern found nothing, it would pass without checking a
    // single command.
    QVERIFY(commands.contains("thumbnail"));
    for (const QString& command : commands) {
        // The blank after the name keeps a command from being satisfied by the heading of a longer
        // one that begins alike.
        QVERIFY2(tool.contains(".SS \"klvr-tool " + command + ' '), qPrintable("klvr-tool(1) lacks " + command));
        for (const QString& option : optionsIn(run(bin("klvr-tool"), {command, "--help"}).out))
            QVERIFY2(tool.contains(option), qPrintable("klvr-tool(1) lacks " + command + ' ' + option));
    }
    for (const QString& text : {klvr, tool}) {
        // Cuts out the text from this heading to the next one. Without the heading the section is
        // empty and the first code already fails.
        const QString status = text.section(".SH EXIT STATUS", 1).section(".SH ", 0, 0);
        for (const char* code : {".B 0\n", ".B 1\n", ".B 2\n"})
            QVERIFY2(status.contains(QLatin1String(code)), code);
    }
}

void TestInstall::manualIsInstalledWithItsPictures()
{
    // The installed program's Help > Documentation: the manual of its language, else English.
    const QString programFolder = prefixed("bin");
    QCOMPARE(klvr::manualPage(programFolder, "de_DE"), prefixed("share/klvr/manual/de/index.html"));
    QCOMPARE(klvr::manualPage(programFolder, "en_US"), prefixed("share/klvr/manual/en/index.html"));
    // There is no French manual, so this covers the fallback to English.
    QCOMPARE(klvr::manualPage(programFolder, "fr_FR"), prefixed("share/klvr/manual/en/index.html"));
    for (const char* language : {"en", "de"}) {
        const QString page = prefixed(QStringLiteral("share/klvr/manual/%1/index.html").arg(QLatin1String(language)));
        const QString html = QString::fromUtf8(klvr::test::readBytes(page));
        QVERIFY(html.contains(QStringLiteral("<html lang=\"%1\">").arg(QLatin1String(language))));
        QStringList pictures;
        // Targets containing "#" or ":" are left out, which drops jumps within a page and full web
        // addresses. What remains are files relative to the page, style sheets and other pages
        // included.
        auto it = QRegularExpression(QStringLiteral("(?:src|href)=\"([^\"#:]+)\"")).globalMatch(html);
        while (it.hasNext())
            pictures << it.next().captured(1);
        // A lower limit, so that a pattern that no longer fits the page cannot pass with an empty
        // list.
        QVERIFY(pictures.size() >= 6);
        for (const QString& link : pictures) {
            const QString target = QFileInfo(page).dir().filePath(link);
            QVERIFY2(QFileInfo(target).isFile(), qPrintable(page + " links to a missing " + link));
            if (link.endsWith(".png")) {
                // An image that cannot be decoded has width 0, so the size check covers damaged
                // pictures too.
                const QImage shot(target);
                QVERIFY2(shot.width() >= 200 && shot.height() >= 100, qPrintable(link));
            }
        }
    }
}

// No display is needed: this process only reads files and images, and the installed programs run
// as processes of their own.
QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"

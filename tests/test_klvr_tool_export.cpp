// `klvr-tool export`, run as its own process with no display: it writes the same three files
// as "Save image as" in the program, from a workspace, a set folder or a picture file.
#include "common/Archive.h"
#include "common/Settings.h"
#include "document/KelvaraDoc.h"
#include "document/WorkspaceFile.h"
#include "support/BasicFrameState.h"
#include "support/Fixtures.h"
#include "support/ScriptedCorePrompt.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using klvr::test::readBytes;
using klvr::test::LastErrorLine;
using klvr::test::RunTool;
using Run = klvr::test::ToolRun;

// Writes its inputs once into a temporary folder, then checks the tool against the document class:
// each export row runs the tool as its own process, opens the same input in a CKelvaraDoc here,
// saves it as a set and compares the files byte by byte. The two refusal tests check exit code,
// output and message, and they reuse photo.png from initTestCase, so that name and file must stay.
class TestKlvrToolExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exportMatchesSaveImageAs_data();
    void exportMatchesSaveImageAs();
    void failures_data();
    void failures();
    void faceValuesRefused_data();
    void faceValuesRefused();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    // Kept apart from m_dir so that the settings never lie among the exported inputs. It has to
    // last as long as the tests run the tool, because XDG_CONFIG_HOME points into it.
    QTemporaryDir m_config;
};

void TestKlvrToolExport::initTestCase()
{
    // Set before the first Settings object is made, so that the texts below go to the temporary
    // folder and not to the configuration of whoever runs the test.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); // the tool inherits it
    klvr::Settings settings;
    // These three texts are repeated in the setWatermarks call of exportMatchesSaveImageAs. Change
    // both together, or the two sides draw different texts.
    settings.write(QStringLiteral("WMTopLeft"), QStringLiteral("vorher"));
    settings.write(QStringLiteral("WMTopRight"), QStringLiteral("nachher"));
    settings.write(QStringLiteral("WMBottomCenter"), QStringLiteral("Praxis"));

    QImage picture = klvr::test::filled(240, 160, Qt::darkCyan);
    // A one-pixel diagonal. The integer division keeps y inside the picture: x = 239 gives 38240 /
    // 240 = 159, the last row.
    for (int x = 0; x < 240; ++x)
        picture.setPixel(x, x * 160 / 240, qRgb(250, 240, 10));
    QVERIFY(klvr::test::writePicture(picture, path("photo.png"), "png"));

    // A workspace with texts of its own, an edited picture unlike the original.
    klvr::WorkspaceContent job;
    // The name has a folder and a space; the rows expect only "job photo.jpg" in the exported file
    // names.
    job.name = QStringLiteral("/home/ann/job photo.jpg");
    job.original = picture;
    job.edited = klvr::test::filled(240, 160, Qt::white);
    job.warpSource = job.edited;
    job.undoEdited = job.edited;
    job.mesh = std::make_unique<klvr::OffsetMesh>(240, 160);
    job.undoMesh = std::make_unique<klvr::OffsetMesh>(240, 160);
    // Unlike the settings' texts, so a tool and a program that disagreed on which texts win would
    // write different bytes.
    job.frame.wmTopLeft = QStringLiteral("links");
    job.frame.wmTopRight = QStringLiteral("rechts");
    job.frame.wmBottomCenter = QStringLiteral("unten");
    QFile file(path("job.klvr"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    klvr::Archive ar(&file, klvr::Archive::Store);
    QVERIFY(klvr::writeWorkspace(ar, klvr::sourceOf(job)));
    // Closing flushes what QFile still buffers; the tool reads the file from another process.
    file.close();

    // A job of odd width (its pixel trailer completes the pictures) in noisy pictures that give
    // the encoder work, with a text running over both halves.
    klvr::WorkspaceContent odd;
    odd.name = QStringLiteral("odd.jpg");
    odd.original = QImage(241, 97, QImage::Format_RGB32);
    odd.edited = QImage(241, 97, QImage::Format_RGB32);
    // The fixed seed repeats the same noise on each run, so a failing comparison can be
    // reproduced.
    QRandomGenerator random(41);
    // One generator runs on through both pictures, so their red and blue noise differs. Green is a
    // ramp that wraps at 256: x = 100, y = 10 gives 310 & 255 = 54.
    for (QImage* image : {&odd.original, &odd.edited}) {
        for (int y = 0; y < 97; ++y) {
            for (int x = 0; x < 241; ++x)
                image->setPixel(x, y, qRgb(random.bounded(256), (x * 3 + y) & 255, random.bounded(256)));
        }
    }
    odd.warpSource = odd.original;
    odd.undoEdited = odd.original;
    odd.mesh = std::make_unique<klvr::OffsetMesh>(241, 97);
    odd.undoMesh = std::make_unique<klvr::OffsetMesh>(241, 97);
    odd.frame.wmTopLeft = QStringLiteral("BEFORE BEFORE BEFORE BEFORE BEFORE BEFORE");
    odd.frame.wmBottomCenter = QStringLiteral("Mitte\nzweite Zeile");
    QFile oddFile(path("odd.klvr"));
    QVERIFY(oddFile.open(QIODevice::WriteOnly));
    klvr::Archive oddAr(&oddFile, klvr::Archive::Store);
    QVERIFY(klvr::writeWorkspace(oddAr, klvr::sourceOf(odd)));
    oddFile.close();

    // A set folder of a job named photo.png (read through the fall-back).
    QVERIFY(QDir(m_dir.path()).mkdir("set"));
    QVERIFY(klvr::test::writePicture(picture, path("set/before-photo.png"), "png"));
    // Half the width and height of the before picture, so the set holds two pictures of unequal
    // size.
    QVERIFY(klvr::test::writePicture(klvr::test::filled(120, 80, Qt::darkRed), path("set/after-photo.png"), "png"));
}

void TestKlvrToolExport::exportMatchesSaveImageAs_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("options");
    // QSize() is invalid and stands for "option not given"; the test then works out the expected
    // size from the opened document.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("combined");
    QTest::addColumn<QString>("name");
    QTest::newRow("workspace at working size") << "job.klvr" << QStringList{} << QSize() << QSize() << "job photo.jpg";
    QTest::newRow("workspace resized") << "job.klvr" << QStringList{"--size", "120x80", "--combined-size", "97x20"}
                                       << QSize(120, 80) << QSize(97, 20) << "job photo.jpg";
    QTest::newRow("workspace of odd width") << "odd.klvr" << QStringList{} << QSize() << QSize() << "odd.jpg";
    QTest::newRow("workspace of odd width resized") << "odd.klvr" << QStringList{"--size", "100x40"} << QSize(100, 40)
                                                    << QSize() << "odd.jpg";
    // JPEG data is named .jpg whatever the job's own extension.
    QTest::newRow("set folder") << "set" << QStringList{"--combined-size", "300x100"} << QSize() << QSize(300, 100)
                                << "photo.jpg";
    QTest::newRow("picture file") << "photo.png" << QStringList{"--size", "60x40"} << QSize(60, 40) << QSize()
                                  << "photo.jpg";
}

void TestKlvrToolExport::exportMatchesSaveImageAs()
{
    QFETCH(QString, input);
    QFETCH(QStringList, options);
    QFETCH(QSize, size);
    QFETCH(QSize, combined);
    QFETCH(QString, name);
    // A folder for each row keeps the sets apart, "workspace resized" becoming
    // out/workspace_resized. The test does not create it, so the tool has to make the missing
    // folders itself.
    const QString outDir = path("out/" + QString(QTest::currentDataTag()).replace(' ', '_'));
    const Run run = RunTool(QStringList{"export", path(input), outDir} + options);
    QCOMPARE(run.exitCode, 0);
    const QStringList files = {outDir + "/before-" + name, outDir + "/after-" + name, outDir + "/combined-" + name};
    // Standard output must be exactly the three paths, one on a line, in the order before, after,
    // combined, so that a script can read them back.
    QCOMPARE(QString::fromUtf8(run.out), files.join('\n') + '\n');

    // The program, opening the same input with the settings' texts and saving it as a set.
    klvr::test::BasicFrameState frame;
    frame.setWatermarks("vorher", "nachher", "Praxis");
    klvr::test::ScriptedCorePrompt prompt;
    CKelvaraDoc doc(frame, prompt);
    QVERIFY(doc.OnOpenDocument(path(input)));
    const QSize working = doc.original()->size();
    const QSize chosen = size.isValid() ? size : working;
    // Without the option the combined picture is two pictures wide plus 8 pixels: a width of 241
    // gives 2 * 241 + 8 = 490, at unchanged height.
    const QSize chosenCombined = combined.isValid() ? combined : QSize(2 * working.width() + 8, working.height());
    // The answer has to be queued before OnSaveImageAs asks for it. Its folder and name together
    // give program/<row name>, where the files are looked up below.
    prompt.setChoices.push_back(klvr::ImageSetChoice{path("program"), QString(QTest::currentDataTag()), chosen,
                                                     chosenCombined});
    QVERIFY(QDir(m_dir.path()).mkpath("program"));
    doc.OnSaveImageAs();
    const QString programDir = path("program/" + QString(QTest::currentDataTag()));
    for (const QString& file : files) {
        const QString own = programDir + '/' + QFileInfo(file).fileName();
        // Checked first because two empty results would pass the comparison that follows.
        QVERIFY2(!readBytes(file).isEmpty(), qPrintable(file));
        QVERIFY2(readBytes(file) == readBytes(own), qPrintable(file));
    }
    // Equal bytes only show that both sides agree; the sizes are also checked against the
    // requested ones.
    QCOMPARE(QImageReader(files[0]).size(), chosen);
    QCOMPARE(QImageReader(files[2]).size(), chosenCombined);
}

void TestKlvrToolExport::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason"); // the start of the last line
    // Exit code 1 stands for an input or output that cannot be used, 2 for a wrong command line.
    // %1 becomes the temporary folder in failures().
    QTest::newRow("missing input") << QStringList{"nowhere.jpg", "out"} << 1
                                   << "klvr-tool: File or directory '%1/nowhere.jpg' doesn't exist!";
    QTest::newRow("not a picture") << QStringList{"job.txt", "out"} << 1
                                   << "klvr-tool: %1/job.txt: Unsupported picture format!";
    QTest::newRow("folder without a set") << QStringList{"out-empty", "out"} << 1
                                          << "klvr-tool: Unable to find BEFORE image in '%1/out-empty'";
    QTest::newRow("output is a file") << QStringList{"photo.png", "job.txt"} << 1
                                      << "klvr-tool: Unable to create folder '%1/job.txt'!";
    QTest::newRow("size of 0") << QStringList{"photo.png", "out", "--size", "0x10"} << 2
                               << "klvr-tool: --size wants WIDTHxHEIGHT";
    QTest::newRow("size not a size") << QStringList{"photo.png", "out", "--combined-size", "big"} << 2
                                     << "klvr-tool: --combined-size wants WIDTHxHEIGHT";
    QTest::newRow("no output folder") << QStringList{"photo.png"} << 2 << "klvr-tool: export takes";
}

void TestKlvrToolExport::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    QVERIFY(klvr::test::writeBytes(path("job.txt"), "text"));
    QVERIFY(QDir(m_dir.path()).mkpath("out-empty"));
    QStringList full{"export"};
    // Only the first two arguments are file names and move into the temporary folder. In "size of
    // 0" photo.png and out become full paths, while --size and 0x10 pass as they are.
    for (int i = 0; i < arguments.size(); ++i)
        full << (i < 2 && !arguments[i].startsWith("--") ? path(arguments[i]) : arguments[i]);
    const Run run = RunTool(full);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(LastErrorLine(run.err).startsWith(reason.arg(m_dir.path())), run.err.constData());
}

void TestKlvrToolExport::faceValuesRefused_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("named"); // what the message must name
    // The first pair is valid, so one good slider must not let the wrong one after it through.
    QTest::newRow("unknown name") << "eye-size=20,eye-colour=10" << "eye-colour";
    // One past the upper end of the range, to pin the limit itself.
    QTest::newRow("above 100") << "smile=101" << "101";
    QTest::newRow("below -100") << "nose-width=-250" << "-250";
    QTest::newRow("not a number") << "jawline=wide" << "wide";
    QTest::newRow("a fraction") << "chin-height=2.5" << "2.5";
    QTest::newRow("no value") << "forehead" << "forehead";
    QTest::newRow("nothing") << "" << "not name=value";
}

// Wrong slider names or values are refused before anything is read or written.
void TestKlvrToolExport::faceValuesRefused()
{
    QFETCH(QString, values);
    QFETCH(QString, named);
    // All rows share this folder name, which works because no row may create it.
    const QString outDir = path("face-refused");
    const Run run = RunTool({"export", path("photo.png"), outDir, "--face", values});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    const QString line = LastErrorLine(run.err);
    QVERIFY2(line.startsWith("klvr-tool: --face: ") && line.contains(named), qPrintable(line));
    QVERIFY(!QFileInfo::exists(outDir));
}

// The document runs inside this process and puts texts into pictures; Qt's fonts need the GUI
// application object that this macro creates.
QTEST_MAIN(TestKlvrToolExport)
#include "test_klvr_tool_export.moc"

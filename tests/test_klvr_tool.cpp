// klvr-tool, run as its own process with no display: `info` on sound and broken workspaces,
// and the help text.
#include "common/CommandIds.h"
#include "common/Archive.h"
#include "document/WorkspaceFile.h"
#include "support/Fixtures.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using klvr::WorkspaceContent;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool with no display of any kind in its environment.
Run runTool(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KLVR_TOOL), arguments);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

_VERTEX vertex(int dx, int dy, int protection)
{
    return {std::int32_t(std::uint32_t(dx) << 6 | (protection & 63)),
            std::int32_t(std::uint32_t(dy) << 6 | (protection >> 6))};
}

// A w x h job with a few displaced and protected vertices and a frame state of its own.
WorkspaceContent job(int w, int h)
{
    WorkspaceContent c;
    c.name = QStringLiteral("Bild \"Ä\" ✓.jpg");
    for (QImage* p : {&c.original, &c.edited, &c.warpSource, &c.undoEdited})
        *p = klvr::test::filled(w, h, QColor(10, 20, 30));
    c.mesh = std::make_unique<klvr::OffsetMesh>(w, h);
    c.mesh->setReserved(9);
    c.mesh->offsets()[0] = vertex(1024, 0, 0);  // displaced
    c.mesh->offsets()[1] = vertex(0, 0, 4095);  // protected
    c.mesh->offsets()[2] = vertex(0, -7, 64);   // both
    c.undoMesh = std::make_unique<klvr::OffsetMesh>(w, h);
    c.undoMesh->offsets()[3] = vertex(5, 5, 0);
    c.frame.wmTopLeft = QStringLiteral("links");
    c.frame.wmTopRight = QStringLiteral("rechts");
    c.frame.tool = klvr::tool::Reconstruct;
    c.frame.color = 0xFF0A0B0C;
    c.frame.brushMax = w;
    c.frame.brushSize = 2;
    c.frame.bars[klvr::FrameStateBlock::PreviewBar].visible = 0;
    c.frame.bars[klvr::FrameStateBlock::CaptureBar].visible = 0;
    return c;
}

QByteArray bytesOf(const WorkspaceContent& content)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    klvr::Archive ar(&buffer, klvr::Archive::Store);
    klvr::writeWorkspace(ar, klvr::sourceOf(content));
    return buffer.data();
}

} // namespace

class TestKlvrTool : public QObject {
    Q_OBJECT
private slots:
    void infoDescribesTheWorkspace();
    void completeTellsWhetherEveryPixelIsThere_data();
    void completeTellsWhetherEveryPixelIsThere();
    void brokenFileGivesOneLineAndExitCode1_data();
    void brokenFileGivesOneLineAndExitCode1();
    void helpListsTheCommands();
    void wrongUsage_data();
    void wrongUsage();

private:
    QTemporaryDir m_dir;
};

void TestKlvrTool::infoDescribesTheWorkspace()
{
    const QString file = m_dir.filePath("job.klvr");
    QVERIFY(klvr::test::writeBytes(file, bytesOf(job(5, 3))));
    const Run run = runTool({"info", file});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.err.isEmpty());
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(run.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonObject o = json.object();
    QCOMPARE(o.value("name").toString(), QStringLiteral("Bild \"Ä\" ✓.jpg"));
    QCOMPARE(o.value("width").toInt(), 5);
    QCOMPARE(o.value("height").toInt(), 3);
    QCOMPARE(o.value("mesh").toObject(), QJsonObject({{"columns", 6}, {"rows", 4}, {"reserved", 9}}));
    QCOMPARE(o.value("current").toObject(), QJsonObject({{"displaced", 2}, {"protected", 2}}));
    QCOMPARE(o.value("undo").toObject(), QJsonObject({{"displaced", 1}, {"protected", 0}}));
    QCOMPARE(o.value("tool").toInt(), 40005);
    QCOMPARE(o.value("color").toString(), QStringLiteral("#0a0b0c"));
    QCOMPARE(o.value("texts").toArray(), QJsonArray({"links", "rechts", ""}));
    QCOMPARE(o.value("brush").toObject(), QJsonObject({{"maximum", 5}, {"position", 2}}));
    QCOMPARE(o.value("bars").toObject(),
             QJsonObject({{"Color", true}, {"Custom size", true}, {"Preview", false}, {"Size", true},
                          {"Status bar", true}, {"File", true}, {"Tools", true}, {"Zoom", true}, {"Capture", false}}));
    QCOMPARE(o.value("complete").toBool(), true);
    QCOMPARE(o.size(), 12);

    // The keys come in the order of the file, not sorted.
    QStringList keys;
    const QString text = QString::fromUtf8(run.out);
    auto it = QRegularExpression(QStringLiteral("^  \"(\\w+)\":"), QRegularExpression::MultilineOption).globalMatch(text);
    while (it.hasNext())
        keys << it.next().captured(1);
    QCOMPARE(keys, QStringList({"name", "width", "height", "mesh", "current", "undo", "tool", "color", "texts",
                                "brush", "bars", "complete"}));
    qsizetype last = -1;
    for (const char* bar : {"Color", "Custom size", "Preview", "Size", "Status bar", "File", "Tools", "Zoom", "Capture"}) {
        const qsizetype at = text.indexOf(QStringLiteral("\"%1\":").arg(QLatin1String(bar)));
        QVERIFY2(at > last, bar);
        last = at;
    }
}

void TestKlvrTool::completeTellsWhetherEveryPixelIsThere_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("stripTrailer");
    QTest::addColumn<bool>("complete");
    QTest::newRow("rows need no padding") << 4 << false << true;
    QTest::newRow("left-out bytes in the trailer") << 5 << false << true;
    QTest::newRow("trailer missing") << 5 << true << false;
}

void TestKlvrTool::completeTellsWhetherEveryPixelIsThere()
{
    QFETCH(int, width);
    QFETCH(bool, stripTrailer);
    QFETCH(bool, complete);
    QByteArray bytes = bytesOf(job(width, 3));
    if (stripTrailer)
        bytes.chop(8 + 4 * 3 * 1); // 5 wide: one byte a row left out of each of the four blocks
    const QString file = m_dir.filePath("complete.klvr");
    QVERIFY(klvr::test::writeBytes(file, bytes));
    const Run run = runTool({"info", file});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(run.out).object().value("complete").toBool(), complete);
}

void TestKlvrTool::brokenFileGivesOneLineAndExitCode1_data()
{
    QTest::addColumn<int>("keep"); // bytes of a sound file kept; -1 for a JPEG
    QTest::addColumn<QString>("reason");
    const int name = 4 + 2 * int(job(5, 3).name.size());
    const int undoMesh = 8 + name + 4 * (8 + 45) + (12 + 8 * 24) + 20;
    QTest::newRow("cut inside the undo mesh") << undoMesh << "the file ends inside the undo mesh";
    QTest::newRow("cut inside the header") << 5 << "not a workspace file";
    QTest::newRow("a JPEG") << -1 << "not a workspace file";
}

void TestKlvrTool::brokenFileGivesOneLineAndExitCode1()
{
    QFETCH(int, keep);
    QFETCH(QString, reason);
    const QString file = m_dir.filePath("broken.klvr");
    if (keep < 0)
        QVERIFY(klvr::test::writePicture(klvr::test::filled(16, 16, Qt::red), file, "jpeg"));
    else
        QVERIFY(klvr::test::writeBytes(file, bytesOf(job(5, 3)).left(keep)));
    const Run run = runTool({"info", file});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.endsWith('\n'));
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("klvr-tool: %1: %2").arg(file, reason).toUtf8()), run.err.constData());
}

void TestKlvrTool::helpListsTheCommands()
{
    const Run run = runTool({"--help"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("Commands:"));
    QVERIFY(QString::fromUtf8(run.out).contains(QRegularExpression(QStringLiteral("\\n  info FILE\\.klvr +Print the workspace as one JSON object\\."))));
}

void TestKlvrTool::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no command") << QStringList() << 2;
    QTest::newRow("unknown command") << QStringList({"explode"}) << 2;
    QTest::newRow("info without a file") << QStringList({"info"}) << 2;
    QTest::newRow("missing file") << QStringList({"info", "/nonexistent/x.klvr"}) << 1;
}

void TestKlvrTool::wrongUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const Run run = runTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestKlvrTool)
#include "test_klvr_tool.moc"

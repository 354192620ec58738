// klvr-tool, run as its own process with no display: `info` on sound and broken workspaces,
// `print` on pictures and workspaces (the PDF read back with pdftoppm), and the help text.
#include "common/CommandIds.h"
#include "common/Archive.h"
#include "document/WorkspaceFile.h"
#include "common/Settings.h"
#include "document/PrintPage.h"
#include "support/Fixtures.h"
#include "support/PdfPage.h"
#include "support/PrintedPage.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using klvr::WorkspaceContent;
using Run = klvr::test::ToolRun;
using klvr::test::RunTool;

namespace {

// Packs a 12-bit protection value, 0 to 4095, below two displacements: its low six bits go under
// dx and the high six under dy. vertex(0, -7, 64) stores 0 and -447, which is -7 * 64 + 1. The
// shift is done unsigned so that negative displacements keep their bit pattern. A protection above
// 4095 would run into dy.
_VERTEX vertex(int dx, int dy, int protection)
{
    return {std::int32_t(std::uint32_t(dx) << 6 | (protection & 63)),
            std::int32_t(std::uint32_t(dy) << 6 | (protection >> 6))};
}

// A w x h job with a few displaced and protected vertices and a frame state of its own.
WorkspaceContent job(int w, int h)
{
    WorkspaceContent c;
    // Quotes, an umlaut and a check mark make the name exercise JSON escaping and UTF-8 output.
    c.name = QStringLiteral("Bild \"Ä\" ✓.jpg");
    for (QImage* p : {&c.original, &c.edited, &c.warpSource, &c.undoEdited})
        *p = klvr::test::filled(w, h, QColor(10, 20, 30));
    // A picture of w x h has (w + 1) x (h + 1) mesh vertices, so 5 x 3 pixels give 6 columns and 4
    // rows.
    c.mesh = std::make_unique<klvr::OffsetMesh>(w, h);
    c.mesh->setReserved(9);
    // infoDescribesTheWorkspace counts these. Vertices 0 and 2 are displaced, 1 and 2 protected,
    // so both counts are 2; the undo mesh has one displaced vertex and none protected. Changing a
    // vertex here changes the numbers expected there.
    c.mesh->offsets()[0] = vertex(1024, 0, 0);  // displaced
    c.mesh->offsets()[1] = vertex(0, 0, 4095);  // protected
    c.mesh->offsets()[2] = vertex(0, -7, 64);   // both
    c.undoMesh = std::make_unique<klvr::OffsetMesh>(w, h);
    c.undoMesh->offsets()[3] = vertex(5, 5, 0);
    // Two of the three texts are set; the third stays empty and shows up in the JSON as an empty
    // string.
    c.frame.wmTopLeft = QStringLiteral("links");
    c.frame.wmTopRight = QStringLiteral("rechts");
    c.frame.tool = klvr::tool::Reconstruct;
    // The alpha byte is not printed: info writes this colour as #0a0b0c.
    c.frame.color = 0xFF0A0B0C;
    c.frame.brushMax = w;
    c.frame.brushSize = 2;
    // Only these two bars are switched off; the others keep their default, which info reports as
    // true.
    c.frame.bars[klvr::FrameStateBlock::PreviewBar].visible = 0;
    c.frame.bars[klvr::FrameStateBlock::CaptureBar].visible = 0;
    return c;
}

QByteArray bytesOf(const WorkspaceContent& content)
{
    return klvr::test::workspaceBytes(content);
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
    void infoOnAFolderSaysWhatItIs_data();
    void infoOnAFolderSaysWhatItIs();
    void helpListsTheCommands();
    void wrongUsage_data();
    void wrongUsage();
    void printsAPictureFile();
    void printsAWorkspaceWithItsTexts();
    void printPaperAndResolution_data();
    void printPaperAndResolution();
    void printEveryPaperAndOrientation_data();
    void printEveryPaperAndOrientation();
    void printFailures_data();
    void printFailures();

private:
    // A session's runtime folder, so that a drawing tool writes nothing but its own lines.
    QProcessEnvironment printEnvironment() const;
    // Shared by all the tests of a run, so each test uses file names of its own or writes its
    // files afresh.
    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
};

void TestKlvrTool::infoDescribesTheWorkspace()
{
    const QString file = m_dir.filePath("job.klvr");
    QVERIFY(klvr::test::writeBytes(file, bytesOf(job(5, 3))));
    const Run run = RunTool({"info", file});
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
    // Vertex 2 is both displaced and protected and is counted in each number, so the two may add
    // up to more than the vertices touched.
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
    // Together with the values checked above, the count of 12 shows that no further key has
    // slipped in.
    QCOMPARE(o.size(), 12);

    // The keys come in the order of the file, not sorted.
    QStringList keys;
    // QJsonObject sorts its keys, so the order can only be seen in the raw text. Exactly two
    // spaces of indent pick the outermost keys; nested ones are indented further and do not match.
    const QString text = QString::fromUtf8(run.out);
    auto it = QRegularExpression(QStringLiteral("^  \"(\\w+)\":"), QRegularExpression::MultilineOption).globalMatch(text);
    while (it.hasNext())
        keys << it.next().captured(1);
    QCOMPARE(keys, QStringList({"name", "width", "height", "mesh", "current", "undo", "tool", "color", "texts",
                                "brush", "bars", "complete"}));
    // Each bar has to start behind the one before. A missing bar gives -1, which fails even for
    // the first since `last` starts at -1. The quotes in the search keep "Size" from matching
    // inside "Custom size".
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
    // Rows of three-byte pixels are padded to a multiple of four: 4 pixels make 12 bytes and need
    // nothing, 5 make 15 and need one more byte.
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
    // Cuts 8 + 4 * 3 * 1 = 20 bytes off the end: the trailer's 8 leading bytes and one byte for
    // each of 3 rows in 4 pictures. The file still opens with exit code 0; only `complete` turns
    // false.
    if (stripTrailer)
        bytes.chop(8 + 4 * 3 * 1); // 5 wide: one byte a row left out of each of the four blocks
    const QString file = m_dir.filePath("complete.klvr");
    QVERIFY(klvr::test::writeBytes(file, bytes));
    const Run run = RunTool({"info", file});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(run.out).object().value("complete").toBool(), complete);
}

void TestKlvrTool::brokenFileGivesOneLineAndExitCode1_data()
{
    QTest::addColumn<int>("keep"); // bytes of a sound file kept; -1 for a JPEG
    QTest::addColumn<QString>("reason");
    // The name takes four bytes and then two for each UTF-16 unit: 14 units make 32 bytes.
    const int name = 4 + 2 * int(job(5, 3).name.size());
    // Adds up what comes before the undo mesh: 8 bytes, the name, four pictures of 8 + 5 * 3 * 3
    // bytes, and the first mesh with 12 bytes plus 8 for each of 6 * 4 vertices. That is 8 + 32 +
    // 212 + 204 = 456; 20 more lands inside the undo mesh, at 476. Any change to job() that alters
    // these sizes moves the cut.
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
    // A negative `keep` stands for a real JPEG under a .klvr name, so the content and not the
    // extension has to decide.
    if (keep < 0)
        QVERIFY(klvr::test::writePicture(klvr::test::filled(16, 16, Qt::red), file, "jpeg"));
    else
        QVERIFY(klvr::test::writeBytes(file, bytesOf(job(5, 3)).left(keep)));
    const Run run = RunTool({"info", file});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.endsWith('\n'));
    // One newline in all, and it ends the output: the message is exactly one line. Only its start
    // is compared below, so detail may follow the reason.
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("klvr-tool: %1: %2").arg(file, reason).toUtf8()), run.err.constData());
}

void TestKlvrTool::infoOnAFolderSaysWhatItIs_data()
{
    QTest::addColumn<QStringList>("files"); // in the folder
    QTest::addColumn<QString>("what");
    // The set is known by its file names, before-, after- and combined- with the same rest.
    QTest::newRow("image set") << QStringList{"before-photo.jpg", "after-photo.jpg", "combined-photo.jpg"}
                               << "it is an image set folder, not a workspace";
    QTest::newRow("other folder") << QStringList{"notes.txt"} << "it is a folder, not a workspace";
}

void TestKlvrTool::infoOnAFolderSaysWhatItIs()
{
    QFETCH(QStringList, files);
    QFETCH(QString, what);
    // The row's name makes the folder, "image set" becoming image_set. With one shared folder the
    // files of the first row would still be there in the second.
    const QString folder = m_dir.filePath(QString(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir().mkpath(folder));
    // Every file gets JPEG content, even notes.txt, so the second row also shows that a picture
    // inside does not make a folder an image set.
    for (const QString& name : files)
        QVERIFY(klvr::test::writePicture(klvr::test::filled(16, 16, Qt::red), folder + '/' + name, "jpeg"));
    const Run run = RunTool({"info", folder});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("klvr-tool: %1: %2; info takes one workspace file (klvr-tool info FILE.klvr)\n").arg(folder, what));
}

void TestKlvrTool::helpListsTheCommands()
{
    const Run run = RunTool({"--help"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("Commands:"));
    // Asks for the command at the start of a line, indented by two spaces, with its description
    // after any number of spaces, so the column width is free to change.
    QVERIFY(QString::fromUtf8(run.out).contains(QRegularExpression(QStringLiteral("\\n  info FILE\\.klvr +Print the workspace as one JSON object\\."))));
}

void TestKlvrTool::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Exit code 2 means that the command line was wrong, 1 that it was understood but the file
    // could not be used. printFailures_data keeps to the same split.
    QTest::newRow("no command") << QStringList() << 2;
    QTest::newRow("unknown command") << QStringList({"explode"}) << 2;
    QTest::newRow("info without a file") << QStringList({"info"}) << 2;
    QTest::newRow("missing file") << QStringList({"info", "/nonexistent/x.klvr"}) << 1;
}

void TestKlvrTool::wrongUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const Run run = RunTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Errors go to the error stream alone, so a script that reads standard output never takes a
    // message for JSON.
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.err.isEmpty());
}

QProcessEnvironment TestKlvrTool::printEnvironment() const
{
    // A runtime folder has to belong to its user alone, with mode 0700; Qt complains on the error
    // stream about other permissions, and the tests compare that stream with nothing or with a
    // single line.
    QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    return env;
}

namespace {

// Checks a page written by `print`: the original and the edited picture where the paper layout
// puts them on a page of `paper` at `dpi`, whole, equal and inside the printable area, and
// which captions are there.
void checkPage(const QString& pdf, QPageSize::PageSizeId paper, int dpi, QSize picture, QRgb original, QRgb edited,
               bool firstCaption, bool secondCaption, QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    // The page is rendered at 150 dpi whatever resolution it was printed at, so all positions
    // below end up in pixels of this one rendering.
    constexpr int kRenderDpi = 150;
    const QImage page = klvr::test::renderPdfPage(pdf, kRenderDpi);
    QVERIFY(!page.isNull());
    const QSize points = QPageSize(paper).sizePoints();
    // sizePoints() gives the upright sheet, so landscape swaps the sides. A4 is 595 points wide,
    // or 1239.6 pixels at 150 dpi; one pixel is allowed for rounding.
    const QSize oriented = orientation == QPageLayout::Landscape ? points.transposed() : points;
    QVERIFY(std::abs(page.width() - oriented.width() * kRenderDpi / 72.0) <= 1);
    QVERIFY(std::abs(page.height() - oriented.height() * kRenderDpi / 72.0) <= 1);

    // The same page laid out here, on a writer of the same paper and resolution.
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("layout.pdf")));
    // Resolution, paper and orientation have to be set before layoutPrintPage, which takes its
    // measurements from the writer. Nothing is drawn on this writer; it only supplies the page.
    writer.setResolution(dpi);
    writer.setPageSize(QPageSize(paper));
    writer.setPageOrientation(orientation);
    const klvr::PrintLayout layout = klvr::layoutPrintPage(writer, klvr::PageSurface::Paper, picture);
    const QRect paintRect = writer.pageLayout().paintRectPixels(dpi);
    const double scale = double(kRenderDpi) / dpi;
    // Takes a rectangle from layout units to rendered pixels in three steps: onto the device, past
    // the margin, since drawing starts at the corner of the printable area and the rendering at
    // the corner of the sheet, and then by the scale, 150 / 300 = 0.5 for a 300 dpi page.
    const auto onPage = [&](const QRectF& rect) {
        const QRectF device = layout.onDevice(rect, klvr::PageMetrics::of(writer)).translated(paintRect.topLeft());
        return QRectF(device.x() * scale, device.y() * scale, device.width() * scale, device.height() * scale);
    };
    // Allows two pixels on each edge. The far edges are computed as x + width because
    // QRect::right() is one less than that, while QRectF::right() is not.
    const auto near = [](const QRect& got, const QRectF& want) {
        return std::abs(got.left() - want.left()) <= 2 && std::abs(got.top() - want.top()) <= 2
               && std::abs(got.x() + got.width() - want.right()) <= 2 && std::abs(got.y() + got.height() - want.bottom()) <= 2;
    };
    // Allows a difference below 40 in each channel, enough for blending and compression while the
    // red and blue used in these tests stay apart.
    const auto like = [](QRgb wanted) {
        return [wanted](QRgb c) {
            return std::abs(qRed(c) - qRed(wanted)) < 40 && std::abs(qGreen(c) - qGreen(wanted)) < 40
                   && std::abs(qBlue(c) - qBlue(wanted)) < 40;
        };
    };
    klvr::test::PrintedPageExpectation want;
    // The layout works in units of 1/300 inch, so the device size is first converted: at 600 dpi a
    // width of 4800 becomes 2400 units, which onPage then takes back to the device and on to the
    // rendering.
    want.printable = onPage(QRectF(QPointF(0, 0), QSizeF(paintRect.size()) * 300.0 / dpi));
    want.picture = picture;
    want.isFirst = like(original);
    want.isSecond = like(edited);
    // With equal colours the two pictures cannot be told apart by colour, so the checker is told.
    want.oneColour = original == edited;
    want.firstCaption = firstCaption;
    want.secondCaption = secondCaption;
    // 11 points at 150 dpi, about 22.9 pixels.
    want.em = 11.0 * kRenderDpi / 72;
    QString failure;
    const klvr::test::PrintedPictures found = klvr::test::checkPrintedPage(page, want, &failure);
    // A failing check leaves only this helper, not the test that called it. The callers therefore
    // make checkPage their last step.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(near(found.first, onPage(layout.firstPicture)));
    QVERIFY(near(found.second, onPage(layout.secondPicture)));
    QCOMPARE(found.sideBySide, layout.arrangement == klvr::PageArrangement::SideBySide);
}

} // namespace

void TestKlvrTool::printsAPictureFile()
{
    // Captions from the settings: the top-left text left empty there.
    QTemporaryDir config;
    // Settings in this process and the tool's own process both look here, so the texts written
    // below reach the tool and the user's settings stay untouched.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // An empty text is stored on purpose: it switches the caption off, while a missing key would
    // bring the default caption, as printEveryPaperAndOrientation shows with its empty folder.
    klvr::Settings().write(QStringLiteral("WMTopLeft"), QString());
    klvr::Settings().write(QStringLiteral("WMTopRight"), QStringLiteral("NACHHER"));
    const QString picture = m_dir.filePath("portrait.png");
    QVERIFY(klvr::test::writePicture(klvr::test::filled(300, 400, QColor(200, 30, 30)), picture, "png"));
    const QString pdf = m_dir.filePath("portrait.pdf");
    const Run run = RunTool({"print", picture, pdf}, printEnvironment());
    // Unset before the checks, since a failing check returns at once and would leave the variable
    // pointing at a deleted folder for later tests.
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.out.isEmpty() && run.err.isEmpty());
    // A picture file opens as both pictures.
    checkPage(pdf, QPageSize::A4, 300, {300, 400}, qRgb(200, 30, 30), qRgb(200, 30, 30), false, true);
}

void TestKlvrTool::printsAWorkspaceWithItsTexts()
{
    WorkspaceContent content = job(240, 160);
    // Unlike a picture file, a workspace carries two different pictures, so red first and blue
    // second also proves their order on the page.
    content.original = klvr::test::filled(240, 160, QColor(220, 40, 40));
    content.warpSource = content.original;
    content.edited = klvr::test::filled(240, 160, QColor(40, 40, 220));
    content.undoEdited = content.edited;
    // The captions come from the workspace's own texts: the left one is set and the right one
    // empty, matching the true and false passed to checkPage.
    content.frame.wmTopLeft = QStringLiteral("vorher");
    content.frame.wmTopRight = QString();
    const QString file = m_dir.filePath("texts.klvr");
    QVERIFY(klvr::test::writeBytes(file, bytesOf(content)));
    const QString pdf = m_dir.filePath("texts.pdf");
    const Run run = RunTool({"print", file, pdf}, printEnvironment());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    checkPage(pdf, QPageSize::A4, 300, {240, 160}, qRgb(220, 40, 40), qRgb(40, 40, 220), true, false);
}

void TestKlvrTool::printPaperAndResolution_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("dpi");
    // What an option leaves out falls back to A4 and 300 dpi. The last row shows that the paper
    // name is accepted in lower case.
    QTest::newRow("Letter") << QStringList({"--paper", "Letter"}) << int(QPageSize::Letter) << 300;
    QTest::newRow("A4 at 600 dpi") << QStringList({"--dpi", "600"}) << int(QPageSize::A4) << 600;
    QTest::newRow("letter at 150 dpi") << QStringList({"--paper", "letter", "--dpi", "150"}) << int(QPageSize::Letter) << 150;
}

void TestKlvrTool::printPaperAndResolution()
{
    QFETCH(QStringList, options);
    QFETCH(int, paper);
    QFETCH(int, dpi);
    const QString picture = m_dir.filePath("wide.png");
    QVERIFY(klvr::test::writePicture(klvr::test::filled(640, 200, QColor(30, 160, 30)), picture, "png"));
    const QString pdf = m_dir.filePath("wide.pdf");
    // The options follow the two file names; the parser has to accept them there.
    const Run run = RunTool(QStringList({"print", picture, pdf}) + options, printEnvironment());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    checkPage(pdf, QPageSize::PageSizeId(paper), dpi, {640, 200}, qRgb(30, 160, 30), qRgb(30, 160, 30), true, true);
}

void TestKlvrTool::printEveryPaperAndOrientation_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("paperId");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QSize>("photo");
    // Three papers, two orientations and two photo shapes make 12 rows. The photos are 3:4 and
    // 4:3, so each sheet is tried with a photo that runs its way and one that runs across it.
    for (const auto& [paper, id] : {std::pair{"A4", QPageSize::A4}, std::pair{"Letter", QPageSize::Letter},
                                    std::pair{"A5", QPageSize::A5}}) {
        for (const char* orientation : {"portrait", "landscape"}) {
            QTest::addRow("%s %s paper, portrait photo", paper, orientation) << paper << int(id) << orientation << QSize(615, 820);
            QTest::addRow("%s %s paper, landscape photo", paper, orientation) << paper << int(id) << orientation << QSize(820, 615);
        }
    }
}

void TestKlvrTool::printEveryPaperAndOrientation()
{
    QFETCH(QString, paper);
    QFETCH(int, paperId);
    QFETCH(QString, orientation);
    QFETCH(QSize, photo);
    QTemporaryDir config;
    // An empty settings folder, so both captions come from the defaults and are expected on the
    // page.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString picture = m_dir.filePath("photo.png");
    const QString pdf = m_dir.filePath("photo.pdf");
    QImage image = klvr::test::filled(photo.width(), photo.height(), QColor(200, 30, 30));
    QVERIFY(klvr::test::writePicture(image, picture, "png"));
    const Run run = RunTool({"print", picture, pdf, "--paper", paper, "--orientation", orientation, "--dpi", "150"},
                            printEnvironment());
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY2(run.exitCode == 0, run.err.constData());
    checkPage(pdf, QPageSize::PageSizeId(paperId), 150, photo, qRgb(200, 30, 30), qRgb(200, 30, 30), true, true,
              orientation == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TestKlvrTool::printFailures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing input") << QStringList({"print", "/nonexistent/x.png", "OUT"}) << 1 << "/nonexistent/x.png";
    QTest::newRow("not a picture") << QStringList({"print", "NOTPICTURE", "OUT"}) << 1 << "NOTPICTURE";
    QTest::newRow("output folder missing") << QStringList({"print", "PICTURE", "/nonexistent/dir/out.pdf"}) << 1 << "/nonexistent/dir/out.pdf";
    QTest::newRow("unknown paper") << QStringList({"print", "PICTURE", "OUT", "--paper", "A3"}) << 2 << "A3";
    QTest::newRow("unknown orientation") << QStringList({"print", "PICTURE", "OUT", "--orientation", "upright"}) << 2 << "upright";
    QTest::newRow("dpi not a number") << QStringList({"print", "PICTURE", "OUT", "--dpi", "fine"}) << 2 << "fine";
    QTest::newRow("dpi too small") << QStringList({"print", "PICTURE", "OUT", "--dpi", "10"}) << 2 << "10";
    // Here OUT.pdf is literal text from the usage message; no path is put into it, as only
    // NOTPICTURE is replaced in the reason.
    QTest::newRow("no output") << QStringList({"print", "PICTURE"}) << 2 << "OUT.pdf";
}

void TestKlvrTool::printFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    const QString picture = m_dir.filePath("small.png");
    QVERIFY(klvr::test::writePicture(klvr::test::filled(20, 10, Qt::red), picture, "png"));
    // Named like a picture but holding text, so the failure has to come from reading the content.
    const QString notPicture = m_dir.filePath("notes.png");
    QVERIFY(klvr::test::writeBytes(notPicture, "not a picture at all"));
    const QString out = m_dir.filePath("failed.pdf");
    QVERIFY(klvr::test::writeBytes(out, "earlier file"));
    for (QString& argument : arguments) {
        // NOTPICTURE has to be replaced first because it contains PICTURE; the other way round it
        // would become NOT followed by the path of the sound picture.
        argument.replace("NOTPICTURE", notPicture).replace("PICTURE", picture).replace("OUT", out);
    }
    const Run run = RunTool(arguments, printEnvironment());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.count('\n'), 1);
    // replace() changes `reason` itself, and the comparison below relies on it: for the row "not a
    // picture" the reason equals the input argument only once both hold the real path.
    QVERIFY2(run.err.startsWith("klvr-tool: ") && run.err.contains(reason.replace("NOTPICTURE", notPicture).toUtf8()),
             run.err.constData());
    // A reason about the input names it once.
    if (reason == arguments.value(1))
        QCOMPARE(run.err.count(reason.toUtf8()), 1);
    // A failed print leaves an earlier file as it was.
    QFile earlier(out);
    // Holds for every row, whether the command line was refused or the print failed later: the
    // output file may be replaced only by a finished page.
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier file"));
}

QTEST_MAIN(TestKlvrTool)
#include "test_klvr_tool.moc"

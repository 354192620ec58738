// `klvr-tool face`, run as a script runs it: the faces of a picture as JSON in the picture's
// own upright pixels, largest first, and clear failures; and `klvr-tool export --face`, which
// applies face sliders to the face it finds before writing the set.
#include "face/FaceMorph.h"
#include "support/Fixtures.h"
#include "support/ToolRun.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

using klvr::test::RunTool;
using klvr::test::ToolRun;

namespace {

// The macro has to be a string literal, since the compiler joins it to the file name. The tests
// count on exactly one face in this picture.
const QString kPortrait = QStringLiteral(KLVR_TEST_DATA "/astronaut.jpg");

// Box as x, y, width and height, and 68 points in the usual landmark order, of which the tests use
// 27 to 35 for the nose, 36 to 41 and 42 to 47 for the eyes and 48 to 67 for the mouth.
struct FoundFace {
    QRectF box;
    QList<QPointF> points;
};

// The faces of the tool's output; fails the calling test when the output is not as promised.
bool parseFaces(const QByteArray& out, QList<FoundFace>& faces)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning("not a JSON object: %s", out.constData());
        return false;
    }
    const QJsonObject top = document.object();
    // The key list is compared as a whole, so an additional top-level key fails as much as a
    // missing one.
    if (top.keys() != QStringList{QStringLiteral("faces")} || !top.value(QStringLiteral("faces")).isArray())
        return false;
    for (const QJsonValue& value : top.value(QStringLiteral("faces")).toArray()) {
        const QJsonObject object = value.toObject();
        const QJsonArray box = object.value(QStringLiteral("box")).toArray();
        const QJsonArray points = object.value(QStringLiteral("points")).toArray();
        // A value that is no object turns into an empty one and a missing array into an empty
        // array, so this check also stops those before box is indexed.
        if (object.size() != 2 || box.size() != 4 || points.size() != 68)
            return false;
        FoundFace face;
        face.box = QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble());
        for (const QJsonValue& point : points) {
            const QJsonArray xy = point.toArray();
            if (xy.size() != 2 || !xy[0].isDouble() || !xy[1].isDouble())
                return false;
            face.points << QPointF(xy[0].toDouble(), xy[1].toDouble());
        }
        // Faces are appended and the list is not cleared, so callers pass an empty one. After a
        // false return it may hold the faces read before the bad one.
        faces << face;
    }
    return true;
}

// Mean of the points first to last, both included: 36 to 41 divides the sum by 6. last must not
// lie below first, and both must be within the 68 points.
QPointF centre(const FoundFace& face, int first, int last)
{
    QPointF sum;
    for (int i = first; i <= last; ++i)
        sum += face.points[i];
    return sum / (last - first + 1);
}

// Distance between the two eye centres, used as a scale so that tolerances follow the size of the
// face.
double eyeDistance(const FoundFace& face)
{
    return QLineF(centre(face, 36, 41), centre(face, 42, 47)).length();
}

QImage portrait()
{
    return QImage(kPortrait).convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Runs the tool as its own process and judges exit code, output and last error line. initTestCase
// finds the face of the plain portrait once; later tests use that result as their reference, for
// turned pixels and for the region that sliders may change. The other tests build their pictures
// in the shared temporary folder.
class TestKlvrToolFace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void printsTheFace();
    void uprightAsTheFileSays();
    void largestFirst();
    void noFace();
    void failures_data();
    void failures();
    void missingModel();
    void helpNamesTheModelsTerms();
    void exportWithSlidersChangesTheFaceOnly();
    void exportWithSlidersWithoutAFace_data();
    void exportWithSlidersWithoutAFace();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Filled by initTestCase and only read afterwards. Qt Test runs initTestCase even when a
    // single test is picked, so the reference is there in that case too.
    QList<FoundFace> m_portrait;
};

void TestKlvrToolFace::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // If any check here fails, Qt Test skips the remaining tests, so none of them works with an
    // empty reference.
    const ToolRun run = RunTool({QStringLiteral("face"), kPortrait});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.endsWith("]}\n"));
    QVERIFY(parseFaces(run.out, m_portrait));
}

void TestKlvrToolFace::printsTheFace()
{
    QCOMPARE(m_portrait.size(), 1);
    const FoundFace& face = m_portrait.front();
    // The face lies about (173, 80) to (267, 174) of the 512 x 384 picture.
    QVERIFY2(std::abs(face.box.center().x() - 220) < 15 && std::abs(face.box.center().y() - 127) < 15,
             qPrintable(QStringLiteral("%1 %2").arg(face.box.center().x()).arg(face.box.center().y())));
    // The face noted above is 267 - 173 = 94 pixels wide; the limits leave room for a detector
    // that frames it more tightly or loosely.
    QVERIFY(face.box.width() > 60 && face.box.width() < 130);
    for (const QPointF& p : face.points)
        QVERIFY(QRectF(0, 0, 512, 384).contains(p));
    // y grows downwards, so eyes above nose tip above mouth means rising values. Swapped
    // coordinates or a wrong point order would break this.
    QVERIFY(centre(face, 36, 47).y() < face.points[30].y());
    QVERIFY(face.points[30].y() < centre(face, 48, 67).y());
}

void TestKlvrToolFace::uprightAsTheFileSays()
{
    // Stored a quarter turn counter-clockwise, with orientation 6 saying to turn it back.
    const QImage stored = portrait().transformed(QTransform().rotate(-90));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(stored.save(&buffer, "JPEG", 95));
    // Only the tag is added here; the pixels stay turned. A tool that ignored it would report
    // points in the turned picture, far from the reference.
    QVERIFY(klvr::test::writeBytes(path(QStringLiteral("turned.jpg")), klvr::test::withExifOrientation(jpeg, 6)));
    const ToolRun run = RunTool({QStringLiteral("face"), path(QStringLiteral("turned.jpg"))});
    QCOMPARE(run.exitCode, 0);
    QList<FoundFace> faces;
    QVERIFY(parseFaces(run.out, faces));
    QCOMPARE(faces.size(), 1);
    // In the upright picture's pixels: where the face is on the plain file.
    const FoundFace& plain = m_portrait.front();
    // Centres of both eyes, nose and mouth are compared instead of single points, because the
    // second JPEG encoding shifts single points a little.
    for (const auto& [first, last] : {std::pair{36, 41}, {42, 47}, {27, 35}, {48, 67}}) {
        const double apart = QLineF(centre(faces.front(), first, last), centre(plain, first, last)).length();
        // Five percent of the eye distance: with eyes 40 pixels apart, a centre may be off by less
        // than 2 pixels.
        QVERIFY2(apart < 0.05 * eyeDistance(plain), qPrintable(QString::number(apart)));
    }
}

void TestKlvrToolFace::largestFirst()
{
    // The cut-out holds the whole face with some room around it. Both targets keep its 200 to 220
    // shape: small is 1.65 times as large, large 3 times, so the faces are about 155 and 282
    // pixels wide.
    const QImage face = portrait().copy(120, 20, 200, 220);
    const QRect small(40, 150, 330, 363);
    const QRect large(560, 20, 600, 660);
    QImage group(1200, 700, QImage::Format_RGB32);
    group.fill(QColor(200, 200, 205));
    {
        // The inner block ends the painter before group is written, so the drawing is finished and
        // nothing paints on the image any more.
        QPainter painter(&group);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The small face is drawn first and lies to the left, so neither drawing order nor reading
        // from left to right would give the expected result by chance.
        painter.drawImage(small, face);
        painter.drawImage(large, face);
    }
    QVERIFY(klvr::test::writePicture(group, path(QStringLiteral("group.png")), "png"));
    const ToolRun run = RunTool({QStringLiteral("face"), path(QStringLiteral("group.png"))});
    QCOMPARE(run.exitCode, 0);
    QList<FoundFace> faces;
    QVERIFY(parseFaces(run.out, faces));
    QCOMPARE(faces.size(), 2);
    QVERIFY(faces[0].box.width() > faces[1].box.width());
    // Only the centres are tied to the rectangles, since the exact box depends on the detector.
    QVERIFY(QRectF(large).contains(faces[0].box.center()));
    QVERIFY(QRectF(small).contains(faces[1].box.center()));
}

void TestKlvrToolFace::noFace()
{
    QVERIFY(klvr::test::writePicture(klvr::test::filled(300, 200, QColor(40, 90, 160)), path(QStringLiteral("sky.png")), "png"));
    const ToolRun run = RunTool({QStringLiteral("face"), path(QStringLiteral("sky.png"))});
    // A picture without a face is a valid answer here, so the exit code is 0. The export with
    // sliders ends with 1 for the same kind of picture, as it has nothing to apply them to.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("{\"faces\": []}\n"));
}

void TestKlvrToolFace::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    const QString missing = path(QStringLiteral("missing.jpg"));
    const QString text = path(QStringLiteral("notes.jpg"));
    // The extension says JPEG while the content is text, so the row fails only if the tool looks
    // at the content.
    klvr::test::writeBytes(text, "these are notes, not a picture\n");
    QTest::newRow("missing file") << QStringList{QStringLiteral("face"), missing} << 1 << missing;
    QTest::newRow("not a picture") << QStringList{QStringLiteral("face"), text} << 1 << text;
    QTest::newRow("a folder") << QStringList{QStringLiteral("face"), m_dir.path()} << 1 << m_dir.path();
    QTest::newRow("no file") << QStringList{QStringLiteral("face")} << 2 << QStringLiteral("klvr-tool face FILE");
    // The command takes exactly one file; none and two both end with the usage line and exit code
    // 2.
    QTest::newRow("two files") << QStringList{QStringLiteral("face"), kPortrait, kPortrait} << 2
                               << QStringLiteral("klvr-tool face FILE");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("face"), QStringLiteral("--fast"), kPortrait} << 2
                                    << QStringLiteral("fast");
}

void TestKlvrToolFace::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    const ToolRun run = RunTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(klvr::test::LastErrorLine(run.err).contains(says), run.err.constData());
}

void TestKlvrToolFace::missingModel()
{
    QProcessEnvironment env;
    // This file is never created, so the variable points the tool to a model that does not exist.
    const QString model = path(QStringLiteral("no-model.dat"));
    env.insert(QStringLiteral("KLVR_FACE_MODEL"), model);
    const ToolRun run = RunTool({QStringLiteral("face"), kPortrait}, env);
    // A code of its own, apart from 1 for a bad picture and 2 for a wrong command line, lets a
    // script tell that the model is missing.
    QCOMPARE(run.exitCode, 3);
    QVERIFY(run.out.isEmpty());
    const QString line = klvr::test::LastErrorLine(run.err);
    // The message has to name both the package that brings the model and the path that was tried.
    QVERIFY2(line.contains(QLatin1String("libdlib-data")) && line.contains(model), qPrintable(line));
}

void TestKlvrToolFace::helpNamesTheModelsTerms()
{
    const ToolRun run = RunTool({QStringLiteral("face"), QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    // The help text must keep stating the model's terms of use, so rewording it without this word
    // fails the test.
    QVERIFY(run.out.contains("non-commercial"));
    QVERIFY(run.out.contains("libdlib-data"));
    const ToolRun all = RunTool({QStringLiteral("--help")});
    QVERIFY(all.out.contains("face FILE"));
}

// Three variants of one photo, as a script makes them: a set written with sliders differs from
// the one written without only in the face, and each set of values gives its own picture.
void TestKlvrToolFace::exportWithSlidersChangesTheFaceOnly()
{
    // initTestCase does not check the number of faces, and front() below needs at least one.
    QCOMPARE(m_portrait.size(), 1);
    const QString plainDir = path(QStringLiteral("set-plain"));
    // The baseline comes from the same tool and the same encoder, so a pixel that differs later
    // comes from the sliders and not from JPEG loss.
    QCOMPARE(RunTool({QStringLiteral("export"), kPortrait, plainDir}).exitCode, 0);
    const QString name = QStringLiteral("astronaut.jpg");
    const QImage plainAfter(plainDir + QStringLiteral("/after-") + name);
    QVERIFY(!plainAfter.isNull());

    klvr::face::Face found;
    for (int i = 0; i < klvr::face::kPointCount; ++i)
        found.points[std::size_t(i)] = m_portrait.front().points[i];
    const QPolygonF ring = klvr::face::faceMarginRing(found);
    // toAlignedRect() rounds outwards, so pixels that the margin only touches count as inside: a
    // left edge at 10.3 becomes 10.
    const QRect face = ring.boundingRect().toAlignedRect();
    QImage previous;
    // Each entry goes to --face unchanged and, with commas turned into underscores, also names the
    // output folder, so the three sets do not overwrite each other.
    for (const QString& values : {QStringLiteral("nose-width=-80,eye-size=50"), QStringLiteral("smile=100"),
                                  QStringLiteral("face-width=-60,chin-height=40")}) {
        const QString dir = path(QStringLiteral("set-") + QString(values).replace(QLatin1Char(','), QLatin1Char('_')));
        const ToolRun run = RunTool({QStringLiteral("export"), kPortrait, dir, QStringLiteral("--face"), values});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        // The before picture is the same file; the after picture differs in the face only.
        QCOMPARE(klvr::test::readBytes(dir + QStringLiteral("/before-") + name),
                 klvr::test::readBytes(plainDir + QStringLiteral("/before-") + name));
        const QImage after(dir + QStringLiteral("/after-") + name);
        // The loop below reads both pictures at the same coordinates and so relies on equal sizes.
        QCOMPARE(after.size(), plainAfter.size());
        int inFace = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) == plainAfter.pixel(x, y))
                    continue;
                // JPEG codes the picture in blocks of 16 pixels: a changed block may change
                // pixels beside the face's margin, never farther.
                QVERIFY2(face.adjusted(-16, -16, 16, 16).contains(x, y),
                         qPrintable(QStringLiteral("%1: pixel %2,%3 changed").arg(values).arg(x).arg(y)));
                ++inFace;
            }
        }
        // Without a lower limit an export that ignored the sliders would pass, since an unchanged
        // picture has no pixel outside the face either.
        QVERIFY2(inFace > 200, qPrintable(QStringLiteral("%1: %2 pixels changed").arg(values).arg(inFace)));
        // previous is still a null image in the first round, which differs from any loaded
        // picture. After that each variant is compared with the one before it.
        QVERIFY(after != previous);
        previous = after;
    }
}

void TestKlvrToolFace::exportWithSlidersWithoutAFace_data()
{
    QTest::addColumn<bool>("modelThere");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("no face in the picture") << true << 1 << QStringLiteral("no face was found");
    QTest::newRow("no model") << false << 3 << QStringLiteral("libdlib-data");
}

// Without a face to apply the sliders to, nothing is written and the message says why.
void TestKlvrToolFace::exportWithSlidersWithoutAFace()
{
    QFETCH(bool, modelThere);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    const QString sky = path(QStringLiteral("sky.png"));
    QVERIFY(klvr::test::writePicture(klvr::test::filled(300, 200, QColor(40, 90, 160)), sky, "png"));
    QProcessEnvironment env;
    // The variable is set only for the second row; in the first the tool gets no override and
    // looks for its model as usual.
    if (!modelThere)
        env.insert(QStringLiteral("KLVR_FACE_MODEL"), path(QStringLiteral("no-model.dat")));
    const QString outDir = path(QStringLiteral("set-without-face"));
    // The row without a model uses the portrait, which does have a face, so its failure can only
    // come from the model. Exit codes 1 and 3 keep the two causes apart.
    const ToolRun run = RunTool({QStringLiteral("export"), modelThere ? sky : kPortrait, outDir, QStringLiteral("--face"),
                                 QStringLiteral("smile=30")},
                                env);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(klvr::test::LastErrorLine(run.err).contains(says), run.err.constData());
    // Both rows use the same folder name, so a folder left behind by the first would also fail the
    // second.
    QVERIFY(!QFileInfo::exists(outDir));
}

// No GUI application is needed: the pictures are only filled, scaled and copied in memory. A test
// that draws text here would need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TestKlvrToolFace)
#include "test_klvr_tool_face.moc"

// Workspace files by their bytes: layout, the stride rule and the pixel trailer, round trips
// through the document, atomic saving, and refusal of every kind of broken file.
#include "common/CommandIds.h"
#include "common/FrameState.h"
#include "common/Settings.h"
#include "common/Archive.h"
#include "document/KelvaraDoc.h"
#include "document/WorkspaceFile.h"
#include "support/BasicFrameState.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <functional>

using klvr::WorkspaceContent;
using klvr::test::ScriptedPrompt;
using Layout = klvr::workspace::PictureLayout;

namespace {

// A picture whose every pixel differs from its neighbours, so misplaced bytes show.
QImage pattern(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 3 + seed) & 255, ((x * 13) ^ (y * 5) ^ (seed * 17)) & 255,
                                      (x + y * 11 + seed * 29) & 255));
    return image;
}

// Vertices with displacements and protection weights in every bit.
void fillMesh(klvr::OffsetMesh& mesh, std::uint32_t seed)
{
    _VERTEX* v = mesh.offsets();
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i) {
        v[i].x = std::int32_t(std::uint32_t(i) * 2654435761u + seed);
        v[i].y = std::int32_t(std::uint32_t(i) * 40503u ^ (seed << 7));
    }
}

WorkspaceContent makeContent(int w, int h, const QString& name = QStringLiteral("photo.jpg"))
{
    WorkspaceContent c;
    c.name = name;
    c.original = pattern(w, h, 1);
    c.edited = pattern(w, h, 2);
    c.warpSource = pattern(w, h, 3);
    c.undoEdited = pattern(w, h, 4);
    c.mesh = std::make_unique<klvr::OffsetMesh>(w, h);
    fillMesh(*c.mesh, 1);
    c.mesh->setReserved(5);
    c.undoMesh = std::make_unique<klvr::OffsetMesh>(w, h);
    fillMesh(*c.undoMesh, 2);
    c.undoMesh->setReserved(5);
    c.frame.wmTopLeft = QStringLiteral("BEFORE");
    c.frame.wmTopRight = QStringLiteral("AFTER");
    c.frame.tool = klvr::tool::Grow;
    c.frame.color = 0xFF336699;
    c.frame.brushMax = w;
    c.frame.brushSize = std::max(1, int(w * 0.45));
    return c;
}

QByteArray written(const WorkspaceContent& content)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    klvr::Archive ar(&buffer, klvr::Archive::Store);
    if (!klvr::writeWorkspace(ar, klvr::sourceOf(content)))
        qWarning("writing failed");
    return buffer.data();
}

bool readBack(const QByteArray& bytes, WorkspaceContent& content, QString* reason = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    klvr::Archive ar(&buffer, klvr::Archive::Load);
    return klvr::readWorkspace(ar, content, reason);
}

// A buffer that counts the bytes read from it; skipping by seeking reads none.
class CountingBuffer : public QBuffer {
public:
    qint64 bytesRead = 0;

protected:
    qint64 readData(char* data, qint64 size) override
    {
        const qint64 n = QBuffer::readData(data, size);
        bytesRead += std::max<qint64>(n, 0);
        return n;
    }
};

// Reads only the edited picture; `bytesRead` gets how much of the file that took.
bool readEditedBack(const QByteArray& bytes, WorkspaceContent& content, QString* reason = nullptr,
                    qint64* bytesRead = nullptr)
{
    CountingBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    klvr::Archive ar(&buffer, klvr::Archive::Load);
    const bool ok = klvr::readWorkspaceEdited(ar, content, reason);
    if (bytesRead)
        *bytesRead = buffer.bytesRead;
    return ok;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray meshBytes(const klvr::OffsetMesh& mesh)
{
    return QByteArray(reinterpret_cast<const char*>(mesh.offsets()), qsizetype(mesh.offsetBytes()));
}

QByteArray storeBytes(const CKelvaraDoc& doc)
{
    const auto mapping = doc.undoStore()->map();
    return QByteArray(reinterpret_cast<const char*>(mapping.data()), qsizetype(mapping.size()));
}

// The picture's 24-bit buffer as the platform lays it out: rows padded to four bytes.
QByteArray paddedBuffer(const QImage& picture)
{
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    QByteArray buffer(qsizetype(bgr.sizeInBytes()), '\0'); // padding bytes are written as zero
    for (int y = 0; y < bgr.height(); ++y)
        std::memcpy(buffer.data() + y * bgr.bytesPerLine(), bgr.constScanLine(y), std::size_t(3) * bgr.width());
    return buffer;
}

qint32 int32At(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

void putInt32(QByteArray& bytes, qsizetype at, qint32 value)
{
    qToLittleEndian<qint32>(value, bytes.data() + at);
}

void compareContent(const WorkspaceContent& a, const WorkspaceContent& b)
{
    QCOMPARE(a.name, b.name);
    QCOMPARE(a.original, b.original);
    QCOMPARE(a.edited, b.edited);
    QCOMPARE(a.warpSource, b.warpSource);
    QCOMPARE(a.undoEdited, b.undoEdited);
    QCOMPARE(meshBytes(*a.mesh), meshBytes(*b.mesh));
    QCOMPARE(meshBytes(*a.undoMesh), meshBytes(*b.undoMesh));
    QCOMPARE(a.mesh->reserved(), b.mesh->reserved());
    QVERIFY(a.frame == b.frame);
}

// Where the blocks of a workspace with a given name length start.
struct Offsets {
    qsizetype picture[4];
    qsizetype mesh[2];
    qsizetype frame;
};

Offsets offsetsOf(int w, int h, qsizetype nameBlock)
{
    const qsizetype pictureBlock = 8 + qsizetype(3) * w * h;
    const qsizetype meshBlock = 12 + qsizetype(8) * (w + 1) * (h + 1);
    Offsets o{};
    o.picture[0] = 8 + nameBlock;
    o.picture[1] = o.picture[0] + pictureBlock;
    o.picture[2] = o.picture[1] + pictureBlock;
    o.mesh[0] = o.picture[2] + pictureBlock;
    o.picture[3] = o.mesh[0] + meshBlock;
    o.mesh[1] = o.picture[3] + pictureBlock;
    o.frame = o.mesh[1] + meshBlock;
    return o;
}

// The values of a frame state that a failed open must leave alone.
QStringList frameValues(const klvr::test::BasicFrameState& f)
{
    return {QString::number(f.tool()), QString::number(f.color(), 16), f.wmTopLeft(), f.wmTopRight(),
            f.wmBottomCenter(), QString::number(f.brushSize()), QString::number(f.brushSizeMax())};
}

// Fails the writes that go past `bytes` the way a full disk does, for as long as it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit m_saved{};
};

using Mutation = std::function<void(QByteArray&)>;

} // namespace

Q_DECLARE_METATYPE(Mutation)

class TestWorkspaceFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void specifiedSizeAndBlocks();
    void documentWritesTheSameBytes();
    void textEncodings_data();
    void textEncodings();
    void untaggedTextIsWindows1252();
    void strideRule_data();
    void strideRule();
    void missingTrailerLeavesBlack();
    void extensionRecords_data();
    void extensionRecords();
    void badExtensionRecords_data();
    void badExtensionRecords();
    void everyValueRoundTrips();
    void saveReopenUndoRedo();
    void jobKeepsTheLastReservedWord();
    void modifiedFlagAndTitles();
    void saveCommandAsksForAFile();
    void busyCursorWhileWritingAndReading();
    void fullDiskKeepsTheOldFile();
    void unwritableTargetIsReported();
    void badInput_data();
    void badInput();
    void truncatedAnywhere();
    void editedOnlyReadsOnePicture_data();
    void editedOnlyReadsOnePicture();
    void editedOnlyRefusesWhatTheWholeReadRefuses_data();
    void editedOnlyRefusesWhatTheWholeReadRefuses();
    void editedOnlyRefusesCutFiles();
    void editedOnlyAgreesOnRandomDamage();
    void jpegRenamedFailsCleanly();
    void fuzzSeeds();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A job opened from a patterned PNG of w x h.
    std::unique_ptr<CKelvaraDoc> openPicture(klvr::test::BasicFrameState& frame, ScriptedPrompt& prompt, int w, int h);

    QTemporaryDir m_dir;
    QTemporaryDir m_config;
};

void TestWorkspaceFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

std::unique_ptr<CKelvaraDoc> TestWorkspaceFile::openPicture(klvr::test::BasicFrameState& frame, ScriptedPrompt& prompt,
                                                            int w, int h)
{
    const QString file = path(QStringLiteral("pattern-%1x%2.png").arg(w).arg(h));
    if (!QFile::exists(file) && !klvr::test::writePicture(pattern(w, h, 9), file, "png"))
        return nullptr;
    auto doc = std::make_unique<CKelvaraDoc>(frame, prompt);
    if (!doc->OnOpenDocument(file))
        return nullptr;
    return doc;
}

void TestWorkspaceFile::specifiedSizeAndBlocks()
{
    WorkspaceContent content = makeContent(820, 615);
    const QByteArray bytes = written(content);
    QCOMPARE(bytes.size(), 14143988);
    QCOMPARE(bytes.left(8), QByteArray::fromHex("2e4b4c5653020000"));
    QCOMPARE(bytes.mid(8, 22), QByteArray::fromHex("fffeff09") + QByteArray("p\0h\0o\0t\0o\0.\0j\0p\0g\0", 18));
    const Offsets at = offsetsOf(820, 615, 22);
    const QImage* pictures[] = {&content.original, &content.edited, &content.warpSource, &content.undoEdited};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(int32At(bytes, at.picture[i]), 820);
        QCOMPARE(int32At(bytes, at.picture[i] + 4), 615);
        QCOMPARE(bytes.mid(at.picture[i] + 8, 1512900), paddedBuffer(*pictures[i]));
    }
    const klvr::OffsetMesh* meshes[] = {content.mesh.get(), content.undoMesh.get()};
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(int32At(bytes, at.mesh[i]), 821);
        QCOMPARE(int32At(bytes, at.mesh[i] + 4), 616);
        QCOMPARE(int32At(bytes, at.mesh[i] + 8), 5);
        QCOMPARE(bytes.mid(at.mesh[i] + 12, 4045888), meshBytes(*meshes[i]));
    }
    QCOMPARE(bytes.size() - at.frame, 526);
    QCOMPARE(bytes.mid(at.frame, 34), QByteArray::fromHex("fffeff06420045004600" "4f0052004500"
                                                          "fffeff054100460054004500" "5200" "fffeff00"));

    WorkspaceContent back;
    QString reason;
    QVERIFY2(readBack(bytes, back, &reason), qPrintable(reason));
    compareContent(content, back);
    QVERIFY(back.complete);
}

void TestWorkspaceFile::documentWritesTheSameBytes()
{
    // A job opened from a file and saved again gives that file back, byte for byte: the
    // document writes its undo state from the store exactly as it read it.
    WorkspaceContent content = makeContent(820, 615);
    content.frame.brushMax = 820;
    content.frame.brushSize = 369; // what opening a picture 820 wide sets
    const QByteArray bytes = written(content);
    QVERIFY(klvr::test::writeBytes(path("same.klvr"), bytes));
    klvr::test::BasicFrameState frame;
    ScriptedPrompt prompt;
    CKelvaraDoc doc(frame, prompt);
    QVERIFY(doc.OnOpenDocument(path("same.klvr")));
    QVERIFY(doc.SaveWorkspaceAs(path("again.klvr")));
    QVERIFY(prompt.messages.empty());
    QCOMPARE(fileBytes(path("again.klvr")), bytes);
}

void TestWorkspaceFile::textEncodings_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("0") << 0 << QByteArray::fromHex("fffeff00");
    QTest::newRow("254") << 254 << QByteArray::fromHex("fffefffe");
    QTest::newRow("255") << 255 << QByteArray::fromHex("fffeffffff00");
    QTest::newRow("65534") << 65534 << QByteArray::fromHex("fffeffffffff" "feff0000");
}

void TestWorkspaceFile::textEncodings()
{
    QFETCH(int, length);
    QFETCH(QByteArray, prefix);
    QString name(length, QChar(u'é'));
    if (length > 1)
        name[length - 1] = QChar(u'\u4E2D');
    const WorkspaceContent content = makeContent(4, 3, name);
    const QByteArray bytes = written(content);
    QCOMPARE(bytes.mid(8, prefix.size()), prefix);
    const QByteArray characters = bytes.mid(8 + prefix.size(), 2 * length);
    QCOMPARE(characters, QByteArray(reinterpret_cast<const char*>(name.utf16()), 2 * length));
    // The first picture block follows right after the text.
    const qsizetype picture = 8 + prefix.size() + 2 * length;
    QCOMPARE(int32At(bytes, picture), 4);
    QCOMPARE(int32At(bytes, picture + 4), 3);
    WorkspaceContent back;
    QVERIFY(readBack(bytes, back));
    QCOMPARE(back.name, name);
}

void TestWorkspaceFile::untaggedTextIsWindows1252()
{
    WorkspaceContent content = makeContent(4, 3, QStringLiteral("ab"));
    QByteArray bytes = written(content);
    // Replace the tagged name (FF FE FF, length 2, "a\0b\0") by a single-byte one.
    bytes.replace(8, 8, QByteArray::fromHex("0543616680e9"));
    WorkspaceContent back;
    QString reason;
    QVERIFY2(readBack(bytes, back, &reason), qPrintable(reason));
    QCOMPARE(back.name, QString::fromUtf8("Caf€é"));
}

void TestWorkspaceFile::strideRule_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("leftOut");
    QTest::newRow("820: rows need no padding") << 820 << 615 << 0;
    QTest::newRow("821: one byte a row") << 821 << 616 << 616;
    QTest::newRow("615: three bytes a row") << 615 << 820 << 3 * 820;
    QTest::newRow("1 wide: whole rows left out") << 1 << 8 << 8;
}

void TestWorkspaceFile::strideRule()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, leftOut);
    const WorkspaceContent content = makeContent(width, height);
    const QByteArray bytes = written(content);
    const Offsets at = offsetsOf(width, height, 22);
    const qsizetype block = qsizetype(3) * width * height;
    const QImage* pictures[] = {&content.original, &content.edited, &content.warpSource, &content.undoEdited};
    QByteArray expectedTail;
    for (int i = 0; i < 4; ++i) {
        const QByteArray buffer = paddedBuffer(*pictures[i]);
        QCOMPARE(buffer.size() - block, leftOut);
        QCOMPARE(bytes.mid(at.picture[i] + 8, block), buffer.left(block));
        expectedTail += buffer.mid(block);
    }
    const qsizetype end = at.frame + 526;
    if (leftOut == 0) {
        QCOMPARE(bytes.size(), end); // exactly the specified size: no trailer
    } else {
        QCOMPARE(bytes.mid(end, 4), QByteArray(".KLT"));
        QCOMPARE(int32At(bytes, end + 4), 4 * leftOut);
        QCOMPARE(bytes.mid(end + 8), expectedTail);
    }
    WorkspaceContent back;
    QVERIFY(readBack(bytes, back));
    compareContent(content, back);
    QVERIFY(back.complete);
}

void TestWorkspaceFile::missingTrailerLeavesBlack()
{
    // A file written by a program without the trailer: the 205 pixels at the end of the
    // bottom row are not in it and come back black; everything else is as written.
    const WorkspaceContent content = makeContent(821, 616);
    QByteArray bytes = written(content);
    bytes.chop(8 + 4 * 616);
    WorkspaceContent back;
    QVERIFY(readBack(bytes, back));
    QVERIFY(!back.complete);
    const QImage* written[] = {&content.original, &content.edited, &content.warpSource, &content.undoEdited};
    const QImage* read[] = {&back.original, &back.edited, &back.warpSource, &back.undoEdited};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(read[i]->copy(0, 0, 821, 615), written[i]->copy(0, 0, 821, 615));
        QCOMPARE(read[i]->copy(0, 615, 616, 1), written[i]->copy(0, 615, 616, 1));
        for (int x = 616; x < 821; ++x)
            QCOMPARE(read[i]->pixel(x, 615), qRgb(0, 0, 0));
    }
}

void TestWorkspaceFile::extensionRecords_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("no bytes left out: the trailer holds only records") << 4 << 3;
    QTest::newRow("bytes left out come first") << 3 << 2;
}

void TestWorkspaceFile::extensionRecords()
{
    QFETCH(int, width);
    QFETCH(int, height);
    WorkspaceContent content = makeContent(width, height);
    const QByteArray plain = written(content);
    content.extensions[QByteArray("ZZZZ")] = QByteArray("last", 4);
    content.extensions[QByteArray("AAAA")] = QByteArray(); // an empty record is still a record
    content.extensions[QByteArray("MMMM")] = QByteArray::fromHex("00ff0102");
    const QByteArray bytes = written(content);

    // The fixed layout is untouched; the records follow the pixel bytes, in tag order.
    const qsizetype end = offsetsOf(width, height, 22).frame + 526;
    QCOMPARE(bytes.left(end), plain.left(end));
    const qsizetype tails = plain.size() > end ? plain.size() - end - 8 : 0;
    const QByteArray records = QByteArray("AAAA") + QByteArray::fromHex("00000000") + QByteArray("MMMM")
        + QByteArray::fromHex("04000000" "00ff0102") + QByteArray("ZZZZ") + QByteArray::fromHex("04000000") + "last";
    QCOMPARE(bytes.mid(end, 4), QByteArray(".KLT"));
    QCOMPARE(int32At(bytes, end + 4), qint32(tails + records.size()));
    QCOMPARE(bytes.mid(end + 8, tails), plain.mid(end + 8, tails));
    QCOMPARE(bytes.mid(end + 8 + tails), records);

    WorkspaceContent back;
    QVERIFY(readBack(bytes, back));
    compareContent(content, back);
    QVERIFY(back.complete);
    QVERIFY(back.extensions == content.extensions);
    WorkspaceContent edited;
    QVERIFY(readEditedBack(bytes, edited));
    QCOMPARE(edited.edited, content.edited);
    QVERIFY(edited.extensions == content.extensions);
    QCOMPARE(written(back), bytes);
}

void TestWorkspaceFile::badExtensionRecords_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a record's head cut off") << QByteArray("AXIS\x01", 5) << "an extension record of the trailer is cut off";
    QTest::newRow("a record longer than the trailer")
        << (QByteArray("AXIS") + QByteArray::fromHex("09000000") + "12345678") << "holds 9 bytes, more than the trailer has left";
    QTest::newRow("a tag twice") << (QByteArray("AXIS") + QByteArray::fromHex("00000000") + "AXIS" + QByteArray::fromHex("00000000"))
                                 << "holds the record 41584953 twice";
}

void TestWorkspaceFile::badExtensionRecords()
{
    QFETCH(QByteArray, records);
    QFETCH(QString, reason);
    // A 3 x 2 job leaves 24 bytes out; the records are put after them and the length fitted.
    QByteArray bytes = written(makeContent(3, 2, QStringLiteral("ab")));
    const qsizetype end = offsetsOf(3, 2, 8).frame + 526;
    QCOMPARE(int32At(bytes, end + 4), 24);
    bytes += records;
    putInt32(bytes, end + 4, qint32(24 + records.size()));
    for (bool editedOnly : {false, true}) {
        WorkspaceContent content;
        QString why;
        QVERIFY(!(editedOnly ? readEditedBack(bytes, content, &why) : readBack(bytes, content, &why)));
        QVERIFY2(why.contains(reason), qPrintable(why));
    }
}

void TestWorkspaceFile::everyValueRoundTrips()
{
    klvr::test::BasicFrameState frame;
    ScriptedPrompt prompt;
    auto doc = openPicture(frame, prompt, 615, 820); // every portrait job is 615 wide
    QVERIFY(doc);
    // Earlier state: a warp with protection, then a snapshot of it.
    *doc->edited() = pattern(615, 820, 21);
    *doc->warpSource() = pattern(615, 820, 22);
    fillMesh(*doc->mesh(), 23);
    doc->mesh()->setReserved(-7);
    doc->TakeUndoSnapshot();
    // Current state: another edit on top.
    *doc->edited() = pattern(615, 820, 24);
    fillMesh(*doc->mesh(), 25);
    frame.selectTool(klvr::tool::Text);
    frame.setColor(0xFF123456);
    frame.setWatermarks(QStringLiteral("links ✓"), QStringLiteral("rechts"), QStringLiteral("Mitte"));
    QVERIFY(doc->SaveWorkspaceAs(path("every.klvr")));

    klvr::test::BasicFrameState other;
    other.selectTool(klvr::tool::Brush);
    other.selectTool(klvr::tool::Drag); // the re-base flag is set: opening must not re-base
    QVERIFY(other.rebase());
    CKelvaraDoc back(other, prompt);
    QVERIFY(back.OnOpenDocument(path("every.klvr")));
    QVERIFY(prompt.messages.empty());
    QCOMPARE(back.name(), doc->name());
    QCOMPARE(*back.original(), *doc->original());
    QCOMPARE(*back.edited(), *doc->edited());
    QCOMPARE(*back.warpSource(), *doc->warpSource());
    QCOMPARE(meshBytes(*back.mesh()), meshBytes(*doc->mesh()));
    QCOMPARE(back.mesh()->reserved(), -7);
    QCOMPARE(storeBytes(back), storeBytes(*doc));
    QCOMPARE(other.tool(), klvr::tool::Text);
    QCOMPARE(other.color(), 0xFF123456u);
    QCOMPARE(other.wmTopLeft(), QStringLiteral("links ✓"));
    QCOMPARE(other.wmTopRight(), QStringLiteral("rechts"));
    QCOMPARE(other.wmBottomCenter(), QStringLiteral("Mitte"));
    // The slider follows the opened picture: range 1..615, the Normal preset.
    QCOMPARE(other.brushSizeMax(), 615);
    QCOMPARE(other.brushSize(), 276);
}

void TestWorkspaceFile::saveReopenUndoRedo()
{
    klvr::test::BasicFrameState frame;
    ScriptedPrompt prompt;
    auto doc = openPicture(frame, prompt, 40, 30);
    QVERIFY(doc);
    const QImage before = *doc->edited();
    const QByteArray meshBefore = meshBytes(*doc->mesh());
    doc->TakeUndoSnapshot();
    doc->edited()->fill(Qt::magenta);
    doc->mesh()->offsets()[5] = {1 << 10 << 6, 4095 >> 6};
    const QImage after = *doc->edited();
    const QByteArray meshAfter = meshBytes(*doc->mesh());
    QVERIFY(doc->SaveWorkspaceAs(path("undo.klvr")));

    CKelvaraDoc back(frame, prompt);
    QVERIFY(back.OnOpenDocument(path("undo.klvr")));
    QCOMPARE(*back.edited(), after);
    back.OnUndoRedo();
    QCOMPARE(*back.edited(), before);
    QCOMPARE(meshBytes(*back.mesh()), meshBefore);
    back.OnUndoRedo();
    QCOMPARE(*back.edited(), after);
    QCOMPARE(meshBytes(*back.mesh()), meshAfter);
}

void TestWorkspaceFile::jobKeepsTheLastReservedWord()
{
    // Both mesh blocks carry a reserved word; the job's one mesh keeps the last read.
    WorkspaceContent content = makeContent(4, 3);
    content.undoMesh->setReserved(8);
    QVERIFY(klvr::test::writeBytes(path("reserved.klvr"), written(content)));
    klvr::test::BasicFrameState frame;
    ScriptedPrompt prompt;
    CKelvaraDoc doc(frame, prompt);
    QVERIFY(doc.OnOpenDocument(path("reserved.klvr")));
    QCOMPARE(doc.mesh()->reserved(), 8);
}

void TestWorkspaceFile::modifiedFlagAndTitles()
{
    klvr::test::BasicFrameState frame;
    ScriptedPrompt prompt;
    auto doc = openPicture(frame, prompt, 30, 20);
    QVERIFY(doc);
    const QString picture = doc->pathName();
    doc->SetModifiedFlag(true);
    QVERIFY(doc->SaveWorkspaceAs(path("titles.klvr")));
    // Saving a workspace changes neither the path, nor the title, nor the modified flag.
    QCOMPARE(doc->pathName(), picture);
    QCOMPARE(doc->title(), QFileInfo(picture).fileName());
    QVERIFY(doc->IsModified());

    klvr::Settings().addRecentFile(path("older.jpg"));
    CKelvaraDoc back(frame, prompt);
    QSignalSpy titles(&back, &CKelvaraDoc::titleChanged);
    QVERIFY(back.OnOpenDocument(path("titles.klvr")));
    QCOMPARE(back.pathName(), path("titles.klvr"));
    QCOMPARE(back.title(), QStringLiteral("titles.klvr"));
    QCOMPARE(titles.last().at(0).toString(), QStringLiteral("titles.klvr"));
    QVERIFY(!back.IsModified());
    // The job's own name joins the recent files (the workspace path follows from whoever opened it).
    QCOMPARE(klvr::Settings().recentFiles().mid(0, 2), QStringList({picture, path("older.jpg")}));
}

void TestWorkspaceFile::saveCommandAsksForAFile()
{
    klvr::test::BasicFrameState frame;
    ScriptedPrompt prompt;
    CKelvaraDoc empty(frame, prompt);
    klvr::CommandState state;
    QVERIFY(empty.onUpdateCommand(klvr::cmd::SaveWorkspace, state));
    QVERIFY(!state.enabled);

    auto doc = openPicture(frame, prompt, 20, 10);
    QVERIFY(doc);
    QVERIFY(doc->onUpdateCommand(klvr::cmd::SaveWorkspace, state));
    QVERIFY(state.enabled);
    QVERIFY(doc->onCommand(klvr::cmd::SaveWorkspace)); // cancelled: nothing written
    QCOMPARE(prompt.saveDialogs, QStringList({"Save As|Workspace (*.klvr)|klvr"}));
    QVERIFY(!QFile::exists(path("asked.klvr")));
    prompt.saveNames.push_back(path("asked.klvr"));
    QVERIFY(doc->onCommand(klvr::cmd::SaveWorkspace));
    QVERIFY(prompt.messages.empty());
    WorkspaceContent back;
    QVERIFY(readBack(fileBytes(path("asked.klvr")), back));
    QCOMPARE(back.edited, *doc->edited());
}

void TestWorkspaceFile::busyCursorWhileWritingAndReading()
{
    // The frame's block is written last and read last, so it sees the cursor of the whole job.
    struct CursorWatch : klvr::test::BasicFrameState {
        void storeLayout(klvr::FrameStateBlock&) override { watch(); }
        void loadLayout(const klvr::FrameStateBlock&, int) override { watch(); }
        void watch()
        {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            shapes << (cursor ? cursor->shape() : Qt::ArrowCursor);
        }
        QList<Qt::CursorShape> shapes;
    } frame;
    ScriptedPrompt prompt;
    auto doc = openPicture(frame, prompt, 20, 10);
    QVERIFY(doc);
    QVERIFY(doc->SaveWorkspaceAs(path("busy.klvr")));
    CKelvaraDoc back(frame, prompt);
    QVERIFY(back.OnOpenDocument(path("busy.klvr")));
    QCOMPARE(frame.shapes, QList<Qt::CursorShape>({Qt::WaitCursor, Qt::WaitCursor}));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestWorkspaceFile::fullDiskKeepsTheOldFile()
{
    const QByteArray old = written(makeContent(8, 8));
    QTemporaryDir folder;
    const QString target = folder.filePath("job.klvr");
    QVERIFY(klvr::test::writeBytes(target, old));
    klvr::test::BasicFrameState frame;
    ScriptedPrompt prompt;
    auto doc = openPicture(frame, prompt, 300, 200); // about 1.6 MB
    QVERIFY(doc);
    bool saved = true;
    {
        const FileSizeLimit limit(256 * 1024);
        saved = doc->SaveWorkspaceAs(target);
    }
    QVERIFY(!saved);
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].icon, klvr::Prompt::Icon::Error);
    QVERIFY(prompt.messages[0].text.startsWith(
        QStringLiteral("Unable to save the workspace '%1'. Any earlier file of that name is unchanged.\n").arg(target)));
    QCOMPARE(fileBytes(target), old);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"job.klvr"}));
}

void TestWorkspaceFile::unwritableTargetIsReported()
{
    klvr::test::BasicFrameState frame;
    ScriptedPrompt prompt;
    auto doc = openPicture(frame, prompt, 20, 10);
    QVERIFY(doc);
    const QString target = path("no such folder/job.klvr");
    QVERIFY(!doc->SaveWorkspaceAs(target));
    QCOMPARE(int(prompt.messages.size()), 1);
    QVERIFY(prompt.messages[0].text.contains(target));
    QVERIFY(!QFile::exists(target));
}

void TestWorkspaceFile::badInput_data()
{
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<QString>("reason");
    // A 3 x 2 job named "ab": every block is small and the trailer is there.
    const Offsets at = offsetsOf(3, 2, 8);
    const qsizetype end = at.frame + 526;
    auto int32 = [](qsizetype where, qint32 value) {
        return Mutation([=](QByteArray& b) { putInt32(b, where, value); });
    };
    const QString cutOff = QStringLiteral("the file ends inside the %1");

    QTest::newRow("empty file") << Mutation([](QByteArray& b) { b.clear(); }) << "not a workspace file";
    QTest::newRow("wrong magic") << Mutation([](QByteArray& b) { b[3] = 'W'; }) << "not a workspace file";
    QTest::newRow("wrong version") << int32(4, 596) << "not a workspace file";
    QTest::newRow("name longer than the file")
        << Mutation([](QByteArray& b) { b.replace(8, 8, QByteArray::fromHex("fffeffffffffffffff0f")); })
        << cutOff.arg("job name");
    QTest::newRow("negative width") << int32(at.picture[0], -3) << "the original picture is -3 x 2 pixels";
    QTest::newRow("zero height") << int32(at.picture[0] + 4, 0) << "the original picture is 3 x 0 pixels";
    QTest::newRow("wider than 4000") << int32(at.picture[0], 4001) << "a side must be 1 to 4000";
    QTest::newRow("largest size, but the file is small")
        << Mutation([=](QByteArray& b) { putInt32(b, at.picture[0], 4000); putInt32(b, at.picture[0] + 4, 4000); })
        << cutOff.arg("original picture");
    QTest::newRow("edited picture of another size") << int32(at.picture[1], 4)
                                                   << "the edited picture is 4 x 2 pixels, the original picture 3 x 2";
    QTest::newRow("undo picture of another size") << int32(at.picture[3] + 4, 1) << "the undo picture is 3 x 1";
    QTest::newRow("mesh columns") << int32(at.mesh[0], 5) << "the mesh has 5 x 3 vertices";
    QTest::newRow("mesh rows huge") << int32(at.mesh[0] + 4, 0x7fffffff) << "the mesh has 4 x 2147483647";
    QTest::newRow("undo mesh negative") << int32(at.mesh[1], -4) << "the undo mesh has -4 x 3";
    QTest::newRow("watermark longer than the file")
        << Mutation([=](QByteArray& b) { b.replace(at.frame, 4, QByteArray::fromHex("fffeffffffff" "ffff0000")); })
        << cutOff.arg("frame state");
    const qsizetype tool = at.frame + 34;
    QTest::newRow("tool below the ids") << int32(tool, 39999) << "the tool 39999 is not a tool id";
    QTest::newRow("tool above the ids") << int32(tool, 40016) << "the tool 40016 is not a tool id";
    QTest::newRow("transparent colour") << int32(tool + 4, 0x00336699) << "the colour 00336699 is not opaque";
    QTest::newRow("brush size 0") << int32(tool + 12, 0) << "the brush size 0 of 1 to 3";
    QTest::newRow("brush beyond its maximum") << int32(tool + 12, 4) << "the brush size 4 of 1 to 3";
    QTest::newRow("brush maximum too large") << int32(tool + 8, 4001) << "of 1 to 4001 is out of range";
    QTest::newRow("bar visibility 2") << int32(tool + 16 + 48 * 3 + 44, 2) << "visibility is 2";
    QTest::newRow("garbage after the frame state")
        << Mutation([=](QByteArray& b) { b.replace(end, 4, "JUNK"); }) << "unexpected data after the frame state";
    QTest::newRow("trailer length wrong") << int32(end + 4, 23) << "the pixel trailer holds 23 bytes; the pictures leave out 24";
    QTest::newRow("trailer cut short") << Mutation([](QByteArray& b) { b.chop(1); }) << cutOff.arg("pixel trailer");
    QTest::newRow("bytes after the trailer") << Mutation([](QByteArray& b) { b.append('x'); })
                                             << "unexpected data after the pixel trailer";
}

void TestWorkspaceFile::badInput()
{
    QFETCH(Mutation, mutate);
    QFETCH(QString, reason);
    QByteArray bytes = written(makeContent(3, 2, QStringLiteral("ab")));
    WorkspaceContent sound;
    QVERIFY(readBack(bytes, sound)); // the file is sound before the change
    mutate(bytes);

    WorkspaceContent content;
    QString why;
    QVERIFY(!readBack(bytes, content, &why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    QVERIFY(!why.contains(QLatin1Char('\n')));

    // Through the document: one message, no job, nothing else changed.
    const QString file = path("bad.klvr");
    QVERIFY(klvr::test::writeBytes(file, bytes));
    klvr::test::BasicFrameState frame;
    frame.SetBrushSizeMax(500);
    frame.setBrushSize(123);
    const QStringList frameBefore = frameValues(frame);
    const QStringList recentBefore = klvr::Settings().recentFiles();
    ScriptedPrompt prompt;
    CKelvaraDoc doc(frame, prompt);
    QVERIFY(!doc.OnOpenDocument(file));
    QVERIFY(!doc.isLoaded());
    QVERIFY(!doc.mesh());
    QVERIFY(!doc.undoStore());
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].text, QStringLiteral("Unable to open the workspace '%1':\n%2").arg(file, why));
    QCOMPARE(frameValues(frame), frameBefore);
    QCOMPARE(frame.swatchUpdates, 0);
    QCOMPARE(klvr::Settings().recentFiles(), recentBefore);
}

void TestWorkspaceFile::truncatedAnywhere()
{
    // Every proper prefix of a file, cut inside any block or field, is refused, except the
    // one that ends with the frame state: a file without the pixel trailer, as other
    // programs write it.
    const QByteArray bytes = written(makeContent(3, 2, QStringLiteral("ab")));
    const qsizetype withoutTrailer = offsetsOf(3, 2, 8).frame + 526;
    for (qsizetype size = 0; size < bytes.size(); ++size) {
        WorkspaceContent content;
        QString reason;
        const bool read = readBack(bytes.left(size), content, &reason);
        if (size == withoutTrailer) {
            QVERIFY2(read, qPrintable(reason));
            QVERIFY(!content.complete);
        } else if (read) {
            QFAIL(qPrintable(QStringLiteral("a file cut to %1 of %2 bytes was read").arg(size).arg(bytes.size())));
        } else {
            QVERIFY(!reason.isEmpty());
        }
    }
}

void TestWorkspaceFile::editedOnlyReadsOnePicture_data()
{
    strideRule_data();
}

void TestWorkspaceFile::editedOnlyReadsOnePicture()
{
    // The edited picture comes back whole (the trailer's bytes too); the other pictures and
    // the meshes are passed over without being read.
    QFETCH(int, width);
    QFETCH(int, height);
    const WorkspaceContent content = makeContent(width, height);
    const QByteArray bytes = written(content);
    WorkspaceContent back;
    QString reason;
    qint64 bytesRead = 0;
    QVERIFY2(readEditedBack(bytes, back, &reason, &bytesRead), qPrintable(reason));
    QCOMPARE(back.name, content.name);
    QCOMPARE(back.edited, content.edited);
    QVERIFY(back.frame == content.frame);
    QVERIFY(back.complete);
    QVERIFY(back.original.isNull() && back.warpSource.isNull() && back.undoEdited.isNull());
    QVERIFY(!back.mesh && !back.undoMesh);
    const qint64 picture = qint64(3) * width * height;
    const qint64 rest = bytes.size() - offsetsOf(width, height, 22).frame; // frame state and trailer
    QVERIFY2(bytesRead <= 8 + 22 + 4 * 8 + 2 * 12 + picture + rest,
             qPrintable(QStringLiteral("%1 of %2 bytes read").arg(bytesRead).arg(bytes.size())));
}

void TestWorkspaceFile::editedOnlyRefusesWhatTheWholeReadRefuses_data()
{
    badInput_data();
}

void TestWorkspaceFile::editedOnlyRefusesWhatTheWholeReadRefuses()
{
    QFETCH(Mutation, mutate);
    QFETCH(QString, reason);
    QByteArray bytes = written(makeContent(3, 2, QStringLiteral("ab")));
    mutate(bytes);
    WorkspaceContent content;
    QString why;
    QVERIFY(!readEditedBack(bytes, content, &why));
    QVERIFY2(why.contains(reason), qPrintable(why));
}

void TestWorkspaceFile::editedOnlyRefusesCutFiles()
{
    // Cut anywhere, the file is refused as the whole read refuses it.
    const QByteArray sound = written(makeContent(5, 3, QStringLiteral("ab")));
    for (qsizetype size = 0; size < sound.size(); ++size) {
        WorkspaceContent whole;
        WorkspaceContent edited;
        QString wholeReason;
        QString editedReason;
        const bool wholeRead = readBack(sound.left(size), whole, &wholeReason);
        QCOMPARE(readEditedBack(sound.left(size), edited, &editedReason), wholeRead);
        QCOMPARE(editedReason, wholeReason);
    }
}

void TestWorkspaceFile::editedOnlyAgreesOnRandomDamage()
{
    // Random bytes overwritten, inserted or cut anywhere: both reads accept or refuse
    // together, with the same reason, and an accepted edited picture is the same.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int round = 0; round < 300; ++round) {
        const int w = random.bounded(1, 9);
        const int h = random.bounded(1, 6);
        QByteArray bytes = written(makeContent(w, h, QStringLiteral("n")));
        const int changes = random.bounded(1, 4);
        for (int c = 0; c < changes && !bytes.isEmpty(); ++c) {
            // (Qt's bounded(0) never returns, so a file cut to nothing takes no more changes.)
            const qsizetype at = random.bounded(bytes.size());
            switch (random.bounded(3)) {
            case 0: bytes[at] = char(random.bounded(256)); break;
            case 1: bytes.insert(at, char(random.bounded(256))); break;
            default: bytes.truncate(at); break;
            }
        }
        WorkspaceContent whole;
        WorkspaceContent edited;
        QString wholeReason;
        QString editedReason;
        const bool wholeRead = readBack(bytes, whole, &wholeReason);
        const bool editedRead = readEditedBack(bytes, edited, &editedReason);
        const QString where = QStringLiteral("seed %1, round %2").arg(seed).arg(round);
        QVERIFY2(editedRead == wholeRead, qPrintable(where));
        QVERIFY2(editedReason == wholeReason, qPrintable(where + ": " + editedReason + " / " + wholeReason));
        if (wholeRead)
            QVERIFY2(edited.edited == whole.edited, qPrintable(where));
    }
}

void TestWorkspaceFile::jpegRenamedFailsCleanly()
{
    const QString file = path("photo.klvr");
    QVERIFY(klvr::test::writePicture(pattern(64, 48, 1), file, "jpeg"));
    klvr::test::BasicFrameState frame;
    ScriptedPrompt prompt;
    CKelvaraDoc doc(frame, prompt);
    QVERIFY(!doc.OnOpenDocument(file));
    QVERIFY(!doc.isLoaded());
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].icon, klvr::Prompt::Icon::Warning);
    QCOMPARE(prompt.messages[0].text,
             QStringLiteral("Unable to open the workspace '%1':\nnot a workspace file (it does not start with "
                            "\".KLV\" and version 595)").arg(file));
}

void TestWorkspaceFile::fuzzSeeds()
{
    // Small sound files: the seeds of the reader's fuzz run, written where it wants them.
    const QByteArray wanted = qgetenv("KLVR_FUZZ_SEEDS");
    QTemporaryDir scratch;
    const QDir folder(wanted.isEmpty() ? scratch.path() : QString::fromLocal8Bit(wanted));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    struct Seed {
        const char* name;
        int w, h;
    };
    for (const Seed seed : {Seed{"1x1", 1, 1}, Seed{"4x1", 4, 1}, Seed{"3x2", 3, 2}, Seed{"5x3", 5, 3}}) {
        WorkspaceContent content = makeContent(seed.w, seed.h, QStringLiteral("seed ✓"));
        content.frame.bars[klvr::FrameStateBlock::PreviewBar].visible = 0;
        QByteArray bytes = written(content);
        if (seed.w == 5) // a single-byte name, as older files have
            bytes.replace(8, 3 + 1 + 12, QByteArray::fromHex("0473656564"));
        WorkspaceContent back;
        QString reason;
        QVERIFY2(readBack(bytes, back, &reason), qPrintable(reason));
        QVERIFY(klvr::test::writeBytes(folder.filePath(QStringLiteral("seed-%1.klvr").arg(seed.name)), bytes));
    }
}

QTEST_MAIN(TestWorkspaceFile)
#include "test_workspace_file.moc"

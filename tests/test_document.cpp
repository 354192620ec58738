/*
 * Checks the document object from outside: opening picture files and grabbed frames, the messages
 * given on refusal, the scaling to the frame's maximum size, and the single undo state that is
 * swapped with the current one. Each case builds a document from a frame state and a scripted
 * prompt, drives it through its public calls, then reads back its pictures, its mesh and the
 * prompt's recorded messages. The undo cases compare the store's raw bytes with a packed copy of
 * the document's state, so they pin the store's exact layout. The fixture files are written once
 * before the cases, which share one temporary folder and, in many cases, one frame state.
 */
#include "common/FrameState.h"
#include "support/DocAccess.h"
#include "support/BasicFrameState.h"
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "document/PictureLoader.h"
#include "document/Resample.h"
#include "warp/WarpImage.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "support/Fixtures.h"
#include "support/ScriptedCorePrompt.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using ScriptedPrompt = klvr::test::ScriptedCorePrompt;

namespace {

// Reads the undo store as bytes.
QByteArray storeBytes(const CKelvaraDoc& doc)
{
    // The mapping is kept in a local so that it is still there while the bytes are read; the
    // QByteArray constructor copies them, so the result stays valid after the mapping is gone.
    const auto mapping = doc.undoStore()->map();
    return QByteArray(reinterpret_cast<const char*>(mapping.data()), int(mapping.size()));
}

// Builds the byte layout the undo store has to have: blue, green and red for each pixel, rows from
// the top with no padding, then the mesh offsets as they lie in memory. Comparing this with
// storeBytes() tells whether the store holds the current state.
QByteArray packedState(const CKelvaraDoc& doc)
{
    QByteArray bytes;
    // Pixels are read through pixel(), not through the scan lines, so row padding and the fourth
    // byte of a 32-bit pixel cannot get into the packed bytes.
    const QImage& p = *doc.edited();
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const QRgb c = p.pixel(x, y);
            bytes.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
    bytes.append(reinterpret_cast<const char*>(doc.mesh()->offsets()), int(doc.mesh()->offsetBytes()));
    return bytes;
}

// Compares channel by channel with the tolerance included; alpha is ignored.
bool near(QRgb a, QColor b, int tolerance)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
           && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace

// Qt Test runs the slots in the order declared, and a slot ending in _data supplies the rows for
// the slot of the same name. Files that cases add to the shared folder stay there unless removed,
// so a new case needs a file name of its own.
class TestDocument : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void openDispatch_data();
    void openDispatch();
    void loadFitsAndPreparesTheJob();
    void loadUsesTheFramesMaximum();
    void zeroSidePictureIsRefused();
    void decoderAllocationLimitDoesNotApply();
    void pictureBombIsRefusedBeforeDecoding_data();
    void pictureBombIsRefusedBeforeDecoding();
    void decodeLimitIs200Megapixels_data();
    void decodeLimitIs200Megapixels();
    void unreadableFileSaysSo_data();
    void unreadableFileSaysSo();
    void resamplingReadsEveryFormatAlike_data();
    void resamplingReadsEveryFormatAlike();
    void openingWritesNoOffsetsIntoTheStore();
    void exifOrientationAndProfile();
    void embeddedProfileIsConverted();
    void flatColourSurvivesScaling();
    void newDocumentFromGrabbedFrame();
    void corruptFrameIsRefused();
    void undoBeforeAnyEditChangesNothing();
    void undoRedoSwapsPixelsAndMesh();
    void snapshotRebasesWhenFlagSet();
    void protectionOutlastsRebaseAndUndo();
    void resetThenUndo();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    // Shared by the cases that need only the default settings. Cases that change the maximum size
    // or select tools make a frame of their own, so that their settings do not leak into the
    // others.
    klvr::test::BasicFrameState m_frame;
};

void TestDocument::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(klvr::test::writePicture(picture, path("photo.jpg"), "jpeg"));
    QVERIFY(klvr::test::writePicture(picture, path("photo.klvr.jpg"), "jpeg"));
    QVERIFY(klvr::test::writePicture(picture, path("Porträt ñ 写真.png"), "png"));
    QVERIFY(klvr::test::writeBytes(path("notes.jpg"), "this is not a picture"));
    QVERIFY(klvr::test::writeBytes(path("empty.png"), QByteArray()));
    QFile jpeg(path("photo.jpg"));
    QVERIFY(jpeg.open(QIODevice::ReadOnly));
    // The first 120 bytes keep the JPEG signature but lose the rest, so the file starts like a
    // picture and must still be refused as unsupported.
    QVERIFY(klvr::test::writeBytes(path("cut.jpg"), jpeg.readAll().left(120)));
    // A folder with a picture's extension shows that the kind of entry is looked at before the
    // extension.
    QVERIFY(QDir(m_dir.path()).mkdir("folder.jpg"));
    QVERIFY(klvr::test::writeBytes(path("Photo.KLVR"), "not yet readable"));
}

// An empty message means that the prompt must stay silent; otherwise it is the full text of the
// one message expected.
void TestDocument::openDispatch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("message");
    const QString unsupported = klvr::loadString(klvr::str::UnsupportedFormat);
    QTest::newRow("picture") << "photo.jpg" << true << QString();
    // The ".klvr" in the middle must not send the file to the workspace reader: only the last
    // extension counts.
    QTest::newRow("double extension is a picture") << "photo.klvr.jpg" << true << QString();
    QTest::newRow("non-ASCII path") << "Porträt ñ 写真.png" << true << QString();
    QTest::newRow("missing") << "nowhere.jpg" << false
                             << QString("File or directory '%1' doesn't exist!").arg(path("nowhere.jpg"));
    QTest::newRow("text named .jpg") << "notes.jpg" << false << unsupported;
    QTest::newRow("zero bytes") << "empty.png" << false << unsupported;
    QTest::newRow("truncated header") << "cut.jpg" << false << unsupported;
    QTest::newRow("folder named x.jpg is a folder")
        << "folder.jpg" << false << QString("Unable to find BEFORE image in '%1'").arg(path("folder.jpg"));
    // The message comes from the workspace reader, which proves that the extension is matched
    // without regard to case; a picture decoder would have answered with the unsupported format
    // text.
    QTest::newRow("workspace in capitals")
        << "Photo.KLVR" << false
        << QString("Unable to open the workspace '%1':\nnot a workspace file (it does not start with \".KLV\" and "
                   "version 595)").arg(path("Photo.KLVR"));
}

void TestDocument::openDispatch()
{
    QFETCH(QString, name);
    QFETCH(bool, opens);
    QFETCH(QString, message);
    ScriptedPrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QCOMPARE(doc.OnOpenDocument(path(name)), opens);
    // The return value and the loaded state have to agree: a refused file must not leave a
    // half-loaded document.
    QCOMPARE(doc.isLoaded(), opens);
    if (message.isEmpty()) {
        QVERIFY(prompt.messages.empty());
    } else {
        // The count is checked first because a failed QCOMPARE returns from the slot, so
        // messages[0] is never read from an empty list.
        QCOMPARE(int(prompt.messages.size()), 1);
        QCOMPARE(prompt.messages[0].text, message);
    }
}

// The longer side, 4000, is brought to 820, a factor of 0.205, so 3000 becomes 615.
void TestDocument::loadFitsAndPreparesTheJob()
{
    QVERIFY(klvr::test::writePicture(klvr::test::filled(4000, 3000, Qt::darkRed), path("big.jpg"), "jpeg"));
    ScriptedPrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(doc.OnOpenDocument(path("big.jpg")));
    for (const QImage* picture : {doc.original(), doc.edited(), doc.warpSource()})
        QCOMPARE(picture->size(), QSize(820, 615));
    // The mesh has vertices at the corners of the pixels, so it has one more column and one more
    // row than the picture.
    QCOMPARE(doc.mesh()->columns(), 821);
    QCOMPARE(doc.mesh()->rows(), 616);
    QCOMPARE(doc.name(), path("big.jpg"));
    QCOMPARE(doc.title(), QString("big.jpg"));
    QVERIFY(!doc.IsModified());
    QCOMPARE(m_frame.brushSizeMax(), 820);
    // 369 is 45 percent of the new maximum of 820.
    QCOMPARE(m_frame.brushSize(), 369);
    // Three bytes a pixel without row padding, 1,512,900, plus eight bytes a vertex, 4,045,888,
    // make 5,558,788 bytes.
    QCOMPARE(doc.undoStore()->size(), std::size_t(3) * 820 * 615 + std::size_t(8) * 821 * 616);
    // 32 hexadecimal digits, four hyphens and two braces.
    QCOMPARE(doc.undoStoreName().size(), 38);
    QVERIFY(QRegularExpression("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$")
                .match(doc.undoStoreName()).hasMatch());
}

// The limit holds for the longer side, here the height: 3000 goes to 900 and 1000 to 300.
void TestDocument::loadUsesTheFramesMaximum()
{
    QVERIFY(klvr::test::writePicture(klvr::test::filled(1000, 3000, Qt::gray), path("tall.png"), "png"));
    klvr::test::BasicFrameState frame;
    frame.m_nMaxImageSize = 900;
    ScriptedPrompt prompt;
    CKelvaraDoc doc(frame, prompt);
    QVERIFY(doc.LoadPictureFile(path("tall.png")));
    QCOMPARE(doc.edited()->size(), QSize(300, 900));
}

// Scaling 5000 rows to 820 leaves 1 × 820 / 5000 = 0.164 columns, which is cut to zero. A picture
// with no columns cannot be worked on, so the file is refused although it decodes well.
void TestDocument::zeroSidePictureIsRefused()
{
    QVERIFY(klvr::test::writePicture(klvr::test::filled(1, 5000, Qt::gray), path("thin.png"), "png"));
    ScriptedPrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(!doc.OnOpenDocument(path("thin.png")));
    QVERIFY(!doc.isLoaded());
    QCOMPARE(prompt.messages.at(0).text, klvr::loadString(klvr::str::UnsupportedFormat));
}

void TestDocument::decoderAllocationLimitDoesNotApply()
{
    QVERIFY(klvr::test::writePicture(klvr::test::filled(1200, 1000, Qt::blue), path("wide.png"), "png"));
    // This limit is a static setting of QImageReader that holds for the whole process, so the
    // loader has to get round it for its own decode and then put it back.
    QImageReader::setAllocationLimit(1); // one megabyte: this picture needs almost five
    ScriptedPrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(doc.LoadPictureFile(path("wide.png")));
    // 1000 × 820 / 1200 is 683.3, cut to 683.
    QCOMPARE(doc.edited()->size(), QSize(820, 683));
    // The limit was lifted for that one decode only: every other decode keeps it.
    QCOMPARE(QImageReader::allocationLimit(), 1);
    // The picture bomb case that runs later expects to find 256 here.
    QImageReader::setAllocationLimit(256);
}

void TestDocument::pictureBombIsRefusedBeforeDecoding_data()
{
    QTest::addColumn<QSize>("claimed");
    QTest::newRow("20000 x 20000") << QSize(20000, 20000);
    // 30000 × 6667 is 200,010,000 pixels, 10,000 over the limit.
    QTest::newRow("wide, just over 200 MP") << QSize(30000, 6667);
    // The product, a million million, does not fit in 32 bits.
    QTest::newRow("a million a side") << QSize(1000000, 1000000);
}

void TestDocument::pictureBombIsRefusedBeforeDecoding()
{
    QFETCH(QSize, claimed);
    const QString bomb = path("bomb ' %d.png"); // a name with a quote and a "%d" of its own
    // The refusal has to come from the size claimed in the header.
    QVERIFY(klvr::test::writeBytes(bomb, klvr::test::pngClaiming(claimed.width(), claimed.height())));
    // The decoder's own limit would refuse too, but only our check names the size.
    ScriptedPrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(!doc.OnOpenDocument(bomb));
    QVERIFY(!doc.isLoaded());
    QCOMPARE(int(prompt.messages.size()), 1);
    // The path is put in as it stands: its quote and its "%d" must come out unchanged.
    QCOMPARE(prompt.messages[0].text, QString("The picture '%1' is too large to open (%2 × %3 pixels).")
                                          .arg(bomb).arg(claimed.width()).arg(claimed.height()));
    QVERIFY(prompt.messages[0].icon == klvr::Prompt::Icon::Warning);
    QCOMPARE(QImageReader::allocationLimit(), 256);
}

// The limit itself is allowed: 20000 × 10000 is exactly 200,000,000 and passes, while one more row
// gives 200,020,000 and is refused.
void TestDocument::decodeLimitIs200Megapixels_data()
{
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<bool>("refused");
    QTest::newRow("exactly 200 MP") << QSize(20000, 10000) << false;
    QTest::newRow("one row more") << QSize(20000, 10001) << true;
    // What counts is the size after the decoder's own reduction: 40000 / 8 is 5000 a side, so only
    // 25 million pixels are decoded.
    QTest::newRow("a 1/8 JPEG decode of 40000 x 40000") << QSize(5000, 5000) << false;
    // 65536 × 65536 is 2 to the power of 32, which is 0 when cut to 32 bits, so a product taken in
    // int could look small enough to pass.
    QTest::newRow("sides whose product overflows int") << QSize(65536, 65536) << true;
    QTest::newRow("empty") << QSize(0, 0) << false;
}

// Calls the size check directly, so the large sizes cost no memory and need no files.
void TestDocument::decodeLimitIs200Megapixels()
{
    QFETCH(QSize, decoded);
    QFETCH(bool, refused);
    QCOMPARE(klvr::decodeTooLarge(decoded), refused);
}

void TestDocument::unreadableFileSaysSo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no permission") << "permission";
    QTest::newRow("socket") << "socket";
}

// The file exists but cannot be opened, which must be told apart from a missing file and from an
// unsupported format.
void TestDocument::unreadableFileSaysSo()
{
    QFETCH(QString, kind);
    QString file;
    int socketFd = -1;
    if (kind == "permission") {
        if (geteuid() == 0)
            QSKIP("permissions do not stop the superuser from reading");
        file = path("locked.jpg");
        QVERIFY(QFile::copy(path("photo.jpg"), file));
        // With write permission alone, even the owner cannot read the file.
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    } else {
        // A socket exists in the file system but opens for nobody, not even the superuser.
        file = path("socket.jpg");
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socketFd >= 0);
        // Zeroing the structure also supplies the zero byte that ends the path copied in below.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(file);
        // The field for the path is short and fixed in size; the strict comparison leaves room for
        // the ending zero.
        QVERIFY(native.size() < int(sizeof address.sun_path));
        std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
        // Binding is what creates the socket's entry in the file system.
        QVERIFY(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    }
    ScriptedPrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    // The result is kept and checked only after the cleanup, because a failed check returns at
    // once and would leave the socket open and the file in the folder.
    const bool opened = doc.OnOpenDocument(file);
    if (socketFd >= 0)
        ::close(socketFd);
    // Closing a bound socket does not remove its file.
    QFile::remove(file);
    QVERIFY(!opened);
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].text, QString("Unable to read the file '%1'!").arg(file));
}

void TestDocument::resamplingReadsEveryFormatAlike_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("opaque 32-bit") << int(QImage::Format_RGB32);
    QTest::newRow("24-bit") << int(QImage::Format_RGB888);
    QTest::newRow("grey") << int(QImage::Format_Grayscale8);
    QTest::newRow("palette") << int(QImage::Format_Indexed8);
    QTest::newRow("alpha") << int(QImage::Format_ARGB32);
}

void TestDocument::resamplingReadsEveryFormatAlike()
{
    QFETCH(int, format);
    // An odd width makes rows end in padding in the narrow formats: 97 pixels take 291 bytes in 24
    // bits, padded to 292, and 97 bytes in grey or palette, padded to 100. A reader that took rows
    // as unpadded would drift.
    QImage picture(97, 61, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 2, y * 4, (x * y) & 255, 128 + (x & 127)));
    const QImage source = picture.convertToFormat(QImage::Format(format));
    // The reference converts the whole picture to premultiplied 32-bit first; resampling straight
    // from the source format must give the same pixels exactly, with no tolerance.
    const QImage expected =
        klvr::resampleBicubic(source.convertToFormat(QImage::Format_ARGB32_Premultiplied), 40, 25);
    const QImage got = klvr::resampleBicubic(source, 40, 25);
    QCOMPARE(got.format(), QImage::Format_RGB32);
    QCOMPARE(got, expected);
}

// Untouched pages of a memory file take no memory, so opening a picture should not write the
// mesh's zero offsets into the store.
void TestDocument::openingWritesNoOffsetsIntoTheStore()
{
    ScriptedPrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(doc.LoadPictureFile(path("photo.jpg")));
    // The store's memory file is found by its name; pages never written hold no data. (Read
    // before the check, they would be filled in.)
    int fd = -1;
    const QDir fds("/proc/self/fd");
    // The links in this folder point to names that do not exist as files, and QDir lists such
    // broken links only with the System filter.
    for (const QString& entry : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(entry)).contains(doc.undoStoreName())) {
            // Opening through the link gives a file position of its own, so seeking here does not
            // move that of the document's descriptor.
            fd = ::open(QFile::encodeName(fds.filePath(entry)).constData(), O_RDONLY);
            break;
        }
    }
    QVERIFY(fd >= 0);
    const long page = sysconf(_SC_PAGESIZE);
    const off_t pixels = off_t(3) * doc.edited()->width() * doc.edited()->height();
    // Rounds up to the first page that holds no pixels. With pages of 4096 bytes, 200 × 100 pixels
    // take 60,000 bytes, so the search starts at 61,440; the page before it holds pixels as well
    // as offsets and is rightly filled.
    const off_t firstMeshPage = (pixels + page - 1) / page * page;
    errno = 0;
    // SEEK_DATA fails with ENXIO when only a hole lies between the offset and the end of the file.
    const off_t data = ::lseek(fd, firstMeshPage, SEEK_DATA);
    // Saved before close(), which may change errno.
    const int error = errno;
    ::close(fd);
    QCOMPARE(data, off_t(-1));
    QCOMPARE(error, ENXIO);
    // Holes read as zeros, which is what the offsets of a fresh mesh are.
    QCOMPARE(storeBytes(doc), packedState(doc)); // and the store holds the loaded state
}

void TestDocument::exifOrientationAndProfile()
{
    // Stored 40 x 20, red on the left: orientation 6 turns it a quarter clockwise, so the
    // upright picture is 20 x 40 with red on top.
    QImage stored(40, 20, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(stored.save(&buffer, "jpeg", 100));
    QVERIFY(klvr::test::writeBytes(path("turned.jpg"), klvr::test::withExifOrientation(buffer.data(), 6)));

    ScriptedPrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(doc.LoadPictureFile(path("turned.jpg")));
    QCOMPARE(doc.edited()->size(), QSize(20, 40));
    // Both points lie well away from the colour edge at row 20, and the wide tolerance allows for
    // JPEG losses.
    QVERIFY(near(doc.edited()->pixel(10, 5), Qt::red, 40));
    QVERIFY(near(doc.edited()->pixel(10, 34), Qt::blue, 40));
}

void TestDocument::embeddedProfileIsConverted()
{
    QImage wide = klvr::test::filled(16, 16, QColor(200, 60, 40));
    // This only labels the picture with the profile and leaves its numbers as they are; the loader
    // must do the conversion.
    wide.setColorSpace(QColorSpace(QColorSpace::ProPhotoRgb));
    QVERIFY(klvr::test::writePicture(wide, path("prophoto.png"), "png"));
    const QImage expected = wide.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));

    ScriptedPrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(doc.LoadPictureFile(path("prophoto.png")));
    const QRgb got = doc.edited()->pixel(8, 8);
    QVERIFY(!near(got, QColor(200, 60, 40), 10)); // the profile made a visible difference
    // One step a channel is left for rounding.
    QVERIFY(near(got, QColor(expected.pixel(8, 8)), 1));
}

void TestDocument::flatColourSurvivesScaling()
{
    // A flat colour and a smooth gradient keep their values and order through the reduction.
    QImage gradient(1640, 1230, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(90, 120, x * 255 / 1639));
    QVERIFY(klvr::test::writePicture(gradient, path("gradient.png"), "png"));
    ScriptedPrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(doc.LoadPictureFile(path("gradient.png")));
    const QImage& out = *doc.edited();
    QCOMPARE(out.size(), QSize(820, 615));
    // Starting at -1 lets the first column be 0. Neighbours may be equal, since 820 columns share
    // 256 levels, but the blue must not fall: overshoot from the bicubic filter would show here.
    int previous = -1;
    for (int x = 0; x < out.width(); ++x) {
        const QRgb c = out.pixel(x, 300);
        QCOMPARE(qRed(c), 90);
        QCOMPARE(qGreen(c), 120);
        QVERIFY(qBlue(c) >= previous);
        previous = qBlue(c);
    }
    QVERIFY(qBlue(out.pixel(0, 0)) <= 1);
    QVERIFY(qBlue(out.pixel(819, 0)) >= 254);
}

void TestDocument::newDocumentFromGrabbedFrame()
{
    // 821 columns make every row end in padding; corners tell the row order.
    QImage frame = klvr::test::filled(821, 3, Qt::white);
    frame.setPixel(0, 0, qRgb(255, 0, 0));
    frame.setPixel(820, 2, qRgb(0, 0, 255));
    const QByteArray dib = klvr::dibFromImage(frame);
    // A row of 821 × 3 = 2463 bytes is padded to 2464, the next multiple of four; with the 40-byte
    // header, three rows make 7432 bytes.
    QCOMPARE(dib.size(), 40 + 3 * 2464);

    klvr::test::BasicFrameState state;
    ScriptedPrompt prompt;
    CKelvaraDoc doc(state, prompt);
    QVERIFY(doc.OnNewDocument(dib, QStringLiteral("CapturedPicture1")));
    QCOMPARE(doc.name(), QString("CapturedPicture1.jpg"));
    // Unlike a picture opened from a file, a grabbed frame counts as modified from the start.
    QVERIFY(doc.IsModified());
    // 3 × 820 / 821 is 2.996, cut to 2: fractions are dropped, not rounded.
    QCOMPARE(doc.edited()->size(), QSize(820, 2)); // fitted like any picture
    QCOMPARE(state.brushSizeMax(), 820);
    QCOMPARE(state.brushSize(), 369);

    klvr::test::BasicFrameState unscaled;
    // A maximum above 821 keeps the frame unscaled, so single pixels can be compared exactly.
    unscaled.m_nMaxImageSize = 4000;
    CKelvaraDoc exact(unscaled, prompt);
    QVERIFY(exact.OnNewDocument(dib, QStringLiteral("CapturedPicture2")));
    QCOMPARE(exact.edited()->pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(exact.edited()->pixel(820, 2), qRgb(0, 0, 255));
    // With the rows upside down, the blue corner would be here.
    QCOMPARE(exact.edited()->pixel(820, 0), qRgb(255, 255, 255));
}

void TestDocument::corruptFrameIsRefused()
{
    QByteArray dib = klvr::dibFromImage(klvr::test::filled(10, 10, Qt::red));
    ScriptedPrompt prompt;
    // The whole frame has 40 + 10 × 32 = 360 bytes. The first variant ends 20 bytes into the
    // pixels, the second within the header, and the third has its bit count, at offset 14, set to
    // 32 over rows that were written with 24.
    for (const QByteArray& bad : {dib.left(60), dib.left(20), QByteArray(dib).replace(14, 1, "\x20")}) {
        CKelvaraDoc doc(m_frame, prompt);
        QVERIFY(!doc.OnNewDocument(bad, QStringLiteral("CapturedPicture1")));
        QVERIFY(!doc.isLoaded());
    }
    // The prompt outlives the three documents, so this shows one message for each refusal.
    QCOMPARE(int(prompt.messages.size()), 3);
}

void TestDocument::undoBeforeAnyEditChangesNothing()
{
    ScriptedPrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(doc.LoadPictureFile(path("photo.jpg")));
    const QImage before = doc.edited()->copy();
    // Loading already fills the store with the opened state, so an early Undo swaps two equal
    // states.
    QCOMPARE(storeBytes(doc), packedState(doc));
    doc.OnUndoRedo();
    QCOMPARE(*doc.edited(), before);
}

void TestDocument::undoRedoSwapsPixelsAndMesh()
{
    // Width 821: rows of the picture are padded, the store's are not.
    QVERIFY(klvr::test::writePicture(klvr::test::filled(821, 7, Qt::green), path("odd.png"), "png"));
    klvr::test::BasicFrameState frame;
    frame.m_nMaxImageSize = 4000;
    ScriptedPrompt prompt;
    CKelvaraDoc doc(frame, prompt);
    QVERIFY(doc.LoadPictureFile(path("odd.png")));
    int redraws = 0;
    connect(&doc, &CKelvaraDoc::contentsChanged, this, [&redraws] { ++redraws; });

    doc.TakeUndoSnapshot();
    const QByteArray beforeEdit = packedState(doc);
    klvr::test::editedOf(doc).setPixel(820, 6, qRgb(1, 2, 3)); // last pixel of the last row
    // Eight bytes are one vertex; with the last pixel changed above, both ends of the state
    // differ, which shows up a wrong offset in either part.
    std::memset(klvr::test::meshOf(doc).offsets(), 0x11, 8);
    const QByteArray afterEdit = packedState(doc);

    // Undo swaps the store with the current state instead of copying it, so the edit now lies in
    // the store and the same call serves as Redo.
    doc.OnUndoRedo();
    QCOMPARE(packedState(doc), beforeEdit);
    QCOMPARE(storeBytes(doc), afterEdit);
    doc.OnUndoRedo();
    QCOMPARE(packedState(doc), afterEdit);
    // One redraw for each swap; the snapshot asks for none.
    QCOMPARE(redraws, 2);
    QVERIFY(!doc.IsModified());
}

void TestDocument::snapshotRebasesWhenFlagSet()
{
    klvr::test::BasicFrameState frame;
    frame.selectTool(40006); // Brush
    frame.selectTool(40000); // then Drag: the next snapshot re-bases
    QVERIFY(frame.rebase());
    ScriptedPrompt prompt;
    CKelvaraDoc doc(frame, prompt);
    QVERIFY(doc.LoadPictureFile(path("photo.jpg")));
    klvr::test::editedOf(doc).setPixel(5, 5, qRgb(9, 9, 9));
    // Fills eight vertices with a value that gives them both a displacement and a protection.
    std::memset(klvr::test::meshOf(doc).offsets(), 0x22, 64);
    // A copy, because the snapshot below changes the mesh in place.
    const std::vector<_VERTEX> before(doc.mesh()->offsets(), doc.mesh()->offsets() + 8);
    const int previews = frame.previewUpdates;
    doc.TakeUndoSnapshot();
    // After the re-base, warps start from the picture as drawn, not from the one loaded.
    QCOMPARE(*doc.warpSource(), *doc.edited());
    // The field starts again from zero; the protection recorded with it stays.
    for (int k = 0; k < 8; ++k) {
        const _VERTEX& v = doc.mesh()->offsets()[k];
        QVERIFY(WarpDisplacement(v).dx == 0 && WarpDisplacement(v).dy == 0);
        QCOMPARE(WarpProtection(v), WarpProtection(before[std::size_t(k)]));
        QVERIFY(WarpProtection(v) > 0);
    }
    QCOMPARE(frame.previewUpdates, previews + 1);
    // The original must keep out of the re-base, since Reset goes back to it.
    QVERIFY(*doc.original() != *doc.edited());
}

namespace {

// The protection tint of a picture: 255 where fully protected.
std::vector<std::uint8_t> ProtectionTint(const CKelvaraDoc& doc)
{
    const int w = doc.edited()->width(), h = doc.edited()->height();
    std::vector<std::uint8_t> mask(std::size_t(w) * h);
    // One byte a pixel, in rows of w bytes, so the pixel at x, y is at y × w + x.
    WarpProtectionMask(doc.mesh()->offsets(), w, h, 0, 0, w, h, mask.data(), w);
    return mask;
}

} // namespace

// Protect the middle, draw (which sets the re-base flag), then warp: the re-base keeps the
// protection, the tint still shows it, and a Drag across it leaves the protected pixels
// as they are; Undo/Redo both ways keeps it too.
void TestDocument::protectionOutlastsRebaseAndUndo()
{
    klvr::test::BasicFrameState frame;
    ScriptedPrompt prompt;
    CKelvaraDoc doc(frame, prompt);
    QVERIFY(doc.LoadPictureFile(path("photo.jpg")));
    QImage& shown = klvr::test::editedOf(doc);
    // Detail for the warp to move (the fixture is one colour).
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            shown.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
    // The pixels were set behind the document's back, so the warp source has to be brought into
    // line, or a warp would bring back the flat colour.
    klvr::test::warpSourceOf(doc) = shown.copy();
    const QPoint centre(shown.width() / 2, shown.height() / 2);
    auto step = [&](QPoint from, QPoint to, int size, DistortType kind) { doc.warp(from, to, size, kind); };
    frame.selectTool(40003); // Protect
    doc.TakeUndoSnapshot();
    // Protection builds up over repeated steps in one place; twelve are enough to bring the middle
    // to full strength.
    for (int t = 0; t < 12; ++t)
        step(centre, centre, 30, DistortProtect);
    const std::vector<std::uint8_t> tint = ProtectionTint(doc);
    const auto protectedPixels = std::count(tint.begin(), tint.end(), 255);
    // Without enough fully protected pixels, the comparison after the drag would prove nothing.
    QVERIFY(protectedPixels > 100);

    frame.selectTool(40006); // Brush: a drawing stroke
    doc.TakeUndoSnapshot();
    shown.setPixel(2, 2, qRgb(255, 0, 0));
    frame.selectTool(40000); // then Drag: its first snapshot re-bases
    QVERIFY(frame.rebase());
    doc.TakeUndoSnapshot();
    QCOMPARE(*doc.warpSource(), shown);
    // The re-base clears the displacements, yet the tint must be the same in every pixel.
    QVERIFY(ProtectionTint(doc) == tint);
    for (int round = 0; round < 2; ++round) {
        const QImage before = shown;
        // The drag runs from 20 pixels left of the centre to 20 right of it, straight across the
        // protected middle.
        step(centre - QPoint(20, 0), centre + QPoint(20, 4), 60, DistortDrag);
        // The drag must move something, or the unchanged pixels below would mean nothing.
        QVERIFY(shown != before);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (tint[std::size_t(y) * shown.width() + x] == 255)
                    QVERIFY2(shown.pixel(x, y) == before.pixel(x, y), qPrintable(QString("%1,%2").arg(x).arg(y)));
        // Undo the drag and redo it: the protection is the same in both states.
        doc.OnUndoRedo();
        QVERIFY(ProtectionTint(doc) == tint);
        doc.OnUndoRedo();
        QVERIFY(ProtectionTint(doc) == tint);
        // The second Undo/Redo brought the dragged state back; this snapshot makes it the starting
        // point of the next round.
        doc.TakeUndoSnapshot();
    }
}

void TestDocument::resetThenUndo()
{
    ScriptedPrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(doc.LoadPictureFile(path("photo.jpg")));
    // An edit from before the snapshot makes the stored state differ from the original, so the two
    // cannot be confused below.
    klvr::test::editedOf(doc).setPixel(1, 1, qRgb(0, 0, 0));
    doc.TakeUndoSnapshot();
    const QByteArray beforeStroke = packedState(doc);
    klvr::test::editedOf(doc).setPixel(2, 2, qRgb(255, 255, 255));
    std::memset(klvr::test::meshOf(doc).offsets(), 0x33, 16);

    doc.OnReset();
    QCOMPARE(*doc.edited(), *doc.original());
    QCOMPARE(*doc.warpSource(), *doc.original());
    QCOMPARE(storeBytes(doc), beforeStroke); // reset takes no snapshot
    // The store still holds the state from before the stroke, so Undo after Reset returns there:
    // the first edit comes back, the stroke does not.
    doc.OnUndoRedo();
    QCOMPARE(packedState(doc), beforeStroke);
}

QTEST_MAIN(TestDocument)
#include "test_document.moc"

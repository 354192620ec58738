// Image sets: the combined picture, writing a set (Save image as, Save image), reading a set
// folder back, and the close question of the document.
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "document/CombinedPicture.h"
#include "document/ImageSet.h"
#include "document/KelvaraDoc.h"
#include "support/DocAccess.h"
#include "support/BasicFrameState.h"
#include "support/Fixtures.h"
#include "support/ScriptedCorePrompt.h"

#include "common/CaptionFont.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

#include <unistd.h>

using klvr::test::filled;
using klvr::test::readBytes;
using klvr::test::ScriptedCorePrompt;
using Icon = klvr::Prompt::Icon;

namespace {

// Runs a real CKelvaraDoc against files in a temporary folder and checks what ends up on disk, in
// the prompt and in the document. A test first queues the dialog choice and answers in a
// ScriptedCorePrompt, then calls a command such as OnSaveImageAs, and afterwards reads the
// recorded offers and messages together with the written files. The helpers at the top take JPEG
// files apart and compare pixels, so the checks rest on file contents and not on file names. The
// combined picture is tested apart from the document, against a plain reference drawing and
// against fixed geometry. Before each test and each data row init() makes a new folder, while the
// frame state is one object shared by the whole run.
bool isJpeg(const QString& path)
{
    // The name plays no part in the first test: the leading bytes must be those of a JPEG, and the
    // image reader must also recognise the format.
    return readBytes(path).startsWith("\xFF\xD8\xFF") && QImageReader(path).format() == "jpeg";
}

QSize sizeOf(const QString& path)
{
    // Reads the size without loading the pixels. A missing or unreadable file gives an invalid
    // size, so a comparison with the expected size fails.
    return QImageReader(path).size();
}

// The darkest and the lightest grey level in a region.
std::pair<int, int> levels(const QImage& image, QRect region)
{
    // The limits start the wrong way round so that the first pixel sets both. An empty region
    // would return {255, 0}.
    int darkest = 255;
    int lightest = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const int v = qGray(image.pixel(x, y));
            darkest = std::min(darkest, v);
            lightest = std::max(lightest, v);
        }
    return {darkest, lightest};
}

// The columns of a region where the picture differs from `base`.
std::pair<int, int> changedColumns(const QImage& image, const QImage& base, QRect region)
{
    // -1 stands for no difference found; callers test for it to see whether a text was drawn at
    // all.
    int first = -1;
    int last = -1;
    for (int x = region.left(); x <= region.right(); ++x)
        for (int y = region.top(); y <= region.bottom(); ++y)
            if (image.pixel(x, y) != base.pixel(x, y)) {
                if (first < 0)
                    first = x;
                // Columns run left to right, so the last assignment is the rightmost changed
                // column. One differing pixel settles a column, and the break leaves only the
                // inner loop.
                last = x;
                break;
            }
    return {first, last};
}

// Every quantisation table (DQT segment) of a JPEG file, as stored: 64 steps each. Empty when
// the file's segments do not parse.
std::vector<std::vector<int>> quantisationTables(const QByteArray& jpeg)
{
    std::vector<std::vector<int>> tables;
    // char may be signed, and then 0xFF would read as -1 and match no marker, hence the cast.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(jpeg.at(i)); };
    qsizetype i = 2; // after the start-of-image marker
    // Four bytes are needed at a time: the two of the marker and the two of the length.
    while (i + 4 <= jpeg.size() && byte(i) == 0xFF) {
        const int marker = byte(i + 1);
        // The length is big-endian and counts its own two bytes but not the marker, so a segment
        // ends at i + 2 + length.
        const qsizetype length = byte(i + 2) << 8 | byte(i + 3);
        if (marker == 0xDA || length < 2 || i + 2 + length > jpeg.size())
            break; // the scan starts: every table came before it
        if (marker == 0xDB) {
            // One segment may hold several tables back to back. With length 132 it holds two 8-bit
            // ones: t starts at i + 4, moves on by 65 to i + 69, then to i + 134, which is the end
            // of the segment.
            for (qsizetype t = i + 4; t < i + 2 + length;) {
                // The upper half of a table's first byte gives the precision, the lower half its
                // number, which is not needed here.
                const bool wide = byte(t) >> 4; // 16-bit steps
                std::vector<int> steps;
                for (int k = 0; k < 64; ++k)
                    steps.push_back(wide ? byte(t + 1 + 2 * k) << 8 | byte(t + 2 + 2 * k) : byte(t + 1 + k));
                tables.push_back(std::move(steps));
                // One byte of precision and number, then 64 steps of one or two bytes each.
                t += 1 + (wide ? 128 : 64);
            }
        }
        i += 2 + length;
    }
    return tables;
}

// JPEG does not return exact colours, so each channel may be off by the tolerance. Alpha is not
// compared.
bool sameColour(QRgb a, QColor b, int tolerance = 6)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
           && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// The combined picture drawn the plain way: each text through a brush of the inverse of the
// whole picture before any text.
QImage combinedThroughWholeInverse(const QImage& original, const QImage& edited, const klvr::WatermarkTexts& texts)
{
    const int w = original.width();
    const int h = original.height();
    // The white fill is what remains visible as the gap, since neither picture is drawn there.
    QImage combined(klvr::combinedSize(original.size()), QImage::Format_RGB32);
    combined.fill(Qt::white);
    {
        // This painter lives in its own block because only one painter may be active on an image
        // at a time, and a second one is opened for the texts.
        QPainter painter(&combined);
        painter.drawImage(QRect(0, 0, w, h), original);
        painter.drawImage(QRect(w + klvr::kCombinedGap, 0, w, h), edited);
    }
    // Taken before any text is drawn. Where texts overlap, the later one therefore still paints
    // with the inverse of the bare pictures, not with the inverse of the earlier text.
    QImage inverse = combined.copy();
    inverse.invertPixels();
    QPainter painter(&combined);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QFont font = klvr::BoldTahoma();
    font.setPixelSize(16);
    painter.setFont(font);
    // A pen with an image brush takes its colour from the image at the same position, so each
    // glyph pixel gets the inverse of the pixel under it.
    painter.setPen(QPen(QBrush(inverse), 0));
    painter.setOpacity(0.7);
    // A box far larger than any text here, so that nothing is wrapped and only the alignment edge
    // decides where a text lands.
    const qreal box = 1 << 20;
    painter.drawText(QRectF(1, 1, box, box), Qt::AlignLeft | Qt::AlignTop, texts.topLeft);
    // The box is placed by its right edge: for w = 300 and the gap of 8 it ends at 607, one pixel
    // inside the picture's width of 608.
    painter.drawText(QRectF(2 * w + klvr::kCombinedGap - 1 - box, 1, box, box), Qt::AlignRight | Qt::AlignTop, texts.topRight);
    painter.drawText(QRectF(w + klvr::kCombinedGap / 2 - box / 2, h - 20, box, box), Qt::AlignHCenter | Qt::AlignTop,
                     texts.bottomCenter);
    return combined;
}

// The same seed gives the same picture on each run. Neighbouring pixels differ, so a text painted
// with an inverse shifted by even one pixel shows up in an exact comparison, which a plain colour
// would hide.
QImage noisyPicture(int w, int h, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(random.bounded(256), (x + y) & 255, random.bounded(256));
    }
    return image;
}

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data only supplies the
// rows for the test of the same name, and init() runs before each test and each row. A new test
// needs its declaration here, or it is not run.
class TestImageSet : public QObject {
    Q_OBJECT
private slots:
    void init();
    void combinedGeometry();
    void textsOverTheWholeInverse_data();
    void textsOverTheWholeInverse();
    void textsInverseAt70Percent_data();
    void textsInverseAt70Percent();
    void textAnchors();
    void naming_data();
    void naming();
    void saveImageAsWritesTheSet();
    void saveImageAsResizes();
    void setFilesAreWrittenAtQuality100();
    void jpegFileNames_data();
    void jpegFileNames();
    void existingFolderAsks_data();
    void existingFolderAsks();
    void missingParentIsRefused();
    void cancelledDialogWritesNothing();
    void saveImageWithoutSetFolderAsks();
    void saveImageRewritesAtWorkingSize();
    void blockedFileKeepsTheOldSet();
    void readOnlyFolderReportsFailure();
    void reopen_data();
    void reopen();
    void reopenErrors_data();
    void reopenErrors();
    void afterIsStretchedToBefore();
    void reopenedSetSavesUnderItsName();
    void closeQuestion_data();
    void closeQuestion();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // A job opened from a w x h picture file `name` in the work folder.
    std::unique_ptr<CKelvaraDoc> openPicture(ScriptedCorePrompt& prompt, const QString& name, int w = 200, int h = 100);
    // Sizes left out are invalid QSize values. setFilesAreWrittenAtQuality100 passes them that way
    // and still expects all three files.
    static klvr::ImageSetChoice choice(const QString& parent, const QString& folder, QSize size = {},
                                       QSize combined = {});

    // Owns the work folder; replacing the pointer removes the old folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Not rebuilt between tests. init() sets the watermarks and the picture limit again, but other
    // values, such as the largest brush size, carry over, so a test that checks one has to set it
    // first.
    klvr::test::BasicFrameState m_frame;
};

void TestImageSet::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_frame.setWatermarks(QStringLiteral("BEFORE"), QStringLiteral("AFTER"), QString());
    // The limit that the expected sizes rest on: pictures up to 820 wide keep their size in these
    // tests, while one of 1640 x 1230 comes in as 820 x 615.
    m_frame.setMaxImageSize(820);
}

// Returns null when the file cannot be written or opened. The QVERIFY macros leave a function with
// a plain return and so cannot be used in one that returns a value; callers check the pointer
// before using it.
std::unique_ptr<CKelvaraDoc> TestImageSet::openPicture(ScriptedCorePrompt& prompt, const QString& name, int w, int h)
{
    // Only a lower-case png suffix gives PNG data; whatever else the name ends in, the file holds
    // JPEG data.
    const QString format = QFileInfo(name).suffix() == QLatin1String("png") ? QStringLiteral("png") : QStringLiteral("jpeg");
    if (!klvr::test::writePicture(filled(w, h, Qt::darkCyan), path(name), format.toLatin1().constData()))
        return nullptr;
    auto doc = std::make_unique<CKelvaraDoc>(m_frame, prompt);
    if (!doc->OnOpenDocument(path(name)))
        return nullptr;
    return doc;
}

klvr::ImageSetChoice TestImageSet::choice(const QString& parent, const QString& folder, QSize size, QSize combined)
{
    return {parent, folder, size, combined};
}

void TestImageSet::combinedGeometry()
{
    // 820 + 8 + 820 = 1648 columns: 0 to 819 hold the first picture, 820 to 827 the gap and 828 to
    // 1647 the second. The checks below sit on the columns either side of these borders, where an
    // error of one pixel would show.
    const QImage combined = klvr::BuildCombinedPicture(filled(820, 615, Qt::red), filled(820, 615, Qt::blue), {});
    QCOMPARE(combined.size(), QSize(1648, 615));
    // With no texts the picture is exactly the two pictures and the white gap.
    for (int y : {0, 300, 614}) {
        QCOMPARE(combined.pixel(0, y), qRgb(255, 0, 0));
        QCOMPARE(combined.pixel(819, y), qRgb(255, 0, 0));
        for (int x = 820; x < 828; ++x)
            QCOMPARE(combined.pixel(x, y), qRgb(255, 255, 255));
        QCOMPARE(combined.pixel(828, y), qRgb(0, 0, 255));
        QCOMPARE(combined.pixel(1647, y), qRgb(0, 0, 255));
    }
}

void TestImageSet::textsOverTheWholeInverse_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("topLeft");
    QTest::addColumn<QString>("topRight");
    QTest::addColumn<QString>("bottomCenter");
    QTest::newRow("defaults") << 120 << 90 << "BEFORE" << "AFTER" << "";
    // The combined picture is only 88 x 30 here, so the texts run into one another and past the
    // edges.
    QTest::newRow("all three, overlapping") << 40 << 30 << "BEFORE BEFORE BEFORE" << "AFTER AFTER AFTER"
                                            << "Dr. Ämilie Ölmann, 2 lines\nsecond";
    QTest::newRow("line breaks") << 200 << 120 << "a\nb\nc" << "x\ny" << "gjpqy\nÅÉ";
    // Gives a combined picture of 14 x 2, and the bottom text begins at y = 2 - 20 = -18, above
    // the picture.
    QTest::newRow("tiny picture") << 3 << 2 << "BEFORE" << "AFTER" << "middle";
}

void TestImageSet::textsOverTheWholeInverse()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, topLeft);
    QFETCH(QString, topRight);
    QFETCH(QString, bottomCenter);
    const auto unescape = [](QString text) { return text.replace(QStringLiteral("\\n"), QStringLiteral("\n")); };
    const klvr::WatermarkTexts texts{unescape(topLeft), unescape(topRight), unescape(bottomCenter)};
    // Two seeds make the halves differ, so an inverse taken from the wrong half would also be
    // noticed.
    const QImage original = noisyPicture(width, height, 11);
    const QImage edited = noisyPicture(width, height, 12);
    // Compared without tolerance: BuildCombinedPicture may reach its result in another way, but
    // must match the plain drawing pixel for pixel.
    QCOMPARE(klvr::BuildCombinedPicture(original, edited, texts), combinedThroughWholeInverse(original, edited, texts));
}

void TestImageSet::textsInverseAt70Percent_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<int>("darkest");
    QTest::addColumn<int>("lightest");
    // Black at 70 % over white is 255 * 0.3; white at 70 % over black is 255 * 0.7.
    QTest::newRow("over white: dark grey") << QColor(Qt::white) << 76 << 255;
    QTest::newRow("over black: light grey") << QColor(Qt::black) << 0 << 178;
}

void TestImageSet::textsInverseAt70Percent()
{
    QFETCH(QColor, background);
    QFETCH(int, darkest);
    QFETCH(int, lightest);
    const QImage plain = filled(300, 200, background);
    // Gives 608 x 200 with the gap at columns 300 to 307. The right text's region ends at column
    // 607 and the bottom one's at 299; a gap pixel in it would raise the lightest level over black
    // to 255 instead of 178.
    const QImage combined = klvr::BuildCombinedPicture(plain, plain, {"BEFORE", "AFTER", "MIDDLE"});
    const QImage bare = klvr::BuildCombinedPicture(plain, plain, {});
    // Each text leaves glyph pixels at exactly the expected grey (allowing rounding), and
    // nothing beyond it.
    // (The bottom text's region stops short of the white gap, which is not background.)
    for (const QRect region : {QRect(0, 0, 150, 24), QRect(458, 0, 150, 24), QRect(230, 178, 70, 22)}) {
        // Checked first because a missing text should be reported as such, not as a wrong grey
        // level.
        QVERIFY2(changedColumns(combined, bare, region).first >= 0, "a text was not drawn");
        const auto [dark, light] = levels(combined, region);
        // Only the end that the text produces is compared. The other end is the untouched
        // background, 255 over white and 0 over black.
        if (background == Qt::white) {
            QVERIFY2(std::abs(dark - darkest) <= 2, qPrintable(QString::number(dark)));
        } else {
            QVERIFY2(std::abs(light - lightest) <= 2, qPrintable(QString::number(light)));
        }
    }
}

void TestImageSet::textAnchors()
{
    const QImage plain = filled(300, 200, Qt::white);
    // The same picture without texts is the base for the comparison, so each changed column
    // belongs to a text.
    const QImage bare = klvr::BuildCombinedPicture(plain, plain, {});
    const QImage combined = klvr::BuildCombinedPicture(plain, plain, {"LEFT", "RIGHT", "CENTRE"});
    // Top left starts at x = 1, top right ends at 2W + 7, the bottom text is centred on W + 4.
    const auto left = changedColumns(combined, bare, QRect(0, 0, 200, 24));
    // A glyph need not begin exactly at its origin, so a few columns of room are left. The
    // right-hand text gets the same on its side.
    QVERIFY(left.first >= 1 && left.first <= 4);
    const auto right = changedColumns(combined, bare, QRect(400, 0, 208, 24));
    QVERIFY(right.second <= 607 && right.second >= 603);
    const auto centre = changedColumns(combined, bare, QRect(150, 178, 308, 22));
    // 304 is the picture width of 300 plus half the gap. The 2 pixels of play cover the integer
    // division and uneven space beside the outer letters.
    QVERIFY2(std::abs((centre.first + centre.second) / 2 - 304) <= 2,
             qPrintable(QStringLiteral("%1..%2").arg(centre.first).arg(centre.second)));
    // Nothing is drawn above the bottom text's top line in the gap's column band.
    QCOMPARE(changedColumns(combined, bare, QRect(296, 30, 16, 140)).first, -1);
}

void TestImageSet::naming_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("picture path") << "/home/ann/pics/photo.jpg" << "photo.jpg" << "photo";
    QTest::newRow("backslashes") << "D:\\pics\\photo.jpg" << "photo.jpg" << "photo";
    // The expected folder is the name without its last four characters, whatever the extension:
    // the ten characters of photo.jpeg leave photo. with its dot.
    QTest::newRow("drive only") << "D:photo.jpeg" << "photo.jpeg" << "photo.";
    QTest::newRow("grabbed frame") << "CapturedPicture1.jpg" << "CapturedPicture1.jpg" << "CapturedPicture1";
    // Taking four characters from a name of four leaves an empty suggestion.
    QTest::newRow("four characters") << "/x/a.jp" << "a.jp" << "";
    // The cut to 255 comes first and the four characters go afterwards, which gives 251 and not
    // 255 for the folder.
    QTest::newRow("long name is cut to 255") << QString(300, QLatin1Char('n')) << QString(255, QLatin1Char('n'))
                                             << QString(251, QLatin1Char('n'));
}

void TestImageSet::naming()
{
    QFETCH(QString, job);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QCOMPARE(klvr::imageset::namePart(job), name);
    QCOMPARE(klvr::imageset::suggestedFolderName(job), folder);
}

// Quality 100 is the one at which the encoder divides every coefficient by 1: each of the three
// files carries luminance and chrominance tables whose 64 steps are all 1 (at quality 90 most
// steps are 2 to 10).
void TestImageSet::setFilesAreWrittenAtQuality100()
{
    ScriptedCorePrompt prompt;
    auto doc = openPicture(prompt, "photo.jpg");
    QVERIFY(doc);
    // The parent has to exist beforehand, because saving does not create it;
    // missingParentIsRefused covers that case.
    QVERIFY(QDir(m_dir->path()).mkdir("sets"));
    prompt.setChoices.push_back(choice(path("sets"), "photo"));
    doc->OnSaveImageAs();
    for (const char* file : {"before-photo.jpg", "after-photo.jpg", "combined-photo.jpg"}) {
        const auto tables = quantisationTables(readBytes(path("sets/photo/") + file));
        // Without this check a file that does not parse would give no tables, and the loop below
        // would pass without having tested anything.
        QVERIFY2(tables.size() >= 2, file);
        for (const std::vector<int>& steps : tables)
            QVERIFY2(std::all_of(steps.begin(), steps.end(), [](int step) { return step == 1; }), file);
    }
}

void TestImageSet::saveImageAsWritesTheSet()
{
    ScriptedCorePrompt prompt;
    auto doc = openPicture(prompt, "photo.jpg");
    QVERIFY(doc);
    // Raised by hand so that the check at the end proves that saving cleared it.
    doc->SetModifiedFlag(true);
    QVERIFY(QDir(m_dir->path()).mkdir("sets"));
    // The same sizes as the document is expected to offer: 200 + 8 + 200 = 408 for the combined
    // picture.
    prompt.setChoices.push_back(choice(path("sets"), "photo", {200, 100}, {408, 100}));
    doc->OnSaveImageAs();

    QCOMPARE(int(prompt.offers.size()), 1);
    QCOMPARE(prompt.offers[0].folderName, QStringLiteral("photo"));
    QCOMPARE(prompt.offers[0].size, QSize(200, 100));
    QCOMPARE(prompt.offers[0].combinedSize, QSize(408, 100));
    const QString folder = path("sets/photo");
    for (const char* file : {"before-photo.jpg", "after-photo.jpg", "combined-photo.jpg"})
        QVERIFY2(isJpeg(folder + '/' + file), file);
    QCOMPARE(sizeOf(folder + "/before-photo.jpg"), QSize(200, 100));
    QCOMPARE(sizeOf(folder + "/combined-photo.jpg"), QSize(408, 100));
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3); // no staged file left behind
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].icon, Icon::Information);
    QCOMPARE(prompt.messages[0].text, QStringLiteral("Files successfully saved in '%1'").arg(folder));
    // The set folder replaces the picture file as the job's path. From then on Save image writes
    // there without a dialog, as saveImageRewritesAtWorkingSize checks.
    QCOMPARE(doc->pathName(), folder);
    // After saving, the title is the whole path, whereas a set opened from disk shows only the
    // folder's own name (see reopen).
    QCOMPARE(doc->title(), folder);
    QVERIFY(!doc->IsModified());
}

// The markers of a JPEG file up to its scan: its segments' types, in order.
QList<int> jpegMarkers(const QByteArray& bytes)
{
    QList<int> markers;
    // Skips the start-of-image marker, which has no length field.
    qsizetype at = 2;
    while (at + 4 <= bytes.size() && uchar(bytes[at]) == 0xFF) {
        const int marker = uchar(bytes[at + 1]);
        markers << marker;
        // The scan marker is added before the loop ends, so a caller can tell a complete walk from
        // one that broke off early by looking for 0xDA.
        if (marker == 0xDA)
            break;
        // The stored length includes its own two bytes but not the two of the marker.
        at += 2 + (uchar(bytes[at + 2]) << 8 | uchar(bytes[at + 3]));
    }
    return markers;
}

void TestImageSet::saveImageAsResizes()
{
    // A PNG job whose file carries text (as a camera or another program writes it) and a
    // colour profile of its own.
    QImage source = filled(820, 615, Qt::darkCyan);
    source.setText("Comment", "patient file 4711");
    source.setText("GPS", "48.1374N 11.5755E");
    // Only attaches the profile and leaves the pixel values as they are. It differs from sRGB on
    // purpose, so that the profile check further down cannot pass merely because the source's
    // profile was handed on.
    source.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    QVERIFY(source.save(path("photo.png"), "png"));
    ScriptedCorePrompt prompt;
    auto doc = std::make_unique<CKelvaraDoc>(m_frame, prompt);
    QVERIFY(doc->OnOpenDocument(path("photo.png")));
    // 9 x 3 does not follow from 410 x 307, so the test shows that the combined size is taken from
    // the choice and not worked out from the other one.
    prompt.setChoices.push_back(choice(m_dir->path(), "small", {410, 307}, {9, 3}));
    doc->OnSaveImageAs();
    // JPEG data under .jpg names, whatever the job's extension.
    QCOMPARE(QDir(path("small")).entryList(QDir::Files, QDir::Name),
             QStringList({"after-photo.jpg", "before-photo.jpg", "combined-photo.jpg"}));
    QVERIFY(isJpeg(path("small/before-photo.jpg")));
    QCOMPARE(sizeOf(path("small/before-photo.jpg")), QSize(410, 307));
    QCOMPARE(sizeOf(path("small/after-photo.jpg")), QSize(410, 307));
    QCOMPARE(sizeOf(path("small/combined-photo.jpg")), QSize(9, 3));
    const QImage before(path("small/before-photo.jpg"));
    QVERIFY(sameColour(before.pixel(205, 150), QColor(Qt::darkCyan)));
    // Each file holds what the encoder writes of itself and the colour profile, nothing of
    // the source's text: JFIF header, profile, tables, frame, scan.
    for (const char* file : {"before-photo.jpg", "after-photo.jpg", "combined-photo.jpg"}) {
        const QByteArray bytes = readBytes(path("small/") + file);
        // Searches the raw bytes, so the text would be found in whatever segment it was stored.
        QVERIFY2(!bytes.contains("4711") && !bytes.contains("48.1374"), file);
        const QList<int> markers = jpegMarkers(bytes);
        // Makes sure that the walk reached the scan; otherwise a file broken after its first
        // segment could pass the loop below.
        QVERIFY2(markers.contains(0xDA), file);
        // A list of what is allowed rather than of what is forbidden: a comment segment (0xFE) or
        // an Exif segment (0xE1) fails here along with anything else unexpected.
        for (int marker : markers)
            QVERIFY2(marker == 0xE0 || marker == 0xE2 || marker == 0xDB || marker == 0xC0 || marker == 0xC4 || marker == 0xDA,
                     qPrintable(QStringLiteral("%1: marker %2").arg(file).arg(marker, 2, 16)));
        // The program works in sRGB (a picture is turned into it on loading); that is the profile.
        QCOMPARE(QImage(path("small/") + file).colorSpace(), QColorSpace(QColorSpace::SRgb));
    }
    // Loading keeps no text, but a picture that still carries some (at its own size, the
    // road that copies the picture as it is) must not pass it on either.
    QBuffer written;
    QVERIFY(written.open(QIODevice::WriteOnly));
    QVERIFY(klvr::imageset::writeJpegResized(source, source.size(), written));
    QVERIFY(!written.data().contains("4711") && !written.data().contains("48.1374"));

    // The set reads back as a job of its own, named by its files.
    ScriptedCorePrompt again;
    // It has a prompt of its own, so the success message from the save above does not count
    // against the check for no messages.
    CKelvaraDoc reopened(m_frame, again);
    QVERIFY(reopened.OnOpenDocument(path("small")));
    QCOMPARE(reopened.original()->size(), QSize(410, 307));
    QCOMPARE(reopened.edited()->size(), QSize(410, 307));
    QVERIFY(sameColour(reopened.edited()->pixel(205, 150), QColor(Qt::darkCyan)));
    QVERIFY(again.messages.empty());
}

void TestImageSet::jpegFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("PNG") << "face.png" << "face.jpg";
    QTest::newRow("JPEG stays") << "face.jpg" << "face.jpg";
    // The extension is recognised in any case and kept as written.
    QTest::newRow("JPEG in capitals stays") << "FACE.JPEG" << "FACE.JPEG";
    QTest::newRow("no extension") << "face" << "face.jpg";
    // Only the part after the last dot is replaced.
    QTest::newRow("dots in the name") << "dr. a.b.tiff" << "dr. a.b.jpg";
}

void TestImageSet::jpegFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(klvr::imageset::jpegFileName(name), file);
}

void TestImageSet::existingFolderAsks_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("yes overwrites") << true;
    QTest::newRow("no cancels") << false;
}

void TestImageSet::existingFolderAsks()
{
    QFETCH(bool, overwrite);
    ScriptedCorePrompt prompt;
    auto doc = openPicture(prompt, "photo.jpg");
    QVERIFY(doc);
    doc->SetModifiedFlag(true);
    // An empty folder is enough to bring up the question; it need not contain a set.
    QVERIFY(QDir(m_dir->path()).mkdir("photo"));
    prompt.setChoices.push_back(choice(m_dir->path(), "photo", {200, 100}, {408, 100}));
    prompt.answers.push_back(overwrite ? klvr::Prompt::Answer::Yes : klvr::Prompt::Answer::No);
    doc->OnSaveImageAs();
    QVERIFY(!prompt.messages.empty());
    QCOMPARE(prompt.messages[0].icon, Icon::Question);
    QCOMPARE(prompt.messages[0].text,
             QStringLiteral("Specified folder '%1' already exists! Do you want to overwrite it?").arg(path("photo")));
    // With Yes the files appear, the flag is cleared and a second message reports success. With No
    // the question remains the only message and the job stays modified.
    QCOMPARE(QFile::exists(path("photo/after-photo.jpg")), overwrite);
    QCOMPARE(doc->IsModified(), !overwrite);
    QCOMPARE(int(prompt.messages.size()), overwrite ? 2 : 1);
}

void TestImageSet::missingParentIsRefused()
{
    ScriptedCorePrompt prompt;
    auto doc = openPicture(prompt, "photo.jpg");
    QVERIFY(doc);
    prompt.setChoices.push_back(choice(path("nowhere"), "photo", {200, 100}, {408, 100}));
    doc->OnSaveImageAs();
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].icon, Icon::Error);
    QCOMPARE(prompt.messages[0].text, QStringLiteral("Unable to create folder '%1'!").arg(path("nowhere/photo")));
    // The missing parent must not be created on the way to the failure.
    QVERIFY(!QFileInfo::exists(path("nowhere")));
    QCOMPARE(doc->pathName(), path("photo.jpg"));
}

void TestImageSet::cancelledDialogWritesNothing()
{
    ScriptedCorePrompt prompt;
    auto doc = openPicture(prompt, "photo.jpg");
    QVERIFY(doc);
    doc->SetModifiedFlag(true);
    // An empty choice stands for a dialog that was cancelled.
    prompt.setChoices.push_back(std::nullopt);
    doc->OnSaveImageAs();
    QCOMPARE(int(prompt.offers.size()), 1);
    QVERIFY(prompt.messages.empty());
    QVERIFY(doc->IsModified());
    // Only folders are counted, since the picture that was opened lies in the same place as a
    // file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);
}

void TestImageSet::saveImageWithoutSetFolderAsks()
{
    ScriptedCorePrompt prompt;
    auto doc = openPicture(prompt, "photo.jpg");
    QVERIFY(doc);
    // The job's path is still that of a single picture, so there is no set folder to write to and
    // Save image has to bring up the Save image as dialog.
    doc->OnSaveImage();
    QCOMPARE(int(prompt.offers.size()), 1);
}

void TestImageSet::saveImageRewritesAtWorkingSize()
{
    ScriptedCorePrompt prompt;
    auto doc = openPicture(prompt, "photo.jpg");
    QVERIFY(doc);
    // Half the working size, so the later save can be told apart: the chosen size holds for this
    // one save, and Save image goes back to 200 x 100 and 408 x 100.
    prompt.setChoices.push_back(choice(m_dir->path(), "set", {100, 50}, {204, 50}));
    doc->OnSaveImageAs();
    QCOMPARE(sizeOf(path("set/after-photo.jpg")), QSize(100, 50));

    // The fill changes the pixels directly, which is why the modified flag is raised by hand
    // afterwards.
    klvr::test::editedOf(*doc).fill(Qt::yellow);
    doc->SetModifiedFlag(true);
    doc->OnSaveImage();
    QCOMPARE(int(prompt.offers.size()), 1);   // no second dialog
    QCOMPARE(int(prompt.messages.size()), 1); // and no message
    QCOMPARE(sizeOf(path("set/before-photo.jpg")), QSize(200, 100));
    QCOMPARE(sizeOf(path("set/after-photo.jpg")), QSize(200, 100));
    QCOMPARE(sizeOf(path("set/combined-photo.jpg")), QSize(408, 100));
    QVERIFY(sameColour(QImage(path("set/after-photo.jpg")).pixel(100, 50), QColor(Qt::yellow)));
    QVERIFY(!doc->IsModified());
}

void TestImageSet::blockedFileKeepsTheOldSet()
{
    ScriptedCorePrompt prompt;
    auto doc = openPicture(prompt, "photo.jpg");
    QVERIFY(doc);
    prompt.setChoices.push_back(choice(m_dir->path(), "set", {200, 100}, {408, 100}));
    doc->OnSaveImageAs();
    const QByteArray before = readBytes(path("set/before-photo.jpg"));
    const QByteArray after = readBytes(path("set/after-photo.jpg"));
    QVERIFY(!before.isEmpty());
    // The combined file's place is taken by a folder: the encoder cannot write it.
    QVERIFY(QFile::remove(path("set/combined-photo.jpg")));
    QVERIFY(QDir(path("set")).mkdir("combined-photo.jpg"));

    // A new colour makes the comparison of the after file meaningful: had the new set replaced it,
    // its bytes would differ.
    klvr::test::editedOf(*doc).fill(Qt::yellow);
    doc->SetModifiedFlag(true);
    doc->OnSaveImage();
    // The first message is the success of the save at the start, the second the failure under
    // test.
    QCOMPARE(int(prompt.messages.size()), 2);
    QCOMPARE(prompt.messages[1].icon, Icon::Error);
    QVERIFY2(prompt.messages[1].text.startsWith(
                 QStringLiteral("Unable to save the file '%1':").arg(path("set/combined-photo.jpg"))),
             qPrintable(prompt.messages[1].text));
    QVERIFY(!prompt.messages[1].text.contains("successfully"));
    QVERIFY(doc->IsModified());
    // Nothing of the new set replaced the old one, and no staged file is left behind.
    QCOMPARE(readBytes(path("set/before-photo.jpg")), before);
    QCOMPARE(readBytes(path("set/after-photo.jpg")), after);
    // The folder in the combined file's place is not counted as a file, which leaves the old
    // before and after files.
    QCOMPARE(QDir(path("set")).entryList(QDir::Files).size(), 2);
}

void TestImageSet::readOnlyFolderReportsFailure()
{
    if (geteuid() == 0)
        QSKIP("file permissions do not bind the superuser (blockedFileKeepsTheOldSet covers the failure)");
    ScriptedCorePrompt prompt;
    auto doc = openPicture(prompt, "photo.jpg");
    QVERIFY(doc);
    prompt.setChoices.push_back(choice(m_dir->path(), "set", {200, 100}, {408, 100}));
    doc->OnSaveImageAs();
    const QByteArray before = readBytes(path("set/before-photo.jpg"));
    // The owner may still list and enter the folder but cannot create, rename or remove anything
    // in it.
    QVERIFY(QFile::setPermissions(path("set"), QFile::ReadOwner | QFile::ExeOwner));
    doc->SetModifiedFlag(true);
    doc->OnSaveImage();
    // Restored before the checks, because a failing check leaves the function at once and the
    // temporary folder could then not be emptied.
    QFile::setPermissions(path("set"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(int(prompt.messages.size()), 2);
    QCOMPARE(prompt.messages[1].icon, Icon::Error);
    // One message has to name all three files, not just the first that failed.
    for (const char* file : {"before-photo.jpg", "after-photo.jpg", "combined-photo.jpg"})
        QVERIFY(prompt.messages[1].text.contains(path("set/") + file));
    QVERIFY(doc->IsModified());
    QCOMPARE(readBytes(path("set/before-photo.jpg")), before);
}

void TestImageSet::reopen_data()
{
    QTest::addColumn<QStringList>("files"); // name=colour; the first "before" and "after" in order count
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("originalColour");
    QTest::addColumn<QColor>("editedColour");
    QTest::newRow("set of photo.jpg")
        << QStringList{"before-photo.jpg=red", "after-photo.jpg=blue", "combined-photo.jpg=green"} << "photo.jpg"
        << QColor(Qt::red) << QColor(Qt::blue);
    // The job takes its name from the after file, not from the before file.
    QTest::newRow("before-a and after-b") << QStringList{"before-a.jpg=red", "after-b.jpg=blue"} << "b.jpg"
                                          << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("case-insensitive") << QStringList{"BEFORE-X.JPG=red", "After-Y.Jpg=blue"} << "Y.Jpg"
                                      << QColor(Qt::red) << QColor(Qt::blue);
    // The files are created out of order, and the green ones would show if the order of creation
    // counted. a comes before c and b before z.
    QTest::newRow("first in alphabetical order")
        << QStringList{"before-c.jpg=green", "before-a.jpg=red", "after-z.jpg=green", "after-b.jpg=blue"} << "b.jpg"
        << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("png set through the fall-back")
        << QStringList{"before-photo.png=red", "after-photo.png=blue", "combined-photo.png=green"} << "photo.png"
        << QColor(Qt::red) << QColor(Qt::blue);
    // before-a.txt comes first in order but holds no picture, so the search goes on to
    // before-b.png.
    QTest::newRow("fall-back skips what does not decode")
        << QStringList{"before-a.txt=text", "before-b.png=red", "after-b.png=blue"} << "b.png" << QColor(Qt::red)
        << QColor(Qt::blue);
    // The .png files come first alphabetically and decode as well, yet the .jpg files are taken.
    QTest::newRow(".jpg wins over the fall-back")
        << QStringList{"before-a.png=green", "before-z.jpg=red", "after-a.png=green", "after-z.jpg=blue"} << "z.jpg"
        << QColor(Qt::red) << QColor(Qt::blue);
}

void TestImageSet::reopen()
{
    QFETCH(QStringList, files);
    QFETCH(QString, name);
    QFETCH(QColor, originalColour);
    QFETCH(QColor, editedColour);
    QVERIFY(QDir(m_dir->path()).mkdir("set"));
    for (const QString& entry : files) {
        // An entry such as before-a.jpg=red is split at the equals sign into the file name and the
        // colour, or the word text for a file that is no picture. Pictures are written as JPEG
        // data even under a .png name, so the png rows also need a decoder that goes by content.
        const QString file = path("set/" + entry.section('=', 0, 0));
        const QString colour = entry.section('=', 1);
        if (colour == "text")
            QVERIFY(klvr::test::writeBytes(file, "not a picture"));
        else
            QVERIFY(klvr::test::writePicture(filled(120, 90, QColor(colour)), file, "jpeg"));
    }
    ScriptedCorePrompt prompt;
    // A low start value, so that the 120 checked below must come from opening the set and cannot
    // be left over from an earlier row.
    m_frame.SetBrushSizeMax(1);
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(doc.OnOpenDocument(path("set")));
    QVERIFY(prompt.messages.empty());
    QCOMPARE(doc.name(), name);
    QCOMPARE(doc.pathName(), path("set"));
    QCOMPARE(doc.title(), QStringLiteral("set"));
    QVERIFY(!doc.IsModified());
    QCOMPARE(doc.original()->size(), QSize(120, 90));
    QVERIFY(sameColour(doc.original()->pixel(60, 45), originalColour));
    QVERIFY(sameColour(doc.edited()->pixel(60, 45), editedColour));
    // Further warping starts from the edited picture, so a reopened set continues from its after
    // picture and not from the before one.
    QVERIFY(sameColour(doc.warpSource()->pixel(60, 45), editedColour));
    QCOMPARE(m_frame.brushSizeMax(), 120);
    // One column more than the picture's 120 pixels, so that the mesh has a point on both outer
    // edges.
    QCOMPARE(doc.mesh()->columns(), 121);
    // A fresh mesh, and Reset returns to the before picture.
    doc.OnReset();
    QVERIFY(sameColour(doc.edited()->pixel(60, 45), originalColour));
}

void TestImageSet::reopenErrors_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("message");
    QTest::newRow("no before") << QStringList{"after-a.jpg", "combined-a.jpg"} << "Unable to find BEFORE image in '%1'";
    QTest::newRow("no after") << QStringList{"before-a.jpg"} << "Unable to find AFTER image in '%1'";
    QTest::newRow("empty folder") << QStringList{} << "Unable to find BEFORE image in '%1'";
    // The member that failed is named, with its reason.
    QTest::newRow("before does not decode") << QStringList{"before-a.jpg=text", "after-a.jpg"}
                                            << "Error while loading files from '%1'\n%1/before-a.jpg: Unsupported picture format!";
    QTest::newRow("after does not decode") << QStringList{"before-a.jpg", "after-a.jpg=text"}
                                           << "Error while loading files from '%1'\n%1/after-a.jpg: Unsupported picture format!";
    // The after picture is fine here. With no readable before picture the result is the same as
    // when there is none at all.
    QTest::newRow("fall-back finds no picture") << QStringList{"before-a.txt=text", "after-a.png"}
                                                << "Unable to find BEFORE image in '%1'";
}

void TestImageSet::reopenErrors()
{
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    QVERIFY(QDir(m_dir->path()).mkdir("set"));
    for (const QString& entry : files) {
        // An entry without an equals sign comes back whole and is written as a real picture.
        const QString file = path("set/" + entry.section('=', 0, 0));
        if (entry.endsWith("=text"))
            QVERIFY(klvr::test::writeBytes(file, "not a picture"));
        else
            QVERIFY(klvr::test::writePicture(filled(40, 30, Qt::red), file, file.endsWith("png") ? "png" : "jpeg"));
    }
    ScriptedCorePrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(!doc.OnOpenDocument(path("set")));
    QVERIFY(!doc.isLoaded());
    // A failure is reported once, even where both members are missing, as in the empty folder.
    QCOMPARE(int(prompt.messages.size()), 1);
    QCOMPARE(prompt.messages[0].icon, Icon::Error);
    // arg() replaces each %1 in the text, so the folder is filled in both in the first line and in
    // the path of the failed member.
    QCOMPARE(prompt.messages[0].text, message.arg(path("set")));
}

void TestImageSet::afterIsStretchedToBefore()
{
    QVERIFY(QDir(m_dir->path()).mkdir("set"));
    // A square picture beside one of 4 to 3, so matching sizes can only come from stretching
    // without regard to the proportions.
    QImage after = filled(100, 100, Qt::blue);
    after.setPixel(99, 99, qRgb(255, 255, 0));
    QVERIFY(klvr::test::writePicture(filled(1640, 1230, Qt::red), path("set/before-a.jpg"), "jpeg"));
    QVERIFY(klvr::test::writePicture(after, path("set/after-a.jpg"), "jpeg"));
    ScriptedCorePrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(doc.OnOpenDocument(path("set")));
    // The before picture is first brought within the limit of 820, from 1640 x 1230, and the after
    // picture then has to match that size, not the size in the file.
    QCOMPARE(doc.original()->size(), QSize(820, 615));
    QCOMPARE(doc.edited()->size(), QSize(820, 615));
    QCOMPARE(doc.warpSource()->size(), QSize(820, 615));
    QVERIFY(sameColour(doc.edited()->pixel(400, 300), QColor(Qt::blue)));
}

void TestImageSet::reopenedSetSavesUnderItsName()
{
    QVERIFY(QDir(m_dir->path()).mkdir("set"));
    QVERIFY(klvr::test::writePicture(filled(60, 40, Qt::red), path("set/before-a.jpg"), "jpeg"));
    // The names differ on purpose: the job is called b.jpg after this file, and the save below
    // uses that name for all three members.
    QVERIFY(klvr::test::writePicture(filled(60, 40, Qt::blue), path("set/after-b.jpg"), "jpeg"));
    ScriptedCorePrompt prompt;
    CKelvaraDoc doc(m_frame, prompt);
    QVERIFY(doc.OnOpenDocument(path("set")));
    doc.OnSaveImage();
    QVERIFY(prompt.offers.empty());
    QVERIFY(prompt.messages.empty());
    // before-b.jpg is new, while before-a.jpg stays in the folder, since saving does not remove
    // members with other names.
    for (const char* file : {"before-b.jpg", "after-b.jpg", "combined-b.jpg", "before-a.jpg"})
        QVERIFY2(isJpeg(path("set/") + file), file);
    // 60 + 8 + 60 = 128 columns at the working height of 40.
    QCOMPARE(sizeOf(path("set/combined-b.jpg")), QSize(128, 40));
}

void TestImageSet::closeQuestion_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("mayClose");
    // The answer queued for this row would refuse to close, so the row also fails if the question
    // is asked after all.
    QTest::newRow("unmodified closes without a question") << false << false << 0 << true;
    QTest::newRow("modified, Yes quit") << true << true << 1 << true;
    QTest::newRow("modified, Go back") << true << false << 1 << false;
}

void TestImageSet::closeQuestion()
{
    QFETCH(bool, modified);
    QFETCH(bool, answer);
    QFETCH(int, questions);
    QFETCH(bool, mayClose);
    ScriptedCorePrompt prompt;
    auto doc = openPicture(prompt, "photo.jpg");
    QVERIFY(doc);
    doc->SetModifiedFlag(modified);
    prompt.closeAnswers.push_back(answer);
    // True means that the document may be closed.
    QCOMPARE(doc->SaveModified(), mayClose);
    QCOMPARE(prompt.closeQuestions, questions);
    // The question names the job.
    QCOMPARE(prompt.closeTitles, questions ? QStringList{QStringLiteral("photo.jpg")} : QStringList{});
    QCOMPARE(doc->IsModified(), modified); // nothing is saved or cleared either way
}

// Supplies main() with the application object that drawing text needs. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestImageSet)
#include "test_imageset.moc"

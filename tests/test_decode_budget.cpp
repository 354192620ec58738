// What opening a picture file may cost, whatever its header claims: picture bombs (small files
// whose header states a huge picture, above all JPEG files whose decoder keeps the whole
// picture's coefficients) are refused before decoding, with their size named, and no run of
// the tool or the program takes more than 400 MB for one. Each case runs the real program as
// its own process, under a data limit the unbounded decoders went far past, and its peak
// resident memory is read from the system.
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "document/DecoderMemory.h"
#include "document/PictureLoader.h"
#include "document/PngWithoutText.h"
#include "support/Fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer reserves and keeps memory of its own: neither a data limit nor a
// resident peak says anything about the program there.
constexpr bool kMeasured = false;
#else
constexpr bool kMeasured = true;
#endif

constexpr long kPeakLimitKb = 400 * 1000;        // 400 MB
constexpr rlim_t kDataLimit = 1200ull * 1000 * 1000; // what any run may at most map

enum class Kind { Baseline, Progressive, Arithmetic, ArithmeticProgressive, NonInterleaved };

// A small real JPEG of `kind` whose frame header states `size`: the decoder believes the
// header and finds the data end early.
QByteArray jpegBomb(Kind kind, QSize size)
{
    QImage picture(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 5, y * 7, (x * y) % 256));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(75);
    writer.setProgressiveScanWrite(kind == Kind::Progressive || kind == Kind::ArithmeticProgressive);
    if (!writer.write(picture))
        return {};
    QByteArray bytes = buffer.data();
    for (qsizetype i = 2; i + 9 < bytes.size(); ++i) {
        const uchar marker = uchar(bytes[i + 1]);
        if (uchar(bytes[i]) != 0xFF || (marker != 0xC0 && marker != 0xC2))
            continue;
        if (kind == Kind::Arithmetic)
            bytes[i + 1] = char(0xC9);
        if (kind == Kind::ArithmeticProgressive)
            bytes[i + 1] = char(0xCA);
        bytes[i + 5] = char(size.height() >> 8);
        bytes[i + 6] = char(size.height() & 0xFF);
        bytes[i + 7] = char(size.width() >> 8);
        bytes[i + 8] = char(size.width() & 0xFF);
        break;
    }
    if (kind == Kind::NonInterleaved) {
        // The first scan carries the first component alone; the rest would follow.
        const qsizetype sos = bytes.indexOf(QByteArray("\xFF\xDA", 2));
        const int count = uchar(bytes[sos + 4]);
        const int length = 6 + 2 * 1;
        QByteArray scan("\xFF\xDA", 2);
        scan += char(0);
        scan += char(length);
        scan += char(1);
        scan += bytes.mid(sos + 5, 2);
        scan += bytes.mid(sos + 5 + 2 * count, 3);
        bytes = bytes.left(sos) + scan + bytes.mid(sos + 2 + ((uchar(bytes[sos + 2]) << 8) | uchar(bytes[sos + 3])));
    }
    return bytes;
}

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Baseline: return "baseline";
    case Kind::Progressive: return "progressive";
    case Kind::Arithmetic: return "arithmetic";
    case Kind::ArithmeticProgressive: return "arithmetic progressive";
    case Kind::NonInterleaved: return "baseline, one component a scan";
    }
    return "";
}

// One run of a program as its own process: exit code (-1 when it did not end by itself), its
// resident peak in kilobytes, the time it took and its standard error.
struct Measured {
    int exitCode = -1;
    long peakKb = 0;
    qint64 milliseconds = 0;
    QByteArray err;
};

Measured runMeasured(const QString& program, const QStringList& arguments, const QByteArray& home, rlim_t dataLimit,
                     std::chrono::milliseconds deadline = std::chrono::minutes(5))
{
    QTemporaryDir scratch;
    const QByteArray errPath = QFile::encodeName(scratch.filePath("err"));
    std::vector<QByteArray> bytes = {QFile::encodeName(program)};
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child == 0) {
        const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        ::setenv("HOME", home.constData(), 1);
        ::setenv("XDG_CONFIG_HOME", home.constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("CUPS_SERVER", (home + "/no-such-server").constData(), 1);
        if (kMeasured && dataLimit) {
            const rlimit limit{dataLimit, dataLimit};
            ::setrlimit(RLIMIT_DATA, &limit);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Measured result;
    int status = 0;
    rusage usage = {};
    // A run that has not ended by the deadline is stopped: its peak so far still counts.
    pid_t ended = 0;
    while (child > 0 && (ended = ::wait4(child, &status, WNOHANG, &usage)) == 0) {
        if (timer.elapsed() > deadline.count()) {
            ::kill(child, SIGKILL);
            ended = ::wait4(child, &status, 0, &usage);
            break;
        }
        ::usleep(20000);
    }
    if (ended == child) {
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.peakKb = usage.ru_maxrss;
    }
    result.milliseconds = timer.elapsed();
    QFile err(scratch.filePath("err"));
    if (err.open(QIODevice::ReadOnly))
        result.err = err.readAll();
    return result;
}

// zlib's check of the PNG chunks the tests make.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray out;
    const quint32 length = quint32(data.size());
    for (int shift : {24, 16, 8, 0})
        out += char((length >> shift) & 0xFF);
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    const quint32 crc = crc32(body);
    for (int shift : {24, 16, 8, 0})
        out += char((crc >> shift) & 0xFF);
    return out;
}

// `png` with text chunks put in after its header: each unpacks to `textBytes` bytes.
QByteArray withTextChunks(const QByteArray& png, qsizetype textBytes)
{
    const QByteArray text(textBytes, 'a');
    QByteArray packed = qCompress(text, 9).mid(4); // the zlib stream, without Qt's length
    const QByteArray ztxt = chunk("zTXt", QByteArray("Comment\0\0", 9) + packed);
    const QByteArray itxt = chunk("iTXt", QByteArray("Title\0\1\0\0\0", 10) + packed);
    const QByteArray plain = chunk("tEXt", QByteArray("Author\0", 7) + QByteArray(1000, 'b'));
    const qsizetype afterHeader = 8 + 25; // the signature and the IHDR chunk
    const qsizetype end = png.size() - 12; // the IEND chunk
    return png.left(afterHeader) + ztxt + plain + itxt + png.mid(afterHeader, end - afterHeader) + ztxt + png.mid(end);
}

} // namespace

class TestDecodeBudget : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void jpegBombs_data();
    void jpegBombs();
    void coefficientBytesFromTheHeader_data();
    void coefficientBytesFromTheHeader();
    void pngTextIsNeverUnpacked();
    void pngWithoutTextKeepsThePicture_data();
    void pngWithoutTextKeepsThePicture();
    void lackOfMemoryIsToldAsSuch_data();
    void lackOfMemoryIsToldAsSuch();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestDecodeBudget::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath("home"));
}

void TestDecodeBudget::jpegBombs_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("claimed");
    QTest::addColumn<QString>("how"); // print, export (of a set of two), klvr --print
    QTest::addColumn<bool>("refused");
    for (const Kind kind : {Kind::Progressive, Kind::ArithmeticProgressive, Kind::NonInterleaved, Kind::Arithmetic,
                            Kind::Baseline}) {
        for (const int side : {14000, 30000, 40000, 65535}) {
            // Whole-picture coefficients (4:2:0, two bytes a sample and a half) go past the
            // limit from 14000 on; a picture opened alone and decoded row by row is decoded at
            // 1/8 of each side, which passes up to 8192 x 8192 pixels of 4 bytes (sides up to
            // 61960), while set members are decoded whole.
            const bool whole = kind == Kind::Progressive || kind == Kind::ArithmeticProgressive
                || kind == Kind::NonInterleaved;
            for (const char* how : {"print", "export", "klvr --print"}) {
                const bool set = QByteArray(how) == "export";
                const bool program = QByteArray(how) == "klvr --print";
                // An arithmetic-coded picture decoded in full takes long (it is within the
                // limits): the sizes between are left to the other kinds.
                if (kind == Kind::Arithmetic && !set && side != 14000 && side != 65535)
                    continue;
                if (program && ((side != 40000 && side != 65535) || kind == Kind::Arithmetic))
                    continue;
                QTest::addRow("%s %d, %s", kindName(kind), side, how)
                    << int(kind) << QSize(side, side) << how << (whole || set || side > 61960);
            }
        }
    }
}

void TestDecodeBudget::jpegBombs()
{
    QFETCH(int, kind);
    QFETCH(QSize, claimed);
    QFETCH(QString, how);
    QFETCH(bool, refused);
    const QByteArray bomb = jpegBomb(Kind(kind), claimed);
    QVERIFY(!bomb.isEmpty());
    QVERIFY2(bomb.size() < 2000, "a bomb is a small file");
    const QString tag = QString(QTest::currentDataTag()).replace(' ', '_').replace(',', '_');
    const QString folder = path(tag);
    QVERIFY(QDir().mkpath(folder));
    const QString picture = folder + "/bomb.jpg";
    QVERIFY(klvr::test::writeBytes(picture, bomb));

    Measured run;
    QString opened = picture;
    if (how == "print") {
        run = runMeasured(KLVR_TOOL, {"print", picture, folder + "/page.pdf"}, QFile::encodeName(path("home")), kDataLimit);
    } else if (how == "export") {
        // A set folder of two such files.
        QVERIFY(QDir().mkpath(folder + "/set"));
        QVERIFY(klvr::test::writeBytes(folder + "/set/before-bomb.jpg", bomb));
        QVERIFY(klvr::test::writeBytes(folder + "/set/after-bomb.jpg", bomb));
        QVERIFY(QDir().mkpath(folder + "/out"));
        opened = folder + "/set/before-bomb.jpg";
        run = runMeasured(KLVR_TOOL, {"export", folder + "/set", folder + "/out"}, QFile::encodeName(path("home")), kDataLimit);
    } else {
        // The program tells of a refused picture in a message box, which waits for the user:
        // it is stopped after a while, its peak is what counts.
        run = runMeasured(KLVR_PROGRAM, {"--print", picture}, QFile::encodeName(path("home")), kDataLimit,
                          std::chrono::seconds(refused ? 15 : 300));
    }
    qInfo("%s: exit %d, peak %ld MB, %lld ms", QTest::currentDataTag(), run.exitCode, run.peakKb / 1000,
          run.milliseconds);
    if (kMeasured)
        QVERIFY2(run.peakKb < kPeakLimitKb, qPrintable(QString("peak %1 kB").arg(run.peakKb)));
    if (!refused) {
        QVERIFY2(run.exitCode == 0, run.err.constData());
        return;
    }
    if (how == "klvr --print")
        return;
    QCOMPARE(run.exitCode, 1);
    // Past 65500 a side the decoder itself reads no size and refuses the file as unreadable.
    const QString message = claimed.width() > 65500
        ? klvr::loadString(klvr::str::UnsupportedFormat)
        : QStringLiteral("The picture '%1' is too large to open (%2 × %3 pixels).")
              .arg(opened)
              .arg(claimed.width())
              .arg(claimed.height());
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    QVERIFY(!QFile::exists(folder + "/page.pdf"));
    QCOMPARE(QDir(folder + "/out").entryList(QDir::Files), QStringList());
}

void TestDecodeBudget::coefficientBytesFromTheHeader_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("claimed");
    QTest::addColumn<qint64>("bytes");
    // 4:2:0: luma in blocks of 8, rounded up to pairs of blocks; the two chroma planes at half
    // each side; 128 bytes a block.
    const auto yuv420 = [](qint64 w, qint64 h) {
        const auto up = [](qint64 v, qint64 m) { return (v + m - 1) / m * m; };
        const qint64 lumaBlocks = up((w + 7) / 8, 2) * up((h + 7) / 8, 2);
        const qint64 chromaBlocks = ((w + 15) / 16) * ((h + 15) / 16);
        return (lumaBlocks + 2 * chromaBlocks) * 128;
    };
    for (const QSize size : {QSize(48, 32), QSize(14000, 14000), QSize(65535, 65535), QSize(4001, 2999)}) {
        QTest::addRow("progressive %dx%d", size.width(), size.height())
            << int(Kind::Progressive) << size << yuv420(size.width(), size.height());
        QTest::addRow("arithmetic progressive %dx%d", size.width(), size.height())
            << int(Kind::ArithmeticProgressive) << size << yuv420(size.width(), size.height());
        QTest::addRow("one component a scan %dx%d", size.width(), size.height())
            << int(Kind::NonInterleaved) << size << yuv420(size.width(), size.height());
        QTest::addRow("baseline %dx%d", size.width(), size.height()) << int(Kind::Baseline) << size << qint64(0);
        QTest::addRow("arithmetic %dx%d", size.width(), size.height()) << int(Kind::Arithmetic) << size << qint64(0);
    }
}

void TestDecodeBudget::coefficientBytesFromTheHeader()
{
    QFETCH(int, kind);
    QFETCH(QSize, claimed);
    QFETCH(qint64, bytes);
    QByteArray jpeg = jpegBomb(Kind(kind), claimed);
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(buffer.seek(5));
    QCOMPARE(klvr::jpegCoefficientBytes(buffer), bytes);
    QCOMPARE(buffer.pos(), qint64(5)); // put back
}

void TestDecodeBudget::pngTextIsNeverUnpacked()
{
    // 100 MB of text in each of three chunks, in a file of a few hundred kilobytes.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QVERIFY(QImageWriter(&png, "png").write(klvr::test::filled(300, 200, Qt::darkGreen)));
    const QByteArray bytes = withTextChunks(png.data(), 100'000'000);
    QVERIFY(bytes.size() < 2'000'000);
    QVERIFY(klvr::test::writeBytes(path("text.png"), bytes));
    const Measured run = runMeasured(KLVR_TOOL, {"print", path("text.png"), path("text.pdf")},
                                     QFile::encodeName(path("home")), kDataLimit);
    qInfo("PNG with 300 MB of text: exit %d, peak %ld MB, %lld ms", run.exitCode, run.peakKb / 1000, run.milliseconds);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    if (kMeasured)
        QVERIFY2(run.peakKb < 150 * 1000, qPrintable(QString("peak %1 kB").arg(run.peakKb)));
}

void TestDecodeBudget::pngWithoutTextKeepsThePicture_data()
{
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<qsizetype>("textBytes");
    QTest::newRow("plain, small text") << false << qsizetype(10);
    QTest::newRow("plain, 1 MB of text") << false << qsizetype(1'000'000);
    QTest::newRow("interlaced, 1 MB of text") << true << qsizetype(1'000'000);
}

void TestDecodeBudget::pngWithoutTextKeepsThePicture()
{
    QFETCH(bool, interlaced);
    QFETCH(qsizetype, textBytes);
    QImage picture(61, 37, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 4, y * 6, x ^ y, 128 + x));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QImageWriter writer(&png, "png");
    writer.setProgressiveScanWrite(interlaced);
    QVERIFY(writer.write(picture));
    QByteArray bytes = withTextChunks(png.data(), textBytes);
    QBuffer file(&bytes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(klvr::PngWithoutText::isPng(file));
    klvr::PngWithoutText filtered(file);
    QVERIFY(filtered.open(QIODevice::ReadOnly));
    // Exactly the chunks of the PNG as written, in their order.
    QCOMPARE(filtered.size(), png.data().size());
    QCOMPARE(filtered.readAll(), png.data());
    QVERIFY(filtered.seek(0));
    QImageReader reader(&filtered);
    QCOMPARE(reader.size(), picture.size());
    QCOMPARE(reader.read().convertToFormat(QImage::Format_ARGB32), picture);
}

void TestDecodeBudget::lackOfMemoryIsToldAsSuch_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("TIFF") << "tiff";
    QTest::newRow("PNG") << "png";
}

void TestDecodeBudget::lackOfMemoryIsToldAsSuch()
{
    if (!kMeasured)
        QSKIP("a data limit cannot hold under the address sanitizer");
    QFETCH(QString, format);
    // Well inside the decode limit, but more than the system lets the run have.
    const QString picture = path("large." + format);
    QImageWriter writer(picture, format.toLatin1());
    writer.setCompression(1);
    QVERIFY(writer.write(klvr::test::filled(5000, 4000, Qt::blue)));
    const Measured run = runMeasured(KLVR_TOOL, {"print", picture, path("large.pdf")}, QFile::encodeName(path("home")),
                                     rlim_t(60) * 1000 * 1000);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(
                 QStringLiteral("There is not enough memory to open the picture '%1'.").arg(picture)),
             run.err.constData());
}

QTEST_MAIN(TestDecodeBudget)
#include "test_decode_budget.moc"

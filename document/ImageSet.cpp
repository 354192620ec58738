#include "document/ImageSet.h"

#include "common/CheckedDevice.h"
#include "common/RegularFile.h"
#include "common/StagedFile.h"
#include "document/JpegEncoder.h"
#include "document/PictureFit.h"
#include "document/PictureLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QColorSpace>
#include <QImageWriter>

#include <array>
#include <memory>

namespace klvr::imageset {
namespace {

const QLatin1String kBefore("before-");
const QLatin1String kAfter("after-");
const QLatin1String kCombined("combined-");

// The folder's files, in alphabetical order whatever the file system lists first. A
// replacement of the set that was cut short is finished or undone first, and the files a
// killed writer left are removed (or, held by a running writer, passed over).
QStringList filesOf(const QString& folder)
{
    StagedFile::finishInterruptedReplacement(folder);
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    const QDir dir(folder);
    files.removeIf([&dir](const QString& file) {
        if (!StagedFile::isLeftoverName(file))
            return false;
        if (file.startsWith(kBefore, Qt::CaseInsensitive) || file.startsWith(kAfter, Qt::CaseInsensitive)
            || file.startsWith(kCombined, Qt::CaseInsensitive))
            StagedFile::removeLeftovers(dir.filePath(file.chopped(11)));
        return true;
    });
    return files;
}

// The longest name a file may have on the system, in bytes.
constexpr int kMaxNameBytes = 255;


// The largest side a JPEG file can describe.
constexpr int kMaxJpegSide = 65500;

// The file for `prefix`: the first "<prefix>*.jpg", else the first "<prefix>*" that decodes.
// Empty when there is none.
QString findMember(const QString& folder, const QStringList& files, QLatin1String prefix)
{
    for (const QString& file : files) {
        if (file.startsWith(prefix, Qt::CaseInsensitive) && file.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            return file;
    }
    const QDir dir(folder);
    for (const QString& file : files) {
        if (!file.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        QFile device(dir.filePath(file));
        if (openRegularFile(device) && QImageReader(&device).canRead())
            return file;
    }
    return {};
}

} // namespace

QString namePart(const QString& jobName)
{
    qsizetype start = 0;
    for (qsizetype i = jobName.size(); i > 0; --i) {
        const QChar c = jobName.at(i - 1);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':')) {
            start = i;
            break;
        }
    }
    QString name = jobName.mid(start, 255);
    // A name from a file may hold anything; control characters (a NUL would cut the file
    // name short) become '_', and so does half a surrogate pair, which no file name can
    // carry: the name listed is then the name written.
    for (qsizetype i = 0; i < name.size(); ++i) {
        QChar& c = name[i];
        const bool paired = c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        if (paired) {
            ++i;
            continue;
        }
        if (c.category() == QChar::Other_Control || c.isSurrogate())
            c = QLatin1Char('_');
    }
    return name;
}

QString suggestedFolderName(const QString& jobName)
{
    const QString name = namePart(jobName);
    return name.size() <= 4 ? QString() : name.left(name.size() - 4);
}

bool writeJpegResized(const QImage& picture, QSize size, QIODevice& device, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (size.isEmpty() || picture.isNull())
        return fail(QCoreApplication::translate("klvr", "a picture of %1 x %2 pixels cannot be made").arg(size.width()).arg(size.height()));
    if (size.width() > kMaxJpegSide || size.height() > kMaxJpegSide)
        return fail(QCoreApplication::translate("klvr", "a JPEG file holds at most %1 x %1 pixels, not %2 x %3")
                        .arg(kMaxJpegSide).arg(size.width()).arg(size.height()));
    const QImage resized = fitPicture(picture, size.width(), size.height());
    if (resized.isNull())
        return fail(QCoreApplication::translate("klvr", "there is not enough memory for a picture of %1 x %2 pixels").arg(size.width()).arg(size.height()));
    // Only the pixels and their colour profile go into the file: the encoder would write the
    // source's text (comments, dates, anything a camera put there) as well. Pictures are sRGB
    // once loaded, so that is the profile where the picture names none.
    QImage bare(resized.constBits(), resized.width(), resized.height(), resized.bytesPerLine(), resized.format());
    bare.setColorSpace(resized.colorSpace().isValid() ? resized.colorSpace() : QColorSpace(QColorSpace::SRgb));
    // The encoder does not notice a write the device took only in part.
    CheckedDevice checked(device);
    QString encoderReason;
    bool written;
    if (directlyEncodable(bare)) {
        written = encodeJpeg(bare, kJpegQuality, checked, &encoderReason);
    } else {
        QImageWriter writer(&checked, "jpeg");
        writer.setQuality(kJpegQuality);
        written = writer.write(bare);
        encoderReason = writer.errorString();
    }
    if (written && !checked.failed())
        return true;
    return fail(checked.failed() ? checked.reason() : encoderReason);
}

QString jpegFileName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe"))
        return name;
    return (dot < 0 ? name : name.left(dot)) + QLatin1String(".jpg");
}

WriteResult writeSet(const QString& folder, const QString& name, const SetPictures& pictures)
{
    const QDir dir(folder);
    WriteResult result;
    const QString fileName = jpegFileName(name);
    result.files = {dir.filePath(kBefore + fileName), dir.filePath(kAfter + fileName), dir.filePath(kCombined + fileName)};
    const std::array<const QImage*, 3> sources = {&pictures.original, &pictures.edited, &pictures.combined};
    const std::array<QSize, 3> sizes = {
        pictures.size.isValid() ? pictures.size : pictures.original.size(),
        pictures.size.isValid() ? pictures.size : pictures.edited.size(),
        pictures.combinedSize.isValid() ? pictures.combinedSize : pictures.combined.size()};

    // Said before anything is written: a name the folder cannot hold.
    for (const QString& file : result.files) {
        if (QFile::encodeName(QFileInfo(file).fileName()).size() > kMaxNameBytes) {
            result.failures.push_back({file, QCoreApplication::translate("klvr", "the name is too long: a file name holds at most %1 bytes; give the job a shorter name").arg(kMaxNameBytes)});
            return result;
        }
    }
    StagedFile::finishInterruptedReplacement(folder);
    std::array<std::unique_ptr<StagedFile>, 3> staged;
    std::array<QString, 3> reasons;
    const auto stage = [&](std::size_t i) {
        staged[i] = std::make_unique<StagedFile>(result.files[int(i)]);
        if (!staged[i]->open())
            reasons[i] = staged[i]->errorString();
        else if (writeJpegResized(*sources[i], sizes[i], *staged[i], &reasons[i]) && !staged[i]->finish())
            reasons[i] = staged[i]->errorString();
    };
    // One after the other: a disk that fills up fills up for the later files.
    for (std::size_t i = 0; i < staged.size(); ++i)
        stage(i);
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (!reasons[i].isEmpty())
            result.failures.push_back({result.files[int(i)], reasons[i]});
    }
    if (!result.ok())
        return result; // the staged files are discarded; the old set stays whole
    // All three take their places, or the earlier set is put back whole.
    QString failed;
    QString reason;
    const std::array<StagedFile*, 3> files = {staged[0].get(), staged[1].get(), staged[2].get()};
    if (!StagedFile::commitAll(files, &failed, &reason)) {
        result.failures.push_back({failed, reason});
        for (const QString& file : result.files) {
            if (file != failed)
                result.failures.push_back({file, QCoreApplication::translate("klvr", "not replaced, since another file of the set failed.")});
        }
    }
    return result;
}

ReadResult readSet(const QString& folder, int maxImageSize)
{
    ReadResult result;
    const QStringList files = filesOf(folder);
    const QString before = findMember(folder, files, kBefore);
    if (before.isEmpty()) {
        result.error = ReadResult::Error::NoBefore;
        return result;
    }
    const QString after = findMember(folder, files, kAfter);
    if (after.isEmpty()) {
        result.error = ReadResult::Error::NoAfter;
        return result;
    }
    const QDir dir(folder);
    result.beforeFile = dir.filePath(before);
    result.afterFile = dir.filePath(after);
    // The after file names the job, as the last one found.
    result.name = after.mid(kAfter.size());

    // Members are decoded under the limits of a picture opened alone; the first that fails
    // is named with its reason.
    const auto failed = [&result](const QString& file, const LoadedPicture& picture) {
        result.error = ReadResult::Error::Undecodable;
        result.failedFile = file;
        result.failure = picture;
        return result;
    };
    LoadedPicture beforePicture = decodeStoredPicture(result.beforeFile);
    if (beforePicture.status != LoadedPicture::Status::Loaded)
        return failed(result.beforeFile, beforePicture);
    int w = beforePicture.picture.width();
    int h = beforePicture.picture.height();
    FitToMaxImageSize(w, h, maxImageSize);
    if (w <= 0 || h <= 0)
        return failed(result.beforeFile, {LoadedPicture::Status::Unsupported, {}, beforePicture.size});
    result.original = fitPicture(beforePicture.picture, w, h);
    beforePicture.picture = QImage(); // one large picture at a time
    if (result.original.isNull())
        return failed(result.beforeFile, {LoadedPicture::Status::OutOfMemory, {}, beforePicture.size});
    const LoadedPicture afterPicture = decodeStoredPicture(result.afterFile);
    if (afterPicture.status != LoadedPicture::Status::Loaded)
        return failed(result.afterFile, afterPicture);
    result.edited = fitPicture(afterPicture.picture, w, h);
    if (result.edited.isNull())
        return failed(result.afterFile, {LoadedPicture::Status::OutOfMemory, {}, afterPicture.size});
    return result;
}

} // namespace klvr::imageset

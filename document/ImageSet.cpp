#include "document/ImageSet.h"

#include "document/PictureFit.h"
#include "document/PictureLoader.h" // fitPicture

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <array>
#include <memory>

namespace klvr::imageset {
namespace {

const QLatin1String kBefore("before-");
const QLatin1String kAfter("after-");
const QLatin1String kCombined("combined-");

// The folder's files, in alphabetical order whatever the file system lists first.
QStringList filesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

QImage decode(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read();
}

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
        if (file.startsWith(prefix, Qt::CaseInsensitive) && QImageReader(dir.filePath(file)).canRead())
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
    return jobName.mid(start, 255);
}

QString suggestedFolderName(const QString& jobName)
{
    const QString name = namePart(jobName);
    return name.size() <= 4 ? QString() : name.left(name.size() - 4);
}

bool writeJpegResized(const QImage& picture, QSize size, QIODevice& device, QString* reason)
{
    if (size.isEmpty() || picture.isNull()) {
        if (reason)
            *reason = QStringLiteral("a picture of %1 x %2 pixels cannot be made").arg(size.width()).arg(size.height());
        return false;
    }
    const QImage resized = fitPicture(picture, size.width(), size.height());
    QImageWriter writer(&device, "jpeg");
    writer.setQuality(kJpegQuality);
    if (writer.write(resized))
        return true;
    if (reason)
        *reason = device.errorString().isEmpty() ? writer.errorString() : device.errorString();
    return false;
}

WriteResult writeSet(const QString& folder, const QString& name, const SetPictures& pictures)
{
    const QDir dir(folder);
    WriteResult result;
    result.files = {dir.filePath(kBefore + name), dir.filePath(kAfter + name), dir.filePath(kCombined + name)};
    const std::array<const QImage*, 3> sources = {&pictures.original, &pictures.edited, &pictures.combined};
    const std::array<QSize, 3> sizes = {
        pictures.size.isValid() ? pictures.size : pictures.original.size(),
        pictures.size.isValid() ? pictures.size : pictures.edited.size(),
        pictures.combinedSize.isValid() ? pictures.combinedSize : pictures.combined.size()};

    std::array<std::unique_ptr<QSaveFile>, 3> staged;
    for (std::size_t i = 0; i < staged.size(); ++i) {
        staged[i] = std::make_unique<QSaveFile>(result.files[int(i)]);
        QString reason;
        if (!staged[i]->open(QIODevice::WriteOnly))
            reason = staged[i]->errorString();
        else
            writeJpegResized(*sources[i], sizes[i], *staged[i], &reason);
        if (!reason.isEmpty())
            result.failures.push_back({result.files[int(i)], reason});
    }
    if (!result.ok())
        return result; // the staged files are discarded; the old set stays whole
    // A file that cannot take its place stops the rest, so no newer file joins older ones.
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (!result.ok())
            result.failures.push_back(
                {result.files[int(i)],
                 QCoreApplication::translate("klvr", "not replaced, since an earlier file of the set failed.")});
        else if (!staged[i]->commit())
            result.failures.push_back({result.files[int(i)], staged[i]->errorString()});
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

    const QImage beforePicture = decode(result.beforeFile);
    const QImage afterPicture = decode(result.afterFile);
    int w = beforePicture.width();
    int h = beforePicture.height();
    if (!beforePicture.isNull())
        FitToMaxImageSize(w, h, maxImageSize);
    if (beforePicture.isNull() || afterPicture.isNull() || w <= 0 || h <= 0) {
        result.error = ReadResult::Error::Undecodable;
        return result;
    }
    result.original = fitPicture(beforePicture, w, h);
    result.edited = fitPicture(afterPicture, w, h);
    return result;
}

} // namespace klvr::imageset

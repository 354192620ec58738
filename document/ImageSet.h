// Image sets: a folder holding "before-" + N, "after-" + N and "combined-" + N, all JPEG; a set
// is written under N's JPEG name (jpegFileName) and read whatever N's extension. Writing and reading here are shared by the program and klvr-tool.
#pragma once

#include "document/CombinedPicture.h"
#include "document/PictureLoader.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

namespace klvr::imageset {

constexpr int kJpegQuality = 100;

// N: the last component of a job name (after the last '\\', '/' or ':'), at most 255 characters,
// its control characters replaced by '_'.
QString namePart(const QString& jobName);
// The folder name Save image as suggests: N without its last four characters.
QString suggestedFolderName(const QString& jobName);

// One file the set could not write, and why.
struct WriteFailure {
    QString file;
    QString reason;
};

// What writing a set did: the three paths (before, after, combined) and the files that failed.
struct WriteResult {
    QStringList files;
    std::vector<WriteFailure> failures;
    bool ok() const { return failures.empty(); }
};

// What a set is written from. A size left empty means the picture's own size.
struct SetPictures {
    QImage original;
    QImage edited;
    QImage combined;
    QSize size;          // before and after
    QSize combinedSize;
};

// N as the name of JPEG data: its extension, unless already a JPEG one, becomes ".jpg"
// ("face.png" gives "face.jpg", "face" gives "face.jpg").
QString jpegFileName(const QString& name);

// Encodes `picture` resized to `size` (high-quality resampling) as a JPEG of quality 100
// into `device`, with the picture's colour profile and nothing else of its metadata; false with the reason when the size is empty or beyond a JPEG's, memory
// runs out, or the device did not take every byte.
bool writeJpegResized(const QImage& picture, QSize size, QIODevice& device, QString* reason = nullptr);

// Writes the three files of N (under jpegFileName(N)) into the existing `folder`. Each file is first written beside
// its final place and forced to the disk; only when all three were written completely do they
// replace the old files, all or none, so a failure leaves an earlier set as it was.
WriteResult writeSet(const QString& folder, const QString& name, const SetPictures& pictures);

// A set read back: the before and after pictures fitted to the maximum image size (the after
// picture stretched to the before picture's fitted size) and the job name they give.
struct ReadResult {
    enum class Error { None, NoBefore, NoAfter, Undecodable };
    Error error = Error::None;
    QImage original;
    QImage edited;
    QString name;
    QString beforeFile;
    QString afterFile;
    // Undecodable: the member that failed and how (its status and stated size).
    QString failedFile;
    LoadedPicture failure;
};

// Finds "before-*.jpg" and "after-*.jpg" (case-insensitive, the first in alphabetical order);
// when a pattern matches nothing, the first "before-*" / "after-*" file of any extension that
// decodes is taken instead, so sets of jobs named photo.png reopen too.
ReadResult readSet(const QString& folder, int maxImageSize);

} // namespace klvr::imageset

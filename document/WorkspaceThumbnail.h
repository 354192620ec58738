// The small picture a file manager shows for a workspace: the job's edited picture scaled to
// a given length of its long side. Only the header, the edited picture's block and the frame
// state at the end are read; the other blocks are skipped, so a large job costs one picture.
#pragma once

#include <QImage>
#include <QString>

namespace klvr {

namespace thumbnail {
constexpr int kDefaultSide = 256;
constexpr int kMaxSide = 4000;
} // namespace thumbnail

// The edited picture of the workspace at `path`, its long side `longSide` pixels (the short
// side keeps the proportions, at least 1 pixel). A null image with a one-line reason when
// the file is not a regular file or not a sound workspace.
QImage workspaceThumbnail(const QString& path, int longSide, QString* reason = nullptr);

// Writes the thumbnail as a PNG to `output`, which appears only complete and only when the
// workspace was sound; false with a one-line reason otherwise.
bool writeWorkspaceThumbnail(const QString& path, const QString& output, int longSide, QString* reason = nullptr);

} // namespace klvr

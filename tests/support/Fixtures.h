// Small pictures and files made by the tests themselves.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace klvr {
struct WorkspaceContent;
}

namespace klvr::test {

// A picture of w x h filled with `color`.
QImage filled(int w, int h, QColor color);

// Writes `image` to `path` in `format` ("png", "jpg", ...); fails the calling test on error.
bool writePicture(const QImage& image, const QString& path, const char* format, int quality = 95);

// Inserts an EXIF block with the given orientation (1..8) right after a JPEG's start marker.
QByteArray withExifOrientation(const QByteArray& jpeg, int orientation);

bool writeBytes(const QString& path, const QByteArray& bytes);
// The file's bytes; empty when it cannot be read.
QByteArray readBytes(const QString& path);

// A small PNG whose header states w x h pixels (8-bit RGB unless told: colour type 6 is RGBA,
// a bit depth of 16 decodes to 8 bytes a pixel) over a few bytes of image data: a decoder that
// trusts the header allocates w x h before it finds the data short.
QByteArray pngClaiming(int w, int h, int bitDepth = 8, int colourType = 2);

// A w x h job of plain pictures: the edited one `edited`, the three others `picture`, both
// meshes zero and the frame state's brush fitting the width.
WorkspaceContent plainJob(int w, int h, QColor picture, QColor edited);
// The bytes of a workspace file holding `content`.
QByteArray workspaceBytes(const WorkspaceContent& content);

} // namespace klvr::test

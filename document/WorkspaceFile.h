// Workspace files (".klvr"): the whole job and the main frame's state in one byte stream.
//
//   header          ".KLV", uint32 595
//   job name        archive text
//   4 picture blocks  original, edited, warp source: int32 w, int32 h, then the first 3·w·h
//                   bytes of the picture's 24-bit buffer (blue, green, red; rows padded to a
//                   multiple of four bytes)
//   mesh block      int32 columns, rows, reserved, then 8 bytes per vertex
//   picture block   the edited picture of the undo state
//   mesh block      the mesh of the undo state
//   frame state block
//   pixel trailer   (our own, optional) ".KLT", uint32 length, then for each picture block in
//                   file order the buffer bytes the block leaves out when 3·w is not a multiple
//                   of 4, then the job's extension records: each a 4-byte tag, a uint32 length
//                   and that many bytes, in the order of their tags. A file with no bytes left
//                   out and no records has no trailer, so its size stays exact.
//
// Reading fills a WorkspaceContent and checks every size before it allocates, so a broken or
// hostile file is refused whole and nothing is applied from it.
#pragma once

#include "common/FrameStateBlock.h"
#include "document/OffsetMesh.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace klvr {

class Archive;

namespace workspace {

constexpr char kMagic[4] = {'.', 'K', 'L', 'V'};
constexpr std::uint32_t kVersion = 595;
constexpr char kTrailerTag[4] = {'.', 'K', 'L', 'T'};
// The largest side of a picture the program makes.
constexpr int kMaxSide = 4000;
// Extension records of the trailer by their 4-byte tags: state of the job that the fixed
// blocks have no place for. A job that has none writes exactly the fixed layout.
using Extensions = std::map<QByteArray, QByteArray>;
constexpr int kExtensionTagBytes = 4;

// Where a w x h picture's bytes lie in its padded 24-bit buffer, and how much of that buffer
// a picture block holds.
struct PictureLayout {
    int width = 0;
    int height = 0;

    qint64 rowBytes() const { return 3 * qint64(width); }
    qint64 stride() const { return (rowBytes() + 3) & ~qint64(3); }
    qint64 bufferBytes() const { return stride() * height; }
    qint64 blockBytes() const { return rowBytes() * height; }
    // The end of the buffer that the block leaves out (0 when 3·w is a multiple of 4).
    qint64 tailBytes() const { return bufferBytes() - blockBytes(); }
};

} // namespace workspace

// Everything a workspace file holds, as read from one. Pictures are Format_RGB32.
struct WorkspaceContent {
    QString name;
    QImage original;
    QImage edited;
    QImage warpSource;
    std::unique_ptr<OffsetMesh> mesh;
    QImage undoEdited;
    std::unique_ptr<OffsetMesh> undoMesh;
    FrameStateBlock frame;
    workspace::Extensions extensions;
    // True when every pixel byte was in the file: no block left bytes out, or the pixel
    // trailer brought them. Otherwise the missing pixels are black.
    bool complete = true;

    QSize size() const { return original.size(); }
};

// Reads a whole workspace from a loading archive. False with a one-line reason (for the
// user, naming what is wrong and where) when the file is not a sound workspace; `content` is
// then unspecified and must not be used.
bool readWorkspace(Archive& ar, WorkspaceContent& content, QString* reason = nullptr);
// Receives a picture row by row, top to bottom.
class PictureRowSink {
public:
    virtual ~PictureRowSink() = default;
    // The picture's size, before any row; false when the receiver cannot take one this large.
    virtual bool begin(int width, int height) = 0;
    // Row `y`: blue, green, red for each pixel (the bytes after the last pixel are padding).
    virtual void row(int y, const unsigned char* bgr) = 0;
};

// The same reading and the same checks, but only the job's name, its edited picture and the
// frame state are kept: the other pictures and the meshes are skipped over once their sizes
// are known to lie within the file, so a preview of a large job reads one picture's bytes.
// The edited picture goes row by row to `edited` (the rows the pixel trailer completes come
// last, once it is read); `content`'s pictures and meshes stay empty. The rows are only of use
// when the whole read succeeds.
bool readWorkspaceEdited(Archive& ar, WorkspaceContent& content, PictureRowSink& edited, QString* reason = nullptr);
// The same into `content.edited`.
bool readWorkspaceEdited(Archive& ar, WorkspaceContent& content, QString* reason = nullptr);

// Fills `bgr` with row `y` of a picture: blue, green, red for each pixel, no padding.
using PictureRows = std::function<void(int y, unsigned char* bgr)>;

// The rows of a Format_RGB32 picture.
PictureRows rowsOf(const QImage& picture);
// Rows packed without padding, one after the other (as the undo store keeps them).
PictureRows packedRows(const unsigned char* bgr, int width);

// What a workspace is written from. Pictures come row by row and offsets as raw bytes, so a
// job is streamed into the file without a second copy of it in memory.
struct WorkspaceSource {
    QString name;
    int width = 0;
    int height = 0;
    PictureRows original;
    PictureRows edited;
    PictureRows warpSource;
    const void* offsets = nullptr; // 8·(w + 1)·(h + 1) bytes
    std::int32_t meshReserved = 0;
    PictureRows undoEdited;        // empty: a black picture
    const void* undoOffsets = nullptr; // null: all zero
    std::int32_t undoMeshReserved = 0;
    // Writes the frame state block; false when it could not.
    std::function<bool(Archive&)> writeFrameState;
    // Every tag is kExtensionTagBytes long.
    workspace::Extensions extensions;
};

// Streams the whole file into a storing archive; false when the archive failed.
bool writeWorkspace(Archive& ar, const WorkspaceSource& source);

// A source that writes `content` back (the frame block as it stands in it).
WorkspaceSource sourceOf(const WorkspaceContent& content);

} // namespace klvr

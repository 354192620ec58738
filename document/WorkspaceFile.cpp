/*
 * Reads and writes a job as one binary stream: header, name, original, edited and warp-source
 * pictures, mesh, undo picture, undo mesh, frame state and sometimes a trailer. Reading and
 * writing both go through the blocks in exactly this order, so a change to one side needs the same
 * change to the other. A picture block may end before its padded pixel buffer does; the writer
 * collects the bytes left out of the four pictures and puts them at the front of the trailer, and
 * the reader puts them back once it gets there. Pixels pass through row callbacks and chunk
 * buffers, so a caller can stream rows without holding a second full copy. Extension records share
 * the trailer, after the pixel bytes.
 */
#include "document/WorkspaceFile.h"

#include "common/CommandIds.h"
#include "common/Archive.h"
#include "common/ArchiveText.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace klvr {
namespace {

using workspace::PictureLayout;

// Pictures and meshes move through buffers of about this size.
constexpr qint64 kChunkBytes = qint64(1) << 20;

// These texts are built outside any QObject class, so they are looked up under one fixed
// translation context. Changing that context string would detach existing translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("klvr", text);
}

// Whole padded rows per chunk: at least one, at most the picture.
int rowsPerChunk(const PictureLayout& layout)
{
    // With a stride of 3000 bytes a chunk holds 349 rows. A row longer than the chunk size divides
    // to 0, which the lower limit raises to 1 so that the row loops advance. The layout must be at
    // least 1 x 1, or the division and the clamp limits break down.
    return int(std::clamp<qint64>(kChunkBytes / layout.stride(), 1, layout.height));
}

// Pixel conversions run over some hundred megabytes for a large job, so on little-endian
// machines they move four bytes at a time: a 32-bit pixel's bytes in memory are blue, green,
// red, alpha, the file's three bytes plus one. The last pixel of a row goes byte by byte so
// that nothing outside the row is read or written.
void toPixels(const unsigned char* bgr, QRgb* out, int width)
{
    int x = 0;
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        for (; x < width - 1; ++x, bgr += 3) {
            std::uint32_t value;
            std::memcpy(&value, bgr, 4);
            // The top byte of the loaded value is the next pixel's blue, so it is forced to 0xFF
            // to make the pixel opaque. At width 4 the loads cover bytes 0-3, 3-6 and 6-9, and the
            // loop below takes bytes 9-11.
            out[x] = value | 0xFF000000u;
        }
    }
    for (; x < width; ++x, bgr += 3)
        out[x] = qRgb(bgr[2], bgr[1], bgr[0]);
}

// Writes exactly three bytes a pixel and leaves row padding alone; writePicture counts on this to
// keep the padding zero.
void toBgr(const QRgb* in, unsigned char* bgr, int width)
{
    int x = 0;
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        for (; x < width - 1; ++x, bgr += 3)
            std::memcpy(bgr, &in[x], 4); // the fourth byte is overwritten by the next pixel
    }
    for (; x < width; ++x, bgr += 3) {
        bgr[0] = static_cast<unsigned char>(qBlue(in[x]));
        bgr[1] = static_cast<unsigned char>(qGreen(in[x]));
        bgr[2] = static_cast<unsigned char>(qRed(in[x]));
    }
}

// Puts the buffer bytes a picture block left out back into the picture: byte o of the padded
// buffer lies in row o / stride at column o % stride; columns past the pixels are padding.
void restoreTail(QImage& picture, const PictureLayout& layout, const unsigned char* tail)
{
    const qint64 stride = layout.stride();
    // Example: four rows of width 5 with a stride of 16 and a block of 60 bytes leave out offsets
    // 60 to 63. These are row 3, columns 12 to 15: blue, green and red of pixel 4, then one
    // padding byte that is skipped. The tail pointer advances for padding too, since the writer
    // stored it.
    for (qint64 o = layout.blockBytes(); o < layout.bufferBytes(); ++o, ++tail) {
        const qint64 column = o % stride;
        if (column >= layout.rowBytes())
            continue;
        auto* pixel = reinterpret_cast<QRgb*>(picture.scanLine(int(o / stride))) + column / 3;
        // The byte is placed by shifting within the QRgb value, not by memory address, so the
        // result does not depend on the machine's byte order. Column 14 gives 14 % 3 = 2, a shift
        // of 16, which is red.
        const int shift = 8 * int(column % 3); // blue, green, red
        *pixel = (*pixel & ~(QRgb(0xFF) << shift)) | (QRgb(*tail) << shift);
    }
}

// Parses one file from front to back. The size from the first picture, the held rows and their
// start are carried from block to block, so a Reader serves for a single read() and the blocks
// cannot be taken out of order.
class Reader {
public:
    // With `editedRows`, only the edited picture is kept, and it goes row by row to the
    // receiver; the other blocks are checked and skipped.
    Reader(Archive& ar, WorkspaceContent& content, PictureRowSink* editedRows = nullptr)
        : m_ar(ar), m_content(content), m_editedRows(editedRows)
    {
    }

    bool read()
    {
        if (!readHeader())
            return false;
        m_content.name = readArchiveText(m_ar);
        if (!m_ar.ok())
            return cutOff(tr("job name"));
        const bool all = !m_editedRows;
        // The chain stops at the first block that fails, leaving its message in `reason`. The
        // original must come first because it sets m_layout, against which the later blocks are
        // measured. In edited-only mode the others are still size-checked, then skipped.
        if (!readPicture(tr("original picture"), m_content.original, all, true)
            || !(m_editedRows ? readPictureRows(tr("edited picture"), *m_editedRows)
                              : readPicture(tr("edited picture"), m_content.edited, true))
            || !readPicture(tr("warp source"), m_content.warpSource, all)
            || !readMesh(tr("mesh"), m_content.mesh, all)
            || !readPicture(tr("undo picture"), m_content.undoEdited, all)
            || !readMesh(tr("undo mesh"), m_content.undoMesh, all))
            return false;
        return readFrameState() && readTrailer();
    }

    // Set by the first failure; readContent overwrites it when memory runs out.
    QString reason;

private:
    bool fail(const QString& why)
    {
        // Returns false so that a check can report and leave in one statement.
        reason = why;
        return false;
    }
    bool cutOff(const QString& what) { return fail(tr("the file ends inside the %1").arg(what)); }

    // Bytes left in the file; unknown (so unlimited) for a device that cannot tell.
    qint64 left() const
    {
        const QIODevice* device = m_ar.stream().device();
        // A sequential device reports no usable size, so the length checks made in advance pass
        // and a short file is noticed by the failing read instead.
        if (device->isSequential())
            return std::numeric_limits<qint64>::max();
        return std::max<qint64>(0, device->size() - device->pos());
    }
    bool atEnd() const { return m_ar.stream().atEnd(); }

    bool readHeader()
    {
        unsigned char header[8] = {};
        const bool whole = m_ar.readBytes(header, sizeof header);
        // The version is stored least significant byte first: 53 02 00 00 in hexadecimal gives
        // 0x53 + 0x02 * 256 = 595. A short read leaves the remaining bytes zero and is rejected
        // through `whole`.
        const std::uint32_t version = header[4] | header[5] << 8 | header[6] << 16 | std::uint32_t(header[7]) << 24;
        if (!whole || std::memcmp(header, workspace::kMagic, 4) != 0 || version != workspace::kVersion)
            return fail(tr("not a workspace file (it does not start with \".KLV\" and version 595)"));
        return true;
    }

    // A picture block's size. The first picture fixes the job's size; every later block must
    // match it, and the block must lie within the file.
    bool readPictureSize(const QString& what, bool first)
    {
        const std::int32_t width = m_ar.readInt32();
        const std::int32_t height = m_ar.readInt32();
        if (!m_ar.ok())
            return cutOff(what);
        // The limits are tested before the numbers reach m_layout, so the size arithmetic and the
        // chunk division work on sides of at least 1.
        if (width < 1 || height < 1 || width > workspace::kMaxSide || height > workspace::kMaxSide)
            return fail(tr("the %1 is %2 x %3 pixels; a side must be 1 to %4")
                            .arg(what).arg(width).arg(height).arg(workspace::kMaxSide));
        if (first)
            m_layout = {width, height};
        else if (width != m_layout.width || height != m_layout.height)
            return fail(tr("the %1 is %2 x %3 pixels, the original picture %4 x %5")
                            .arg(what).arg(width).arg(height).arg(m_layout.width).arg(m_layout.height));
        // Tested before a picture is allocated, so a size the file cannot back up fails here
        // without claiming the memory for it.
        if (m_layout.blockBytes() > left())
            return cutOff(what);
        return true;
    }

    // Reads the block's padded rows chunk by chunk and hands each to `row` (y, padded bytes);
    // what the block leaves out of the buffer reads as zero.
    template <typename Row>
    bool readRows(const QString& what, Row&& row)
    {
        const qint64 stride = m_layout.stride();
        const int chunkRows = rowsPerChunk(m_layout);
        std::vector<unsigned char> chunk(std::size_t(chunkRows * stride));
        for (int y0 = 0; y0 < m_layout.height; y0 += chunkRows) {
            const int rows = std::min(chunkRows, m_layout.height - y0);
            // How much of this chunk the file really holds. With a block of 60 bytes and four rows
            // of 16, a chunk of all four reads 60 bytes and zeroes 4; a chunk starting beyond the
            // block's end would clamp to 0 and read nothing.
            const qint64 inFile = std::clamp<qint64>(m_layout.blockBytes() - y0 * stride, 0, rows * stride);
            if (!m_ar.readBytes(chunk.data(), inFile))
                return cutOff(what);
            // The buffer is reused, so without this the missing bytes would show data from the
            // previous chunk.
            std::fill(chunk.begin() + inFile, chunk.begin() + rows * stride, 0);
            for (int r = 0; r < rows; ++r)
                row(y0 + r, chunk.data() + r * stride);
        }
        return true;
    }

    // A block that is not kept is skipped once its size is known to lie within the file.
    bool readPicture(const QString& what, QImage& picture, bool keep, bool first = false)
    {
        if (!readPictureSize(what, first))
            return false;
        // cutOff returns false, so this yields true after a successful skip and otherwise records
        // the reason.
        if (!keep)
            return m_ar.skipBytes(m_layout.blockBytes()) || cutOff(what);
        picture = QImage(m_layout.width, m_layout.height, QImage::Format_RGB32);
        if (picture.isNull())
            return fail(tr("not enough memory for the %1").arg(what));
        return readRows(what, [&picture, width = m_layout.width](int y, const unsigned char* bgr) {
            toPixels(bgr, reinterpret_cast<QRgb*>(picture.scanLine(y)), width);
        });
    }

    // The rows wholly within the block go to `sink` at once; the last rows, which the block
    // may leave bytes of out, are kept until the trailer has brought those bytes.
    bool readPictureRows(const QString& what, PictureRowSink& sink)
    {
        if (!readPictureSize(what, false))
            return false;
        if (!sink.begin(m_layout.width, m_layout.height))
            return fail(tr("not enough memory for the %1").arg(what));
        const qint64 stride = m_layout.stride();
        // The first row the block does not hold completely: 60 / 16 = 3, so rows 0 to 2 go out now
        // and row 3 waits. Without a tail this is the height, and nothing is held. On success the
        // sink gets its rows once each, in ascending order, but the last ones arrive only in
        // readTrailer.
        m_firstHeldRow = m_layout.tailBytes() == 0 ? m_layout.height : int(m_layout.blockBytes() / stride);
        return readRows(what, [&](int y, const unsigned char* row) {
            // Rows are handed over before the rest of the file has been checked, so a receiver
            // must be ready to discard them if the read fails later.
            if (y < m_firstHeldRow)
                sink.row(y, row);
            else
                m_heldRows.insert(m_heldRows.end(), row, row + stride);
        });
    }

    // Puts the buffer bytes the edited block left out into the held rows and hands them on.
    void releaseHeldRows(const unsigned char* tail)
    {
        // When the edited picture is kept in the content instead, restoreTail does this work.
        if (!m_editedRows)
            return;
        const qint64 stride = m_layout.stride();
        const qint64 first = qint64(m_firstHeldRow) * stride;
        if (tail) {
            // m_heldRows starts at the first held row, so offsets into the whole buffer are
            // shifted by that row's start: with row 3 held and a stride of 16, offset 60 becomes
            // index 12.
            for (qint64 o = m_layout.blockBytes(); o < m_layout.bufferBytes(); ++o)
                m_heldRows[std::size_t(o - first)] = *tail++;
        }
        for (int y = m_firstHeldRow; y < m_layout.height; ++y)
            m_editedRows->row(y, m_heldRows.data() + (y - m_firstHeldRow) * stride);
    }

    bool readMesh(const QString& what, std::unique_ptr<OffsetMesh>& mesh, bool keep)
    {
        const std::int32_t columns = m_ar.readInt32();
        const std::int32_t rows = m_ar.readInt32();
        const std::int32_t reserved = m_ar.readInt32();
        if (!m_ar.ok())
            return cutOff(what);
        // A mesh has one vertex more than the picture has pixels in both directions; a 5 x 4
        // picture needs 6 x 5.
        if (columns != m_layout.width + 1 || rows != m_layout.height + 1)
            return fail(tr("the %1 has %2 x %3 vertices; a %4 x %5 picture needs %6 x %7")
                            .arg(what).arg(columns).arg(rows).arg(m_layout.width).arg(m_layout.height)
                            .arg(m_layout.width + 1).arg(m_layout.height + 1));
        // The product starts as a 64-bit value, so large sides do not overflow int.
        const qint64 bytes = qint64(sizeof(_VERTEX)) * columns * rows;
        if (bytes > left())
            return cutOff(what);
        if (!keep)
            return m_ar.skipBytes(bytes) || cutOff(what);
        mesh = std::make_unique<OffsetMesh>(m_layout.width, m_layout.height);
        mesh->setReserved(reserved);
        // The vertices are read straight into the mesh's array, so the file layout is the
        // in-memory layout of _VERTEX; changing that struct changes the format.
        if (!m_ar.readBytes(mesh->offsets(), bytes))
            return cutOff(what);
        return true;
    }

    bool readFrameState()
    {
        // The values are range-checked after the whole block has been read, so a bad value is
        // reported as such and not as a cut-off file. The first one out of range ends the read.
        FrameStateBlock& block = m_content.frame;
        if (block.read(m_ar) != FrameStateBlock::FieldCount)
            return cutOff(tr("frame state"));
        if (!tool::isTool(block.tool))
            return fail(tr("the tool %1 is not a tool id (40000 to 40015)").arg(block.tool));
        if (qAlpha(block.color) != 0xFF)
            return fail(tr("the colour %1 is not opaque").arg(block.color, 8, 16, QLatin1Char('0')));
        // The maximum is checked first, since the size is then measured against it.
        if (block.brushMax < 1 || block.brushMax > workspace::kMaxSide || block.brushSize < 1
            || block.brushSize > block.brushMax)
            return fail(tr("the brush size %1 of 1 to %2 is out of range").arg(block.brushSize).arg(block.brushMax));
        for (const FrameStateBlock::BarRecord& bar : block.bars) {
            if (bar.visible != 0 && bar.visible != 1)
                return fail(tr("a bar's visibility is %1, not 0 or 1").arg(bar.visible));
        }
        return true;
    }

    // After the frame state there is either nothing or exactly one pixel trailer.
    bool readTrailer()
    {
        const qint64 tail = m_layout.tailBytes();
        // Four pictures of the same size each leave out the same number of bytes.
        const qint64 expected = 4 * tail;
        // A file without a trailer is still accepted. If its pictures left bytes out, `complete`
        // becomes false and those bytes keep the zeros readRows filled in.
        if (atEnd()) {
            m_content.complete = expected == 0;
            releaseHeldRows(nullptr); // what is missing stays black
            return true;
        }
        unsigned char tag[4] = {};
        const bool whole = m_ar.readBytes(tag, sizeof tag);
        const std::uint32_t length = m_ar.readUInt32();
        if (!whole || !m_ar.ok() || std::memcmp(tag, workspace::kTrailerTag, 4) != 0)
            return fail(tr("unexpected data after the frame state"));
        // More than expected is allowed: the surplus is the extension records. Fewer would make
        // the copies below run past the buffer.
        if (length < expected)
            return fail(tr("the pixel trailer holds %1 bytes; the pictures leave out %2").arg(length).arg(expected));
        if (qint64(length) > left())
            return cutOff(tr("pixel trailer"));
        std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
        if (!m_ar.readBytes(bytes.data(), qint64(length)))
            return cutOff(tr("pixel trailer"));
        if (!atEnd())
            return fail(tr("unexpected data after the pixel trailer"));
        // The records are checked before pixel bytes are applied, so a malformed record fails the
        // read before held rows are released.
        if (!readExtensions(bytes.data() + expected, qint64(length) - expected))
            return false;
        const unsigned char* from = bytes.data();
        // This order must match the order of the writePicture calls in writeWorkspace, as the
        // tails carry no labels.
        for (QImage* picture : {&m_content.original, &m_content.edited, &m_content.warpSource, &m_content.undoEdited}) {
            // This test has to come before the null test: with PictureFill as the receiver,
            // content.edited is not null, yet its last rows have not been delivered and must come
            // through the sink.
            if (picture == &m_content.edited && m_editedRows)
                releaseHeldRows(from);
            else if (!picture->isNull()) // a skipped block
                restoreTail(*picture, m_layout, from);
            // Advances for skipped pictures as well, because their bytes are in the trailer all
            // the same.
            from += tail;
        }
        m_content.complete = true;
        return true;
    }

    // The records after the pixel bytes: each whole, each tag once.
    bool readExtensions(const unsigned char* at, qint64 size)
    {
        // A record is its tag, a 32-bit little-endian payload length and the payload. An empty
        // payload is valid and takes just this many bytes.
        constexpr qint64 head = workspace::kExtensionTagBytes + 4;
        while (size > 0) {
            if (size < head)
                return fail(tr("an extension record of the trailer is cut off"));
            const QByteArray tag(reinterpret_cast<const char*>(at), workspace::kExtensionTagBytes);
            const qint64 length = qFromLittleEndian<quint32>(at + workspace::kExtensionTagBytes);
            // The check above guarantees that size - head is not negative, and the length is
            // widened to 64 bits, so the comparison cannot wrap.
            if (length > size - head)
                return fail(tr("the trailer's record %1 holds %2 bytes, more than the trailer has left")
                                .arg(QString::fromLatin1(tag.toHex()))
                                .arg(length));
            if (m_content.extensions.count(tag))
                return fail(tr("the trailer holds the record %1 twice").arg(QString::fromLatin1(tag.toHex())));
            // The payload is copied, since the trailer buffer is gone once readTrailer returns.
            m_content.extensions.emplace(tag, QByteArray(reinterpret_cast<const char*>(at + head), qsizetype(length)));
            at += head + length;
            size -= head + length;
        }
        return true;
    }

    Archive& m_ar;
    WorkspaceContent& m_content;
    // Null when the whole workspace is read; otherwise the mode switch for edited-only reading.
    PictureRowSink* const m_editedRows;
    // Valid once the first picture's size has been read.
    PictureLayout m_layout;
    int m_firstHeldRow = 0;
    // Padded rows from m_firstHeldRow to the last, one stride each, waiting for the trailer.
    std::vector<unsigned char> m_heldRows;
};

// Fills a Format_RGB32 picture row by row.
class PictureFill : public PictureRowSink {
public:
    explicit PictureFill(QImage& picture) : m_picture(picture) {}
    bool begin(int width, int height) override
    {
        // Replaces the caller's picture through the reference, so the target must outlive this
        // object. A null result means the allocation failed, which the reader reports as lack of
        // memory.
        m_picture = QImage(width, height, QImage::Format_RGB32);
        return !m_picture.isNull();
    }
    void row(int y, const unsigned char* bgr) override
    {
        toPixels(bgr, reinterpret_cast<QRgb*>(m_picture.scanLine(y)), m_picture.width());
    }

private:
    QImage& m_picture;
};

// Shared by the public readers. A failure does not undo what was already stored, so the content is
// to be used only after true. Pass a fresh content: extension records are added to those it holds,
// and a tag already there counts as a duplicate.
bool readContent(Archive& ar, WorkspaceContent& content, QString* reason, PictureRowSink* editedRows)
{
    // Declared outside the try block so that its reason can still be set and read after an
    // exception.
    Reader reader(ar, content, editedRows);
    bool ok = false;
    try {
        ok = reader.read();
    } catch (const std::bad_alloc&) {
        // Every size is checked against the file first, but a large job can still meet a
        // machine without the memory for it.
        reader.reason = tr("there is not enough memory to read it");
    }
    if (!ok && reason)
        *reason = reader.reason;
    return ok;
}

// Writes one picture block and keeps the bytes it leaves out for the trailer.
void writePicture(Archive& ar, const PictureLayout& layout, const PictureRows& rows,
                  std::vector<unsigned char>& tails)
{
    const qint64 stride = layout.stride();
    const int chunkRows = rowsPerChunk(layout);
    // Starts as zeros, and the row callbacks must write just the pixel bytes; that keeps the
    // padding in the file zero.
    std::vector<unsigned char> chunk(std::size_t(chunkRows * stride), 0);
    ar.writeInt32(layout.width);
    ar.writeInt32(layout.height);
    for (int y0 = 0; y0 < layout.height && ar.ok(); y0 += chunkRows) {
        const int count = std::min(chunkRows, layout.height - y0);
        for (int r = 0; r < count; ++r) {
            unsigned char* row = chunk.data() + r * stride;
            // Without a row source the block is written as a black picture, so the file keeps its
            // fixed sequence of blocks.
            if (rows)
                rows(y0 + r, row);
            else
                std::fill(row, row + layout.rowBytes(), 0);
        }
        const qint64 inFile = std::clamp<qint64>(layout.blockBytes() - y0 * stride, 0, count * stride);
        ar.writeBytes(chunk.data(), inFile);
        // Appended picture by picture; readTrailer later divides the result into four equal parts
        // by position alone.
        tails.insert(tails.end(), chunk.begin() + inFile, chunk.begin() + count * stride);
    }
}

void writeMesh(Archive& ar, const PictureLayout& layout, std::int32_t reserved, const void* offsets)
{
    const qint64 bytes = qint64(sizeof(_VERTEX)) * (layout.width + 1) * (layout.height + 1);
    ar.writeInt32(layout.width + 1);
    ar.writeInt32(layout.height + 1);
    ar.writeInt32(reserved);
    // A missing mesh is written as zero offsets. The zeros go out in pieces of at most the chunk
    // size, so no full-size mesh is allocated for them.
    if (offsets) {
        ar.writeBytes(offsets, bytes);
        return;
    }
    const std::vector<unsigned char> zeros(std::size_t(std::min(bytes, kChunkBytes)), 0);
    for (qint64 done = 0; done < bytes && ar.ok(); done += qint64(zeros.size()))
        ar.writeBytes(zeros.data(), std::min(bytes - done, qint64(zeros.size())));
}

} // namespace

bool readWorkspace(Archive& ar, WorkspaceContent& content, QString* reason)
{
    return readContent(ar, content, reason, nullptr);
}

// Rows reach `edited` while reading goes on, the last ones possibly after the trailer; on false
// the receiver holds an unfinished picture.
bool readWorkspaceEdited(Archive& ar, WorkspaceContent& content, PictureRowSink& edited, QString* reason)
{
    return readContent(ar, content, reason, &edited);
}

bool readWorkspaceEdited(Archive& ar, WorkspaceContent& content, QString* reason)
{
    // Uses the same row path as the streaming variant but collects the rows in content.edited. The
    // other pictures and both meshes are checked and not loaded.
    PictureFill fill(content.edited);
    return readContent(ar, content, reason, &fill);
}

PictureRows rowsOf(const QImage& picture)
{
    // Holds a reference to the picture, which must outlive the returned function and have 32-bit
    // pixels.
    return [&picture](int y, unsigned char* bgr) {
        toBgr(reinterpret_cast<const QRgb*>(picture.constScanLine(y)), bgr, picture.width());
    };
}

PictureRows packedRows(const unsigned char* bgr, int width)
{
    // Source rows follow each other without padding, as UndoStore lays out its pixels. The memory
    // is not copied, so it must stay valid, for instance mapped, until writing ends.
    const std::size_t rowBytes = std::size_t(3) * width;
    return [bgr, rowBytes](int y, unsigned char* out) { std::memcpy(out, bgr + rowBytes * y, rowBytes); };
}

bool writeWorkspace(Archive& ar, const WorkspaceSource& source)
{
    const PictureLayout layout{source.width, source.height};
    ar.writeBytes(workspace::kMagic, sizeof workspace::kMagic);
    ar.writeUInt32(workspace::kVersion);
    writeArchiveText(ar, source.name);
    std::vector<unsigned char> tails;
    tails.reserve(std::size_t(4 * layout.tailBytes()));
    writePicture(ar, layout, source.original, tails);
    writePicture(ar, layout, source.edited, tails);
    writePicture(ar, layout, source.warpSource, tails);
    writeMesh(ar, layout, source.meshReserved, source.offsets);
    writePicture(ar, layout, source.undoEdited, tails);
    writeMesh(ar, layout, source.undoMeshReserved, source.undoOffsets);
    // A source without a frame state writer fails, since the reader requires that block. Returning
    // here also keeps a trailer from following a broken stream.
    if (!ar.ok() || !source.writeFrameState || !source.writeFrameState(ar))
        return false;
    qint64 records = 0;
    for (const auto& [tag, payload] : source.extensions) {
        // The reader cuts a fixed number of tag bytes, so a tag of another length would shift
        // whatever follows it.
        Q_ASSERT(tag.size() == workspace::kExtensionTagBytes);
        records += workspace::kExtensionTagBytes + 4 + payload.size();
    }
    // With nothing left out and no records the file ends after the frame state, which the reader
    // takes as complete.
    if (!tails.empty() || records > 0) {
        ar.writeBytes(workspace::kTrailerTag, sizeof workspace::kTrailerTag);
        // The length precedes the data, which is why the records were added up beforehand.
        // Example: 16 tail bytes and records totalling 30 bytes give 46.
        ar.writeUInt32(static_cast<std::uint32_t>(qint64(tails.size()) + records));
        // The pixel bytes must precede the records: the reader takes the first bytes as pixels and
        // treats the remainder as records.
        ar.writeBytes(tails.data(), qint64(tails.size()));
        for (const auto& [tag, payload] : source.extensions) {
            ar.writeBytes(tag.constData(), workspace::kExtensionTagBytes);
            ar.writeUInt32(static_cast<std::uint32_t>(payload.size()));
            ar.writeBytes(payload.constData(), payload.size());
        }
    }
    return ar.ok();
}

// Builds a view for writeWorkspace, not a copy: the row functions and offset pointers refer to
// `content`, which must stay alive and unchanged until writing is done. The size comes from the
// original picture, so content read by readWorkspaceEdited, which skips that picture, does not
// qualify.
WorkspaceSource sourceOf(const WorkspaceContent& content)
{
    WorkspaceSource source;
    source.name = content.name;
    source.width = content.original.width();
    source.height = content.original.height();
    source.original = rowsOf(content.original);
    source.edited = rowsOf(content.edited);
    source.warpSource = rowsOf(content.warpSource);
    source.offsets = content.mesh ? content.mesh->offsets() : nullptr;
    source.meshReserved = content.mesh ? content.mesh->reserved() : 0;
    source.undoEdited = rowsOf(content.undoEdited);
    source.undoOffsets = content.undoMesh ? content.undoMesh->offsets() : nullptr;
    source.undoMeshReserved = content.undoMesh ? content.undoMesh->reserved() : 0;
    // The frame state, unlike the pictures, is captured by value, so this function does not depend
    // on `content`.
    source.writeFrameState = [block = content.frame](Archive& ar) {
        block.write(ar);
        return ar.ok();
    };
    source.extensions = content.extensions;
    return source;
}

} // namespace klvr

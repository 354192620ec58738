// libFuzzer target for the workspace reader: any bytes at all must be read or refused without
// a crash, a leak, undefined behaviour or an allocation beyond what the bytes could hold; and
// what is read must be a consistent job that writes back and reads again unchanged.
#include "common/Archive.h"
#include "document/WorkspaceFile.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Aborts because libFuzzer records an input as failing when the process dies; the message tells
// which rule was broken.
void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "workspace reader: %s\n", what);
        std::abort();
    }
}

// Serves both the fuzzed bytes and the bytes written back, so the rule that a refusal explains
// itself holds for both.
bool read(const QByteArray& bytes, klvr::WorkspaceContent& content)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    klvr::Archive ar(&buffer, klvr::Archive::Load);
    QString reason;
    const bool ok = klvr::readWorkspace(ar, content, &reason);
    check(ok || (!reason.isEmpty() && !reason.contains(QLatin1Char('\n'))), "a refusal without a one-line reason");
    return ok;
}

// The dimensions are compared first: memcmp takes its length from `a` alone and may run only when
// `b` is as large.
bool sameMesh(const klvr::OffsetMesh& a, const klvr::OffsetMesh& b)
{
    return a.columns() == b.columns() && a.rows() == b.rows() && a.reserved() == b.reserved()
           && std::memcmp(a.offsets(), b.offsets(), a.offsetBytes()) == 0;
}

} // namespace

// Reads the input, checks that its parts fit together, then stores it and reads it again to
// compare.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    klvr::WorkspaceContent content;
    // A refusal is a proper answer to arbitrary bytes, so the run ends here without an error.
    if (!read(bytes, content))
        return 0;

    const QSize picture = content.size();
    check(picture.width() >= 1 && picture.height() >= 1 && picture.width() <= 4000 && picture.height() <= 4000,
          "a picture size out of range");
    for (const QImage* p : {&content.edited, &content.warpSource, &content.undoEdited})
        check(p->size() == picture && p->format() == QImage::Format_RGB32, "pictures that differ");
    // The null test comes first, so a missing mesh fails the check instead of being dereferenced,
    // and the comparison at the end can rely on both.
    for (const klvr::OffsetMesh* m : {content.mesh.get(), content.undoMesh.get()})
        check(m && m->columns() == picture.width() + 1 && m->rows() == picture.height() + 1, "a mesh that does not fit");

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    klvr::Archive ar(&out, klvr::Archive::Store);
    check(klvr::writeWorkspace(ar, klvr::sourceOf(content)), "writing back failed");
    klvr::WorkspaceContent again;
    check(read(out.data(), again), "what was written back does not read");
    // Asked only of the second read; the fuzzed input itself may be accepted without being
    // complete.
    check(again.complete, "a file written back is incomplete");
    check(again.name == content.name && again.frame == content.frame, "name or frame state changed");
    check(again.original == content.original && again.edited == content.edited
              && again.warpSource == content.warpSource && again.undoEdited == content.undoEdited,
          "pixels changed");
    check(sameMesh(*again.mesh, *content.mesh) && sameMesh(*again.undoMesh, *content.undoMesh), "a mesh changed");
    return 0;
}

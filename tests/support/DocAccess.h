// Writable access to a job's pictures and mesh, for tests only: a test sets a state up
// directly where the program goes through the document's operations, and the document
// hands everybody else read-only pointers.
#pragma once

#include "document/KelvaraDoc.h"
#include "document/OffsetMesh.h"

#include <QImage>

namespace klvr::test {

inline QImage& editedOf(CKelvaraDoc& doc)
{
    return const_cast<QImage&>(*doc.edited());
}
inline QImage& warpSourceOf(CKelvaraDoc& doc)
{
    return const_cast<QImage&>(*doc.warpSource());
}
inline QImage& originalOf(CKelvaraDoc& doc)
{
    return const_cast<QImage&>(*doc.original());
}
inline OffsetMesh& meshOf(CKelvaraDoc& doc)
{
    return const_cast<OffsetMesh&>(*doc.mesh());
}

} // namespace klvr::test

// `klvr-tool export INPUT OUTDIR [--size WxH] [--combined-size WxH]`: writes the image set of
// a workspace, a set folder or a picture file, as "Save image as" would.
#pragma once

#include <QStringList>

namespace klvr::tool {

int runExport(const QStringList& arguments);

} // namespace klvr::tool

#include "tool/ToolJob.h"

#include "document/KelvaraDoc.h"
#include "tool/ToolCommand.h"

namespace klvr::tool {

ToolJob::ToolJob()
{
    m_frame.readSettings();
    m_doc = std::make_unique<CKelvaraDoc>(m_frame, m_messages);
}

ToolJob::~ToolJob() = default;

bool ToolJob::open(const QString& path)
{
    m_messages.last.clear();
    if (m_doc->OnOpenDocument(path) && m_doc->isLoaded())
        return true;
    QString reason = m_messages.last.isEmpty() ? QStringLiteral("%1 could not be opened").arg(path) : m_messages.last;
    reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Some messages (an unsupported format) do not name the file; on a command line they must.
    if (!reason.contains(path))
        reason = QStringLiteral("%1: %2").arg(path, reason);
    reportError(reason);
    return false;
}

} // namespace klvr::tool

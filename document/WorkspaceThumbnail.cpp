#include "document/WorkspaceThumbnail.h"

#include "common/Archive.h"
#include "common/RegularFile.h"
#include "common/StagedFile.h"
#include "document/WorkspaceFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace klvr {
namespace {

bool fail(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

QSize scaledSize(QSize size, int longSide);

// Averages the picture over squares of `factor` x `factor` pixels as its rows come in (the
// squares of the last row and column may be smaller), so a large picture is never held
// whole: only one row of sums and the reduced picture.
class BoxReduction : public PictureRowSink {
public:
    explicit BoxReduction(int longSide) : m_longSide(longSide) {}

    bool begin(int width, int height) override
    {
        const QSize target = scaledSize(QSize(width, height), m_longSide);
        // The reduced picture stays at least as large as the target, for the final smooth scaling.
        m_factor = std::max(1, std::min(width / target.width(), height / target.height()));
        m_width = width;
        m_height = height;
        m_reduced = QImage((width + m_factor - 1) / m_factor, (height + m_factor - 1) / m_factor, QImage::Format_RGB32);
        m_sums.assign(std::size_t(3) * m_reduced.width(), 0);
        return !m_reduced.isNull();
    }

    void row(int y, const unsigned char* bgr) override
    {
        std::uint32_t* sum = m_sums.data();
        for (int x0 = 0; x0 < m_width; x0 += m_factor, sum += 3) {
            const int end = std::min(m_width, x0 + m_factor);
            std::uint32_t b = 0, g = 0, r = 0;
            for (const unsigned char* p = bgr + 3 * x0; p != bgr + 3 * end; p += 3) {
                b += p[0];
                g += p[1];
                r += p[2];
            }
            sum[0] += b;
            sum[1] += g;
            sum[2] += r;
        }
        // The band of rows is complete: its averages become one row of the reduced picture.
        if ((y + 1) % m_factor == 0 || y + 1 == m_height) {
            const int rows = y % m_factor + 1;
            auto* out = reinterpret_cast<QRgb*>(m_reduced.scanLine(y / m_factor));
            for (int i = 0; i < m_reduced.width(); ++i) {
                const std::uint32_t count = std::uint32_t(rows) * std::uint32_t(std::min(m_factor, m_width - i * m_factor));
                const std::uint32_t* s = &m_sums[std::size_t(3) * i];
                out[i] = qRgb(int((s[2] + count / 2) / count), int((s[1] + count / 2) / count), int((s[0] + count / 2) / count));
            }
            std::fill(m_sums.begin(), m_sums.end(), 0);
        }
    }

    QImage result() const
    {
        return m_reduced.scaled(scaledSize(QSize(m_width, m_height), m_longSide), Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation);
    }

private:
    const int m_longSide;
    int m_factor = 1;
    int m_width = 0;
    int m_height = 0;
    QImage m_reduced;
    std::vector<std::uint32_t> m_sums; // blue, green, red for each square of the band
};

QSize scaledSize(QSize size, int longSide)
{
    const bool wide = size.width() >= size.height();
    const double ratio = double(longSide) / (wide ? size.width() : size.height());
    const int shortSide = std::max(1, int(std::lround((wide ? size.height() : size.width()) * ratio)));
    return wide ? QSize(longSide, shortSide) : QSize(shortSide, longSide);
}

} // namespace

QImage workspaceThumbnail(const QString& path, int longSide, QString* reason)
{
    // A folder, a pipe or a device is never read: a pipe could keep a file manager waiting.
    QFile file(path);
    QString why;
    if (!openRegularFile(file, &why)) {
        fail(reason, QStringLiteral("%1: %2").arg(path, why));
        return {};
    }
    Archive ar(&file, Archive::Load);
    WorkspaceContent content;
    BoxReduction reduction(std::clamp(longSide, 1, thumbnail::kMaxSide));
    if (!readWorkspaceEdited(ar, content, reduction, &why)) {
        fail(reason, QStringLiteral("%1: %2").arg(path, why));
        return {};
    }
    return reduction.result();
}

bool writeWorkspaceThumbnail(const QString& path, const QString& output, int longSide, QString* reason)
{
    const QImage picture = workspaceThumbnail(path, longSide, reason);
    if (picture.isNull())
        return false;
    // Encoded in memory first: the PNG encoder reports a failed write only in a line of its
    // own on standard error, and the file's failures are told in words below.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, "png");
    if (!writer.write(picture))
        return fail(reason, QStringLiteral("%1: %2").arg(output, writer.errorString()));
    // As every file written: never over a device or pipe, and the old file stays whole
    // unless the new one reached the disk.
    StagedFile file(output);
    if (!file.open() || file.write(encoded.data()) != encoded.data().size() || !file.commit())
        return fail(reason, QStringLiteral("%1: %2").arg(output, file.errorString()));
    return true;
}

} // namespace klvr

/*
 * Turns a time line of pictures into a finished film file. The path's suffix picks the encoder,
 * the timing helpers give the size, the frame count and each frame's amount, and the encoder
 * writes into a staged file. Each failing step returns at once, so the commit is reached only
 * after the encoder has finished.
 */
#include "film/FilmExport.h"

#include "common/StagedFile.h"
#include "film/FilmEncoder.h"
#include "film/FilmFrames.h"

#include <QFileInfo>
#include <QImage>

namespace klvr::film {

std::optional<FilmFormat> formatForPath(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("webm"))
        return FilmFormat::WebM;
    if (suffix == QLatin1String("gif"))
        return FilmFormat::Gif;
    return std::nullopt;
}

QStringList filmExtensions()
{
    return {QStringLiteral("webm"), QStringLiteral("gif")};
}

FilmResult writeFilm(const FilmFrames& frames, const QString& path, const FilmOptions& options,
                     const FilmProgress& progress, QString* reason)
{
    const std::optional<FilmFormat> format = formatForPath(path);
    if (!format) {
        if (reason)
            *reason = QStringLiteral("films are written as .%1").arg(filmExtensions().join(QLatin1String(" or .")));
        return FilmResult::Failed;
    }
    const QSize size = filmSize(frames.size(), options.width);
    const int count = frameCount(options);
    StagedFile file(path);
    if (!file.open()) {
        if (reason)
            *reason = file.errorString();
        return FilmResult::Failed;
    }
    // Declared after `file`, so on an early return the encoder is destroyed first, while the
    // device it may still write to exists.
    const std::unique_ptr<FilmEncoder> encoder = *format == FilmFormat::WebM ? makeWebmEncoder() : makeGifEncoder();
    if (!encoder->start(file, size, options.framesPerSecond, reason))
        return FilmResult::Failed;
    for (int i = 0; i < count; ++i) {
        QImage picture = frames.frame(amountAt(i, count, options.thereAndBack));
        // Encoders take exactly `size`. The aspect was settled when the height was rounded: 1000 x
        // 333 at width 500 gives 500 x 167.
        if (picture.size() != size)
            picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!encoder->addFrame(picture, reason))
            return FilmResult::Failed;
        // Asked after the last frame too, so the film can still be cancelled before it is
        // finished; an empty function never cancels.
        if (progress && !progress(i + 1, count))
            return FilmResult::Cancelled;
    }
    if (!encoder->finish(reason))
        return FilmResult::Failed;
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return FilmResult::Failed;
    }
    return FilmResult::Written;
}

} // namespace klvr::film

// Writing a film file: the frames of the time line, encoded in the format the file's name
// asks for, into a staged file that takes the name only when the film is complete. A
// cancelled or failed film leaves no file behind and an earlier file as it was.
#pragma once

#include "film/FilmTiming.h"

#include <QString>

#include <functional>
#include <optional>

namespace klvr::film {

class FilmFrames;

enum class FilmFormat { WebM, Gif };

// The format of a film file named `path` (by its extension, in any case); nothing for
// another extension.
std::optional<FilmFormat> formatForPath(const QString& path);
// The extensions films are written with, for messages and file choosers ("webm", "gif").
QStringList filmExtensions();

enum class FilmResult { Written, Cancelled, Failed };

// Told after each frame (frames done, all frames); returning false cancels the film.
using FilmProgress = std::function<bool(int done, int total)>;

FilmResult writeFilm(const FilmFrames& frames, const QString& path, const FilmOptions& options,
                     const FilmProgress& progress, QString* reason);

} // namespace klvr::film

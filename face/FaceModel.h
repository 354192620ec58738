// Where the trained 68-point model is found, and how making a finder on it can fail. The
// model is a separate Debian package the program only recommends, so its absence is an
// ordinary state the user is told about, naming the package.
#pragma once

#include "face/FaceLandmarks.h"

#include <QString>

#include <memory>

namespace klvr::face {

// The Debian package that installs the model file.
inline constexpr char kModelPackage[] = "libdlib-data";

// The model file: $KLVR_FACE_MODEL when set, else where the package installs it.
QString faceModelPath();

enum class FinderError {
    None,
    ModelMissing,    // no model file at the path
    ModelUnreadable, // the file is there but could not be read as the model
};

// A finder, or why there is none.
struct FinderLoad {
    std::unique_ptr<FaceFinder> finder;
    FinderError error = FinderError::None;
    QString modelPath; // the file that was looked for
};

// One sentence for the user: what is wrong with the model and what to install.
QString finderErrorMessage(FinderError error, const QString& modelPath);

} // namespace klvr::face

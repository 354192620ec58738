// The face finder on dlib's HOG frontal face detector and its 68-point shape predictor; the
// only place in the program that includes dlib (library klvr_face_finder).
#pragma once

#include "face/FaceModel.h"

namespace klvr::face {

// Loads the 68-point model at `modelPath` (about a second: do it off the GUI thread) and
// makes a finder on it; on failure, no finder and the reason.
FinderLoad makeDlibFaceFinder(const QString& modelPath);

} // namespace klvr::face

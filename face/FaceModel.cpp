/*
 * Picks the path of the landmark model and builds the user's message for a failed load from that
 * path.
 */
#include "face/FaceModel.h"

#include "common/StringIds.h"
#include "common/StringTable.h"

namespace klvr::face {

QString faceModelPath()
{
    const QString chosen = qEnvironmentVariable("KLVR_FACE_MODEL");
    // A variable that is set but empty counts as unset.
    if (!chosen.isEmpty())
        return chosen;
    return QStringLiteral("/usr/share/dlib/shape_predictor_68_face_landmarks.dat");
}

QString finderErrorMessage(FinderError error, const QString& modelPath)
{
    switch (error) {
    case FinderError::None:
        // No error falls through to the empty string below.
        break;
    case FinderError::ModelMissing:
        return formatString(loadString(str::FaceModelMissing), modelPath);
    case FinderError::ModelUnreadable:
        return formatString(loadString(str::FaceModelUnreadable), modelPath);
    }
    return {};
}

} // namespace klvr::face

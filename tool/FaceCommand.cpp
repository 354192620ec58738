// `klvr-tool face FILE`: the faces of a picture as JSON, in the picture's own pixels.
#include "document/PictureLoader.h"
#include "face/DlibFaceFinder.h"
#include "tool/ToolCommand.h"

#include <QCommandLineParser>

#include <climits>
#include <cmath>

namespace klvr::tool {
namespace {

// A coordinate to a hundredth of a pixel, without trailing zeros or a negative zero.
QString number(double value)
{
    // Adding 0.0 turns -0.0 into 0.0: -0.001 rounds to -0.0 and prints as "0". The 'g' format
    // drops trailing zeros, and 15 digits hide the binary remainder, so 12.3456 prints as "12.35"
    // and 12.0 as "12".
    return QString::number(std::round(value * 100) / 100 + 0.0, 'g', 15);
}

// Keeps the order the finder returned. The JSON is put together by hand, which needs no escaping
// because only numbers are inserted.
QString facesJson(const std::vector<face::Face>& faces)
{
    QStringList items;
    for (const face::Face& face : faces) {
        QStringList points;
        for (const QPointF& p : face.points)
            points << QStringLiteral("[%1, %2]").arg(number(p.x()), number(p.y()));
        // The box is written as corner, width and height, not as two corners.
        items << QStringLiteral("{\"box\": [%1, %2, %3, %4], \"points\": [%5]}")
                     .arg(number(face.box.x()), number(face.box.y()), number(face.box.width()),
                          number(face.box.height()), points.join(QStringLiteral(", ")));
    }
    // Joining an empty list gives an empty string, so no faces yields "[]" and still a complete
    // object.
    return QStringLiteral("{\"faces\": [%1]}\n").arg(items.join(QStringLiteral(", ")));
}

} // namespace

int runFace(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the faces found in the picture FILE as one JSON object:\n"
        "{\"faces\": [{\"box\": [x, y, w, h], \"points\": [[x, y], ...]}]}, the largest face first, each\n"
        "with its box and 68 landmark points in the picture's pixels (upright as its EXIF orientation\n"
        "says; a pixel's centre lies at +0.5). A picture without a face prints {\"faces\": []}.\n"
        "The face model comes from the package libdlib-data (KLVR_FACE_MODEL names another file);\n"
        "its training data allows non-commercial use only. Without it the exit status is 3."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The picture to search."), QStringLiteral("FILE"));
    if (const auto done = parseCommandLine(parser, QStringLiteral("face"), arguments, 1,
                                           QStringLiteral("face takes one picture file (klvr-tool face FILE)")))
        return *done;
    const QString path = parser.positionalArguments().constFirst();
    // Decoded as the program opens a picture (upright, in sRGB), at its full size.
    const LoadedPicture picture = loadFittedPicture(path, INT_MAX);
    // The picture is checked before the model is loaded, so an unreadable file gives kExitBadFile
    // even where the model is missing too.
    if (picture.status != LoadedPicture::Status::Loaded) {
        QString reason = failureMessage(path, picture);
        // Some messages already contain the path; it is put in front only when absent, so that it
        // does not appear twice.
        if (!reason.contains(path))
            reason = QStringLiteral("%1: %2").arg(path, reason);
        reportError(reason);
        return kExitBadFile;
    }
    face::FinderLoad load = face::makeDlibFaceFinder(face::faceModelPath());
    if (!load.finder) {
        reportError(face::finderErrorMessage(load.error, load.modelPath));
        return kExitNoModel;
    }
    // Finding no face is a success here and prints the empty list, unlike export --face, which
    // fails without one.
    writeOut(facesJson(load.finder->find(picture.picture)));
    return kExitOk;
}

} // namespace klvr::tool

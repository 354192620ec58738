// `klvr-tool film INPUT OUTPUT [--seconds S] [--fps N] [--width W] [--one-way]`: the film from
// the original to the edited picture, as File > "Export Film..." writes it.
#include "document/KelvaraDoc.h"
#include "film/FilmExport.h"
#include "film/FilmFrames.h"
#include "tool/ToolCommand.h"
#include "tool/ToolJob.h"

#include <QCommandLineParser>

namespace klvr::tool {
namespace {

// A number in [low, high], else a message naming the option.
template <typename Number>
std::optional<Number> numberOption(const QCommandLineParser& parser, const QCommandLineOption& option, Number low,
                                   Number high, QString* message)
{
    // Number is deduced from both bounds, so `low` and `high` have to be of the same type.
    bool ok = false;
    const QString text = parser.value(option);
    // The type of the bounds picks the conversion: "25.5" fails for an int option but is read for
    // a double one.
    const Number value = std::is_integral_v<Number> ? Number(text.toInt(&ok)) : Number(text.toDouble(&ok));
    // Both ends are allowed. A "nan" that converts to a double is refused as well, because each
    // comparison with it is false.
    if (ok && value >= low && value <= high)
        return value;
    *message = QStringLiteral("--%1 wants a number from %2 to %3 (not '%4')")
                   .arg(option.names().constFirst())
                   .arg(low)
                   .arg(high)
                   .arg(text);
    // The message is written only on failure, so a later success does not wipe out an earlier
    // complaint.
    return std::nullopt;
}

} // namespace

// Everything that can be judged from the command line alone is checked before the job is opened,
// so a mistyped option costs no loading time.
int runFilm(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the film from the original to the edited picture: the warp grows from nothing to its whole\n"
        "amount, painted parts fade in, with a pause at each end. The format follows OUTPUT's extension:\n"
        ".webm (VP8 video) or .gif (an animated picture that loops). INPUT is a workspace, an image set\n"
        "folder or a picture file. By default the film lasts 3 s at 25 frames a second, at the working size,\n"
        "and goes there and back."));
    parser.addHelpOption();
    // The defaults are given as text to the parser, so value() yields "3" or "25" when the option
    // is absent and passes through the same range check as a typed number.
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Length of the film (1 to 60)."),
                                     QStringLiteral("S"), QStringLiteral("3"));
    const QCommandLineOption fps(QStringLiteral("fps"), QStringLiteral("Frames a second (5 to 50)."),
                                 QStringLiteral("N"), QStringLiteral("25"));
    const QCommandLineOption width(QStringLiteral("width"),
                                   QStringLiteral("Width of the film; the height keeps the aspect (default: working size)."),
                                   QStringLiteral("W"));
    const QCommandLineOption oneWay(QStringLiteral("one-way"),
                                    QStringLiteral("End on the edited picture instead of going back."));
    parser.addOptions({seconds, fps, width, oneWay});
    parser.addPositionalArgument(QStringLiteral("input"), QStringLiteral("Workspace, set folder or picture."),
                                 QStringLiteral("INPUT"));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The film (.webm or .gif)."),
                                 QStringLiteral("OUTPUT"));
    if (const auto done = parseCommandLine(parser, QStringLiteral("film"), arguments, 2,
                                           QStringLiteral("film takes an input and an output (klvr-tool film INPUT OUTPUT)")))
        return *done;
    const QString output = parser.positionalArguments().at(1);
    // The extension alone decides the format, so an unknown one is a usage error.
    if (!film::formatForPath(output)) {
        reportError(QStringLiteral("'%1': a film is written as .%2").arg(output, film::filmExtensions().join(QLatin1String(" or ."))));
        return kExitUsage;
    }
    film::FilmOptions options;
    options.thereAndBack = !parser.isSet(oneWay);
    QString message;
    // All three options are read before any is judged. They share one message, so with several bad
    // values the last one read is reported: for "--seconds 0 --fps 99" that is --fps.
    const auto length = numberOption(parser, seconds, film::kMinSeconds, film::kMaxSeconds, &message);
    const auto rate = numberOption(parser, fps, film::kMinFramesPerSecond, film::kMaxFramesPerSecond, &message);
    // The width has no default text, so an absent option must not reach numberOption, where the
    // empty string would fail. It becomes 0 instead, a value that stands for the working size.
    const auto chosenWidth = parser.isSet(width) ? numberOption(parser, width, film::kMinWidth, 65535, &message)
                                                 : std::optional<int>(0);
    // These tests ask whether the optionals hold anything, not whether the number is 0, so the
    // width of 0 for an absent option passes.
    if (!length || !rate || !chosenWidth) {
        reportError(message);
        return kExitUsage;
    }
    options.seconds = *length;
    options.framesPerSecond = *rate;
    options.width = *chosenWidth;

    ToolJob job;
    if (!job.open(parser.positionalArguments().at(0)))
        return kExitBadFile;
    // The frames are built from the job's document. As `job` is declared first, it is destroyed
    // after them.
    const film::FilmFrames frames(job.document());
    QString reason;
    // Any result other than Written counts as a failure, and the reason filled in by writeFilm is
    // reported behind the output path.
    if (film::writeFilm(frames, output, options, {}, &reason) != film::FilmResult::Written) {
        reportError(QStringLiteral("%1: %2").arg(output, reason));
        return kExitBadFile;
    }
    return kExitOk;
}

} // namespace klvr::tool

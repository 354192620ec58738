// The film's time line: how many frames a film has and how far each frame has gone from the
// original (amount 0) toward the edited picture (amount 1).
#pragma once

#include <QSize>

namespace klvr::film {

struct FilmOptions {
    double seconds = 3.0;      // the whole film, both ways when it goes there and back
    int framesPerSecond = 25;
    int width = 0;             // 0: the working size; the height keeps the picture's aspect
    bool thereAndBack = true;  // original -> edited -> original, as a loop; else one way
};

// The limits the dialog and the command line keep.
inline constexpr double kMinSeconds = 1.0;
inline constexpr double kMaxSeconds = 60.0;
inline constexpr int kMinFramesPerSecond = 5;
inline constexpr int kMaxFramesPerSecond = 50; // GIF delays are in 1/100 s; players slow shorter ones down
inline constexpr int kMinWidth = 16;

int frameCount(const FilmOptions& options);

// The eased amount of frame `index` of `count`. One way: a hold on the original for a sixth of
// the film, the move, a hold on the edited picture for the last sixth; the first frame is the
// original and the last the edited picture. There and back: a sixth on the original, a third
// to the edited picture, a sixth on it and a third back; frame `count` would be the first
// again, so the film loops without a seam.
double amountAt(int index, int count, bool thereAndBack);

// The film's frame size for a picture of `working` size: the chosen width (never above the
// working width) and the height in the picture's aspect.
QSize filmSize(QSize working, int width);

} // namespace klvr::film

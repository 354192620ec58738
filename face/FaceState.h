// What a job keeps about its face: the face the sliders act on (as found, or with points the
// user moved), the sliders' values and links. It goes into the workspace as one record.
#pragma once

#include "face/FaceLandmarks.h"
#include "face/FaceSliders.h"

#include <QByteArray>

#include <optional>

namespace klvr::face {

struct FaceState {
    std::optional<Face> face;
    FaceSliders sliders;
    bool pointsMoved = false;

    // True while nothing here differs from a job that never used the face's sliders.
    bool isUntouched() const { return sliders.isNeutral() && !pointsMoved; }
    bool operator==(const FaceState& other) const;

    // The workspace record's payload (little-endian): version 1, then a face flag, the box and
    // the 68 points as 64-bit floats, the moved-points flag, and per slider its left and right
    // value (32-bit) and its link flag.
    QByteArray toBytes() const;
    // Nothing when the payload is not one written by toBytes.
    static std::optional<FaceState> fromBytes(const QByteArray& bytes);
};

// The record's tag in the workspace's trailer.
inline constexpr char kFaceRecordTag[] = "FACE";

} // namespace klvr::face

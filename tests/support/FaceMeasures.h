// What each face slider names, measured on a face's landmarks: the sizes it scales by
// 1 + 0.3 v / 100 and the landmarks it may move; and the eyes' turn and the mouth corners'
// lift for the two sliders that name no size. Shared by the tests that follow the landmarks
// through the mesh and those that find them again on the edited picture.
#pragma once

#include "face/FaceLandmarks.h"
#include "face/FaceMorph.h"
#include "face/FaceSliders.h"

#include <functional>
#include <vector>

namespace klvr {
class OffsetMesh;
}

namespace klvr::test {

using FacePoints = std::array<QPointF, face::kPointCount>;

struct FaceMeasure {
    const char* what;
    std::function<double(const FacePoints&, const face::FaceFrame&)> size;
};

struct SliderCase {
    face::Slider slider;
    std::vector<FaceMeasure> measures; // each scales by 1 + 0.3 v / 100
    std::vector<int> named;            // the landmarks of the features the slider names
};

// One case per slider, in the sliders' order.
std::vector<SliderCase> sliderCases();

bool namesPoint(const SliderCase& c, int point);

// The turn of the line from the left eye's outer to its inner corner (left) or from the right
// eye's inner to its outer corner (right), degrees, in the face's frame.
double eyeTurn(const FacePoints& p, const face::FaceFrame& frame, face::Side side);
// How far the upper lip's middle stands above the mouth's corners, along the face's up: a
// smile lifts the corners and makes it less.
double lipAboveCorners(const FacePoints& p, const face::FaceFrame& frame);
double mouthHalfWidth(const FacePoints& p);

// Where points of the original picture show after the mesh's warp: the places the mesh maps
// back onto them.
FacePoints followedThroughMesh(const OffsetMesh& mesh, const FacePoints& points);

} // namespace klvr::test

// Faces made by the tests: a typical face's 68 landmarks placed at any size, place and turn,
// and a finder that hands back given faces, for tests that must not depend on the model.
#pragma once

#include "face/FaceLandmarks.h"

#include <QImage>

#include <vector>

namespace klvr::test {

// A typical face with its eye centres `eyeDistance` apart, the middle between them at
// `between`, turned by `degrees` (clockwise on the screen).
face::Face standInFace(QPointF between, double eyeDistance, double degrees = 0);

// A picture with something drawn at every feature of `face` (so that warps show), on a
// background of fine detail.
QImage pictureOfFace(QSize size, const face::Face& face);

class StandInFinder : public face::FaceFinder {
public:
    explicit StandInFinder(std::vector<face::Face> faces) : m_faces(std::move(faces)) {}
    std::vector<face::Face> find(const QImage&) override { return m_faces; }

private:
    std::vector<face::Face> m_faces;
};

} // namespace klvr::test

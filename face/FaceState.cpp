/*
 * Compares a job's face state and turns it into a byte record and back. The record has no field
 * names or lengths, so toBytes and fromBytes must agree on order, widths, byte order and float
 * precision. fromBytes refuses whatever breaks the sliders' own rules, so a state it returns is
 * one the setters could have made.
 */
#include "face/FaceState.h"

#include <QDataStream>
#include <QIODevice>

namespace klvr::face {

namespace {

// fromBytes accepts this number alone, so a changed layout needs a new one.
constexpr quint32 kVersion = 1;

void writePoint(QDataStream& out, QPointF p)
{
    out << p.x() << p.y();
}

} // namespace

bool FaceState::operator==(const FaceState& other) const
{
    // Whether each has a face is compared first, so that the line below looks into both only when
    // both have one.
    if (sliders != other.sliders || pointsMoved != other.pointsMoved || face.has_value() != other.face.has_value())
        return false;
    return !face || (face->box == other.face->box && face->points == other.face->points);
}

// Without a face the record takes 4 + 1 + 1 + 15 * 9 = 141 bytes; the box and 68 points add 32 +
// 1088, giving 1261.
QByteArray FaceState::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << kVersion << quint8(face ? 1 : 0);
    if (face) {
        out << face->box.x() << face->box.y() << face->box.width() << face->box.height();
        for (const QPointF& p : face->points)
            writePoint(out, p);
    }
    out << quint8(pointsMoved ? 1 : 0);
    for (int i = 0; i < kSliderCount; ++i) {
        const auto s = static_cast<Slider>(i);
        out << qint32(sliders.value(s, Side::Left)) << qint32(sliders.value(s, Side::Right))
            << quint8(sliders.linked(s) ? 1 : 0);
    }
    return bytes;
}

std::optional<FaceState> FaceState::fromBytes(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    quint32 version = 0;
    quint8 hasFace = 0;
    in >> version >> hasFace;
    // A stream read past its end yields zeros, so an empty record shows version 0 and stops here.
    if (version != kVersion || hasFace > 1)
        return std::nullopt;
    FaceState state;
    if (hasFace) {
        double x = 0, y = 0, w = 0, h = 0;
        in >> x >> y >> w >> h;
        Face f;
        f.box = QRectF(x, y, w, h);
        for (QPointF& p : f.points) {
            double px = 0, py = 0;
            in >> px >> py;
            p = QPointF(px, py);
        }
        state.face = f;
    }
    quint8 moved = 0;
    in >> moved;
    if (moved > 1)
        return std::nullopt;
    state.pointsMoved = moved != 0;
    for (int i = 0; i < kSliderCount; ++i) {
        const auto s = static_cast<Slider>(i);
        qint32 left = 0, right = 0;
        quint8 linked = 0;
        in >> left >> right >> linked;
        // Linked sides must be equal, and a feature without sides must be both equal and linked.
        if (left < kSliderMin || left > kSliderMax || right < kSliderMin || right > kSliderMax || linked > 1
            || (linked && left != right) || (!hasSides(s) && (left != right || !linked)))
            return std::nullopt;
        // Unlinked first, or the second setValue would overwrite the left side too. Linking again
        // copies left to right, which changes nothing as linked values were checked to be equal.
        state.sliders.setLinked(s, false);
        state.sliders.setValue(s, left, Side::Left);
        state.sliders.setValue(s, right, Side::Right);
        state.sliders.setLinked(s, linked != 0);
    }
    // The stream remembers its first failure, so one check covers all reads above; bytes left over
    // are refused too.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return state;
}

} // namespace klvr::face

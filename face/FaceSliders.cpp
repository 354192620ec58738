/*
 * Keeps a left and a right number for each slider and translates between sliders and their names.
 * A linked feature, or one without sides, holds the same number in both arrays, and setValue and
 * setLinked keep it so. A new object starts with all values at zero and all links on, which is why
 * parse, filling one through sliderFromName and setValue, sets both sides at once.
 */
#include "face/FaceSliders.h"

#include <QStringList>

#include <algorithm>

namespace klvr::face {

namespace {

// In the order of the enum Slider, whose number is the index here. A name too few would still
// compile and leave a null pointer at the end.
constexpr std::array<const char*, kSliderCount> kNames = {
    "eye-size", "eye-width", "eye-height", "eye-distance", "eye-tilt",
    "nose-width", "nose-height",
    "mouth-width", "smile", "upper-lip", "lower-lip",
    "face-width", "jawline", "chin-height", "forehead",
};

QString allNames()
{
    QStringList names;
    for (const char* n : kNames)
        names << QLatin1String(n);
    return names.join(QLatin1String(", "));
}

} // namespace

QString sliderName(Slider slider)
{
    return QString::fromLatin1(kNames[static_cast<std::size_t>(slider)]);
}

// Compares the whole name, case included, so "Smile" finds nothing; parse trims the blanks before
// asking.
std::optional<Slider> sliderFromName(const QString& name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == QLatin1String(kNames[i]))
            return static_cast<Slider>(i);
    return std::nullopt;
}

// A new feature with sides must be listed here; otherwise setValue writes both sides whatever side
// it is given, and its link cannot be undone.
bool hasSides(Slider slider)
{
    switch (slider) {
    case Slider::EyeSize:
    case Slider::EyeWidth:
    case Slider::EyeHeight:
    case Slider::EyeTilt:
    case Slider::Smile:
    case Slider::Jawline:
        return true;
    default:
        return false;
    }
}

int FaceSliders::value(Slider slider, Side side) const
{
    return side == Side::Right && hasSides(slider) ? m_right[index(slider)] : m_left[index(slider)];
}

void FaceSliders::setValue(Slider slider, int value, Side side)
{
    value = std::clamp(value, kSliderMin, kSliderMax);
    const std::size_t i = index(slider);
    // The side is ignored here: with the smile linked, setting its right side to 30 sets the left
    // to 30 too.
    if (!hasSides(slider) || m_linked[i]) {
        m_left[i] = value;
        m_right[i] = value;
    } else {
        (side == Side::Left ? m_left : m_right)[i] = value;
    }
}

void FaceSliders::setLinked(Slider slider, bool linked)
{
    // Features without sides stay linked for good; isNeutral counts on it, as it wants every link
    // on.
    if (!hasSides(slider))
        return;
    const std::size_t i = index(slider);
    m_linked[i] = linked;
    // The left side wins: 30 and -10 become 30 and 30. Unlinking changes neither value.
    if (linked)
        m_right[i] = m_left[i];
}

bool FaceSliders::isNeutral() const
{
    // A feature unlinked with both sides at zero already makes the face not neutral.
    return !anyValue() && std::all_of(m_linked.begin(), m_linked.end(), [](bool b) { return b; });
}

bool FaceSliders::anyValue() const
{
    const auto nonZero = [](int v) { return v != 0; };
    return std::any_of(m_left.begin(), m_left.end(), nonZero) || std::any_of(m_right.begin(), m_right.end(), nonZero);
}

// Leaves the links alone, so isNeutral can still be false afterwards.
void FaceSliders::clearValues()
{
    m_left.fill(0);
    m_right.fill(0);
}

std::optional<FaceSliders> FaceSliders::parse(const QString& text, QString* error)
{
    const auto fail = [error](const QString& why) -> std::optional<FaceSliders> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    FaceSliders sliders;
    // Empty parts are kept, so a trailing comma gives an item without "=" and the whole text is
    // refused.
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString& item : items) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            return fail(QStringLiteral("\"%1\" is not name=value").arg(item));
        const QString name = item.left(eq).trimmed();
        const auto slider = sliderFromName(name);
        if (!slider)
            return fail(QStringLiteral("unknown face slider \"%1\" (known: %2)")
                            .arg(name, allNames()));
        bool ok = false;
        const int value = item.mid(eq + 1).trimmed().toInt(&ok);
        // Refused here rather than left to setValue, which would quietly clamp 150 to 100.
        if (!ok || value < kSliderMin || value > kSliderMax)
            return fail(QStringLiteral("the value of \"%1\" must be a whole number from -100 to 100, not \"%2\"")
                            .arg(name, item.mid(eq + 1)));
        // A name given twice takes its last value.
        sliders.setValue(*slider, value);
    }
    return sliders;
}

} // namespace klvr::face

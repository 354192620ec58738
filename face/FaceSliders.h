// The face's sliders: fifteen named features, each from -100 to +100 (0 = as photographed).
// The features with a left and a right side keep a value per side and a link: linked, a
// change sets both sides.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace klvr::face {

enum class Slider {
    EyeSize, EyeWidth, EyeHeight, EyeDistance, EyeTilt,
    NoseWidth, NoseHeight,
    MouthWidth, Smile, UpperLip, LowerLip,
    FaceWidth, Jawline, ChinHeight, Forehead,
};
constexpr int kSliderCount = 15;
constexpr int kSliderMin = -100;
constexpr int kSliderMax = 100;

// The name in files, on the command line and in the manual ("eye-size").
QString sliderName(Slider slider);
std::optional<Slider> sliderFromName(const QString& name);
// True for the features with a left and a right side (the eyes' own sliders, the smile, the
// jawline).
bool hasSides(Slider slider);

enum class Side { Left, Right }; // the picture's left and right

class FaceSliders {
public:
    int value(Slider slider, Side side = Side::Left) const;
    // Clamped to -100 .. +100; a linked feature takes the value on both sides.
    void setValue(Slider slider, int value, Side side = Side::Left);
    bool linked(Slider slider) const { return m_linked[index(slider)]; }
    // Linking a feature gives its right side the left side's value.
    void setLinked(Slider slider, bool linked);

    // All at zero and linked: the face as photographed.
    bool isNeutral() const;
    bool anyValue() const;
    void clearValues();

    bool operator==(const FaceSliders&) const = default;

    // Parses "name=value,name=value" (values whole numbers -100 .. +100; every named feature
    // on both sides). Nothing when a name or a value is wrong; `error` then says which.
    static std::optional<FaceSliders> parse(const QString& text, QString* error = nullptr);

private:
    static std::size_t index(Slider s) { return static_cast<std::size_t>(s); }
    std::array<int, kSliderCount> m_left{};
    std::array<int, kSliderCount> m_right{};
    std::array<bool, kSliderCount> m_linked = filledTrue();
    static constexpr std::array<bool, kSliderCount> filledTrue()
    {
        std::array<bool, kSliderCount> a{};
        a.fill(true);
        return a;
    }
};

} // namespace klvr::face

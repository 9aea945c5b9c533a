// The relation between the positions of a slider's bar and the numbers that it stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

class SliderScale {
public:
    // Nothing when the bounds are reversed or, counted in their last decimal place, do not fit into 32 bits. A vertical
    // bar has the high bound at its top, which is its minimum.
    static std::optional<SliderScale> make(double low, double high, int precision, bool horizontal);

    bool is_horizontal() const { return step_ > 0; }
    double low() const;
    double high() const;
    int precision() const { return precision_; }
    int minimum() const { return position_of_units(is_horizontal() ? low_ : high_); }
    int maximum() const { return position_of_units(is_horizontal() ? high_ : low_); }
    // The characters that any value needs.
    int text_width() const;

    // The ends give the bounds exactly. There is no zero before the decimal character.
    std::string text_at(int position) const;
    // A blank text stands for the low bound, and a value beyond a bound for that bound.
    int position_of(std::string_view text) const;

private:
    int position_of_units(std::int64_t units) const { return static_cast<int>(units / step_); }

    // Counted in the last decimal place.
    std::int64_t low_ = 0;
    std::int64_t high_ = 0;
    std::int64_t step_ = 1;  // from one position to the next
    int precision_ = 0;
};

}  // namespace kov

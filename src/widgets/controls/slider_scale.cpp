#include "widgets/controls/slider_scale.h"

#include <algorithm>
#include <cmath>

#include "fields/numbers.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::int64_t most_positions = 32767;

double to_units(double value, int precision) { return std::round(value * std::pow(10.0, precision)); }

std::string units_text(std::int64_t units, int precision) {
    std::string digits = std::to_string(std::abs(units));
    if (precision > 0) {
        const auto places = static_cast<size_t>(precision);
        if (digits.size() < places) digits.insert(0, places - digits.size(), '0');
        digits.insert(digits.size() - places, 1, rt_decimal_char());
    }
    return units < 0 ? '-' + digits : digits;
}

}  // namespace

std::optional<SliderScale> SliderScale::make(double low, double high, int precision, bool horizontal) {
    SliderScale scale;
    scale.precision_ = std::max(precision, 0);
    low = to_units(low, scale.precision_);
    high = to_units(high, scale.precision_);
    if (!(low >= INT32_MIN && high <= INT32_MAX && low <= high)) return std::nullopt;
    scale.low_ = static_cast<std::int64_t>(low);
    scale.high_ = static_cast<std::int64_t>(high);
    scale.step_ = ((scale.high_ - scale.low_ - 1) / most_positions + 1) * (horizontal ? 1 : -1);
    return scale;
}

double SliderScale::low() const { return static_cast<double>(low_) / std::pow(10.0, precision_); }
double SliderScale::high() const { return static_cast<double>(high_) / std::pow(10.0, precision_); }

// The field's own text may have the zero that ours leave out.
int SliderScale::text_width() const {
    const auto width = [&](std::int64_t units) {
        return val_double_to_text(static_cast<double>(units) / std::pow(10.0, precision_), precision_).size();
    };
    return static_cast<int>(std::max(width(low_), width(high_)));
}

std::string SliderScale::text_at(int position) const {
    if (position <= minimum()) return units_text(is_horizontal() ? low_ : high_, precision_);
    if (position >= maximum()) return units_text(is_horizontal() ? high_ : low_, precision_);
    return units_text(position * step_, precision_);
}

int SliderScale::position_of(std::string_view text) const {
    if (trim(text).empty()) return position_of_units(low_);
    const double units = to_units(val_scan_double(text), precision_);
    return position_of_units(static_cast<std::int64_t>(std::clamp<double>(units, low_, high_)));
}

}  // namespace kov

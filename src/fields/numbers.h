// Numbers as texts, with the application's decimal character. Scanners move their cursor past what they have read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

// As decimal places: at most 15 significant digits, no exponent, no trailing zeros.
inline constexpr int natural_places = 257;

// Blanks, a sign and digits; 0 when there are none. Base 0 honours the prefixes as val_text_to_int_checked does.
// A value that does not fit wraps around.
std::int32_t val_text_to_int(std::string_view& cursor, int base = 10);

struct ScannedInteger {
    std::int32_t value = 0;
    int base = 10;
};
// Blanks, a sign, then 0b, 0x or (with the option OCTAL_SUPPORT) 0 for another base. Nothing without a digit.
std::optional<ScannedInteger> val_text_to_int_checked(std::string_view& cursor);

// Blanks, a sign, digits with a fraction after the decimal character or '.', and an exponent. 0 when there is no digit.
double val_scan_double(std::string_view& cursor);

// With that many decimal places. Halves round away from zero, judged by the 15 digits that a double holds.
std::string val_double_to_text(double value, int places = natural_places);
// By a printf format; "%t" before the width cuts the value instead of rounding it.
std::string val_double_to_text(double value, std::string_view format);

// A number as its decimal digits, so that amounts of any size stay exact.
struct Decimal {
    static Decimal of(double value);
    // An optional sign, digits and a fraction after `point`, and nothing else but blanks around them.
    static std::optional<Decimal> parse(std::string_view text, char point);

    enum class Rounding { nearest, down, up };  // down and up: towards and away from zero
    // Leaves at most `most` places, then drops or adds zeros so that at least `least` remain.
    void set_places(int least, int most, Rounding rounding = Rounding::nearest);
    bool is_zero() const;
    std::string text(char point) const;

    bool negative = false;
    std::string whole;  // without leading zeros
    std::string fraction;
};

}  // namespace kov

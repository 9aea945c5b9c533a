// KPL variables: arrays of texts of a bounded length, local to a call, shared by a module, or global.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kpl/calc/numerals.h"

namespace kov {

// Declaring a name again reshapes its record in place, so a pointer to it lasts as long as its scope. Keep the
// pointer and an occurrence number, never a view of a text.
class kpl_var_rec {
public:
    static constexpr int max_length = 255;

    kpl_var_rec(std::string_view name, int length, int occurrences)
        : name_(name), length_(length), occurrences_(occurrences) {}

    const std::string& name() const { return name_; }
    int length() const { return length_; }
    int occurrences() const { return occurrences_; }
    // The last occurrence that holds a text; 0 when all are empty.
    int used_occurrences() const { return static_cast<int>(texts_.size()); }

    // The text as it was stored; empty for an occurrence that does not exist. Occurrences count from 1.
    std::string_view text(int occurrence) const {
        if (occurrence == 1 && number_ == Number::text_due) write_number_text();
        const auto index = static_cast<std::size_t>(occurrence) - 1;
        return index < texts_.size() ? std::string_view(texts_[index]) : std::string_view("");
    }
    // Cuts the text to the length; does nothing for an occurrence that does not exist.
    void set_text(int occurrence, std::string_view text);

    // The integer that the first occurrence reads as, when its text is up to nine digits with or without a minus
    // sign; false for any other text, which calc reads in its own way.
    bool first_integer(std::int32_t& value) const {
        if (number_ == Number::unknown) classify_first();
        value = integer_;
        return number_ != Number::none;
    }
    // Stores what set_text(1, digits of `value`) stores. The digits are written when someone reads the text.
    void set_first_integer(std::int32_t value) {
        if (!keeps_as_number(value)) return set_text(1, integer_digits(value));
        if (texts_.empty()) texts_.emplace_back();
        integer_ = value;
        number_ = Number::text_due;
    }

    void clear() {
        texts_.clear();
        number_ = Number::unknown;
    }
    void redeclare(int length, int occurrences);
    void rename(std::string_view name) {
        if (name_ != name) name_ = name;  // a record reused by the next call of the same procedure mostly keeps it
    }

private:
    enum class Number : std::uint8_t {
        unknown,   // not looked at since the text was stored
        none,      // the text is no plain integer
        known,     // `integer_` is what the text reads as
        text_due,  // `integer_` is the value, and the first text is still to be written
    };

    // Up to nine digits read back as the same integer, and only digits that fit the length are kept as they are.
    bool keeps_as_number(std::int32_t value) const {
        if (value < -max_plain_integer || value > max_plain_integer) return false;
        return length_ >= 10 || static_cast<int>(integer_digits(value).size()) <= length_;
    }
    static std::string integer_digits(std::int32_t value);
    void classify_first() const;
    void write_number_text() const;

    std::string name_;
    int length_;
    int occurrences_;
    mutable std::vector<std::string> texts_;  // up to the last one that is not empty
    mutable std::int32_t integer_ = 0;
    mutable Number number_ = Number::unknown;
};

// A local of the running call, else a variable of its module. Null when there is none, or the call is suspended.
// A plain name means such a variable before it means a field; globals and then constants come after fields.
kpl_var_rec* kpl_find_variable(std::string_view name);

kpl_var_rec* kpl_find_global(std::string_view name);

// Forgets the application's global variables, as a shut-down does: a new start has none.
void kpl_forget_global_variables();

}  // namespace kov

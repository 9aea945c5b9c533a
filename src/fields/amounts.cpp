#include "fields/amounts.h"

#include <algorithm>

#include "fields/field_info.h"
#include "fields/reference.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view placeholders = "#0";
constexpr std::size_t thousand_digits = 3;

void read_places(std::string_view fraction, AmountEdit& edit) {
    edit.least_places = static_cast<int>(fraction.find_last_of('0') + 1);
    edit.most_places = static_cast<int>(fraction.size());
}

// The digits of a picture, such as "#,##0.00". Its last mark is the decimal character unless it stands for thousands.
void read_digits(std::string_view digits, AmountEdit& edit) {
    read_places({}, edit);
    const std::size_t first = digits.find_first_not_of(placeholders);
    if (first == std::string_view::npos) return;

    const std::size_t last = digits.find_last_not_of(placeholders);
    const std::string_view tail = digits.substr(last + 1);
    const bool only_thousands =
        digits[first] == digits[last] && digits[last - 1] == '#' && (tail == "##0" || tail == "###");
    if (only_thousands || first != last) edit.separator = digits[first];
    if (!only_thousands) {
        edit.decimal = digits[last];
        read_places(tail, edit);
    } else if (edit.decimal == edit.separator) {
        edit.decimal = edit.separator == '.' ? ',' : '.';
    }
}

void read_picture(std::string_view picture, AmountEdit& edit) {
    const std::size_t first = picture.find_first_of(placeholders);
    edit.prefix = picture.substr(0, first);
    if (first == std::string_view::npos) {
        edit.separator = edit.decimal == ',' ? '.' : ',';
        return;
    }
    const std::size_t end = picture.find_last_of(placeholders) + 1;
    edit.suffix = picture.substr(end);
    read_digits(picture.substr(first, end - first), edit);
}

void read_option(std::string_view name, AmountEdit& edit) {
    constexpr std::string_view fill = "fill=";
    if (name == "round_up") edit.rounding = Decimal::Rounding::up;
    if (name == "round_down") edit.rounding = Decimal::Rounding::down;
    if (name == "blank_if_zero") edit.blank_if_zero = true;
    if (name == "zero_if_blank") edit.zero_if_blank = true;
    if (name.size() > fill.size() && name.starts_with(fill) && !is_digit(name.back())) edit.fill = name.back();
}

void erase_first(std::string& text, std::string_view part) {
    if (const std::size_t at = text.find(part); at != std::string::npos) text.erase(at, part.size());
}

std::string without_symbols(std::string_view text, const AmountEdit& edit) {
    std::string rest(text);
    erase_first(rest, trim(edit.prefix));
    erase_first(rest, trim(edit.suffix));
    return rest;
}

// Whatever number can be made of the digits of a text.
std::optional<Decimal> gather_digits(std::string_view text, char point) {
    std::string digits = text.find_first_of("-(") == std::string_view::npos ? "" : "-";
    bool has_point = false;
    for (const char c : text) {
        const bool is_first_point = c == point && !has_point;
        if (is_digit(c) || is_first_point) digits += c;
        has_point = has_point || is_first_point;
    }
    return Decimal::parse(digits, point);
}

// A number as a program writes it: with either decimal character, or with an exponent.
std::optional<Decimal> read_plain_number(std::string_view text) {
    for (const char point : {rt_decimal_char(), '.'}) {
        if (auto exact = Decimal::parse(text, point)) return exact;
    }
    std::string_view rest = text;
    const double value = val_scan_double(rest);
    if (rest.size() == text.size() || !trim(rest).empty()) return std::nullopt;
    return Decimal::of(value);
}

// Separators are only believed where they can stand, so that "1,5" is not taken for fifteen.
bool has_misplaced_separator(std::string_view number, const AmountEdit& edit) {
    const std::size_t point = std::min(number.find(edit.decimal), number.size());
    for (std::size_t i = 0; i < number.size(); ++i) {
        if (number[i] == edit.separator && (i >= point || (point - i) % (thousand_digits + 1) != 0)) return true;
    }
    return false;
}

}  // namespace

AmountEdit val_amount_edit_parse(std::string_view format) {
    AmountEdit edit;
    edit.decimal = rt_decimal_char();
    const std::string_view picture = format.substr(0, format.find(';'));
    read_picture(picture, edit);
    for (const std::string_view name : list_items(format.substr(picture.size()))) read_option(name, edit);
    return edit;
}

std::string val_format_amount(Decimal value, const AmountEdit& edit, int width) {
    value.set_places(edit.least_places, edit.most_places, edit.rounding);
    if (value.is_zero() && edit.blank_if_zero) return {};

    std::string text = (value.negative && !value.is_zero() ? "-" : "") + edit.prefix;
    for (std::size_t end = value.whole.size(); edit.separator && end > thousand_digits;) {
        end -= thousand_digits;
        value.whole.insert(end, 1, edit.separator);
    }
    value.negative = false;
    const std::string number = value.text(edit.decimal) + edit.suffix;

    const int room = width - static_cast<int>(text.size() + number.size());
    if (edit.fill && room > 0) text.append(static_cast<std::size_t>(room), edit.fill);
    return text + number;
}

std::optional<Decimal> val_read_amount(std::string_view text, const AmountEdit& edit) {
    std::string bare = without_symbols(text, edit);
    if (edit.fill) std::erase(bare, edit.fill);

    std::string_view number = trim(bare);
    const bool in_parentheses = number.starts_with('(') && number.ends_with(')');
    const bool negative = in_parentheses || number.ends_with('-');
    if (negative) number.remove_suffix(1);
    if (in_parentheses) number.remove_prefix(1);
    if (negative && number.find_first_of("+-") != std::string_view::npos) return std::nullopt;

    number = trim(number);
    if (edit.separator && has_misplaced_separator(number, edit)) return std::nullopt;
    std::string digits(number);
    if (edit.separator) std::erase(digits, edit.separator);

    auto value = Decimal::parse(digits, edit.decimal);
    if (value && negative) value->negative = true;
    return value;
}

std::string val_strip_amount(std::string_view text, std::string_view format) {
    std::optional<Decimal> value;
    if (format.empty()) {
        value = read_plain_number(text);
        if (!value) value = gather_digits(text, rt_decimal_char());
    } else {
        const AmountEdit edit = val_amount_edit_parse(format);
        value = val_read_amount(text, edit);
        if (!value) value = read_plain_number(text);
        if (!value) value = gather_digits(without_symbols(text, edit), edit.decimal);
    }
    return value ? value->text(rt_decimal_char()) : std::string();
}

std::string val_strip_amount_ref(const reference_rec& reference) {
    return val_strip_amount_ref(reference, ref_get_text(reference));
}

std::string val_strip_amount_ref(const reference_rec& reference, std::string_view text) {
    return val_strip_amount(text, text_view(fld_amount_format(reference)));
}

char val_decimal_char(std::string_view format) { return val_amount_edit_parse(format).decimal; }

}  // namespace kov
